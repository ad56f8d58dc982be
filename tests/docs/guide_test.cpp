// The authoring guide against the plug-in's key tables: its reference must
// be what the generator prints now, and every key must have its words.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "key_descriptions.h"
#include "key_reference.h"
#include "marked_text.h"

namespace {

std::string ReadGuide() {
  std::ifstream in(DW_DOCS_DIR "/authoring.md", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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
