// The authoring guide against the plug-in's key tables: its reference must
// be what the generator prints now, and every key must have its words.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "key_descriptions.h"
#include "key_reference.h"
#include "marked_text.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadGuide() { return ReadFile(DW_DOCS_DIR "/authoring.md"); }

// The link target a heading gets: lower case, spaces as hyphens, other
// punctuation dropped.
std::string Slug(std::string_view heading) {
  std::string slug;
  for (char c : heading) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ' ')
      slug += '-';
    else if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80)
      slug += static_cast<char>(std::tolower(u));
  }
  return slug;
}

TEST(Guide, KeyReferenceIsCurrent) {
  std::optional<std::string> reference = TextBetween(ReadGuide(), kKeysBegin, kKeysEnd);
  ASSERT_TRUE(reference) << "docs/authoring.md lacks its marker lines";
  EXPECT_TRUE(*reference == KeyReference())
      << "the key reference in docs/authoring.md is out of date: run make docs";
}

TEST(Guide, EveryKeyHasWordsAndAllWordsHaveAKey) {
  for (const std::string& problem : DescriptionProblems()) ADD_FAILURE() << problem;
}

TEST(Guide, ProblemsNameTheKeyOrKindAtFault) {
  std::vector<KeyDescription> keys;
  for (const KeyDescription& key : KeyDescriptions())
    if (std::string_view(key.key) != "ArrowScale") keys.push_back(key);
  keys.push_back({"gauge", "ArrowSize", "a key that does not exist"});
  keys.push_back({"bar", "Value", "the same key twice"});
  std::vector<RecordDescription> records;
  for (const RecordDescription& record : RecordDescriptions())
    if (std::string_view(record.record) != "units") records.push_back(record);
  records.push_back({"wheel", "Wheels", "a kind of section that does not exist"});

  std::vector<std::string> problems = DescriptionProblems(keys, records);
  const std::vector<std::vector<std::string>> expected = {
      {"ArrowScale", "'gauge'", "no description"},
      {"ArrowSize", "'gauge'", "no table"},
      {"Value", "'bar'", "twice"},
      {"'units'", "no title"},
      {"'wheel'", "does not have"},
  };
  ASSERT_EQ(problems.size(), expected.size()) << testing::PrintToString(problems);
  for (const std::vector<std::string>& parts : expected) {
    bool found = false;
    for (const std::string& problem : problems) {
      bool all = true;
      for (const std::string& part : parts) all = all && problem.find(part) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << "no problem names " << testing::PrintToString(parts) << " in "
                       << testing::PrintToString(problems);
  }
}

// Every chapter is in the contents, by the link its heading gets, and every
// entry of the contents leads to a chapter.
TEST(Guide, TheContentsListEveryChapter) {
  std::istringstream lines(ReadGuide());
  std::set<std::string> chapters, listed;
  bool inContents = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("## ", 0) == 0) {
      inContents = line == "## Contents";
      if (!inContents) chapters.insert(Slug(line.substr(3)));
      continue;
    }
    const size_t link = line.find("](#");
    if (inContents && link != std::string::npos)
      listed.insert(line.substr(link + 3, line.find(')', link) - link - 3));
  }
  EXPECT_GE(chapters.size(), 10u);
  for (const std::string& chapter : chapters)
    EXPECT_TRUE(listed.count(chapter)) << "the contents lack #" << chapter;
  for (const std::string& entry : listed)
    EXPECT_TRUE(chapters.count(entry)) << "the contents name #" << entry << ", which no chapter is";
}

// The guide shows every picture an example's list draws, and shows no
// picture that make docs does not draw.
TEST(Guide, ShowsEveryPictureTheExamplesDraw) {
  std::set<std::string> drawn, shown;
  for (const auto& example : std::filesystem::directory_iterator(DW_DOCS_DIR "/examples")) {
    if (!std::filesystem::exists(example.path() / "pictures")) continue;
    std::istringstream list(ReadFile((example.path() / "pictures").string()));
    for (std::string line; std::getline(list, line);) {
      if (line.empty() || line[0] == '#') continue;
      drawn.insert("images/" + line.substr(0, line.find(' ')) + ".png");
    }
  }
  const std::string guide = ReadGuide();
  for (size_t at = guide.find("](images/"); at != std::string::npos;
       at = guide.find("](images/", at + 1))
    shown.insert(guide.substr(at + 2, guide.find(')', at) - at - 2));
  EXPECT_TRUE(drawn.count("images/left-hud-21x9.png"));
  for (const std::string& picture : drawn)
    EXPECT_TRUE(shown.count(picture)) << "the guide does not show " << picture;
  for (const std::string& picture : shown)
    EXPECT_TRUE(drawn.count(picture)) << "no example draws " << picture;
}

TEST(MarkedText, FindsAndReplacesOnlyBetweenMarkersInOrder) {
  struct Case {
    const char* document;
    std::optional<std::string> between;
    std::optional<std::string> replaced;  // with "NEW"
  };
  const Case cases[] = {
      {"head\n<b>\nold\n<e> tail", "\nold\n", "head\n<b>NEW<e> tail"},
      {"<b><e>", "", "<b>NEW<e>"},
      {"head <b> old", std::nullopt, std::nullopt},
      {"old <e> head", std::nullopt, std::nullopt},
      {"<e> x <b> y", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextBetween(c.document, "<b>", "<e>"), c.between) << c.document;
    EXPECT_EQ(ReplaceBetween(c.document, "<b>", "<e>", "NEW"), c.replaced) << c.document;
  }
}

}  // namespace
