// The chapter for plug-in authors against the SDK it describes: every name
// of the SDK it gives is one the header defines, every file it names ships
// in the SDK's folder, and each export it names is one the plug-in exports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::filesystem::path kDocs = DW_DOCS_DIR;
const std::filesystem::path kSdk = kDocs.parent_path() / "sdk";

// Markdown without its fenced blocks of code.
std::string Prose(const std::string& markdown) {
  std::string prose, line;
  std::istringstream in(markdown);
  bool fenced = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0)
      fenced = !fenced;
    else if (!fenced)
      prose += line + "\n";
  }
  return prose;
}

// The names `in backticks` of the prose of `markdown` that match `pattern`.
std::set<std::string> QuotedNames(const std::string& markdown, const std::regex& pattern) {
  std::set<std::string> names;
  const std::string text = Prose(markdown);
  const std::regex quoted("`([^`]+)`");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted);
       it != std::sregex_iterator(); ++it) {
    std::string inside = (*it)[1];
    inside = inside.substr(0, inside.find('('));  // `DashwrightFind(&found)`
    if (std::regex_match(inside, pattern)) names.insert(inside);
  }
  return names;
}

TEST(PluginsChapter, NamesOnlyWhatTheHeaderDefines) {
  const std::string chapter = ReadFile(kDocs / "plugins.md");
  const std::string header = ReadFile(kSdk / "dashwright_extensions.h");
  ASSERT_FALSE(chapter.empty());
  ASSERT_FALSE(header.empty());
  const std::set<std::string> names =
      QuotedNames(chapter, std::regex("(DASHWRIGHT_[A-Z_]+|Dashwright[A-Za-z]+)"));
  EXPECT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    const std::regex defined(
        "(#define|typedef[^;]*\\(WINAPI \\*|typedef[^;]*\\(CALLBACK \\*|"
        "unsigned int|\\}) ?" +
        name + "\\b");
    EXPECT_TRUE(std::regex_search(header, defined)) << name << " is not defined by the header";
  }
  // The members the chapter calls.
  for (const char* member : {"addDeviceExtension", "addWindowExtension", "getWindowHandle"}) {
    EXPECT_NE(chapter.find(member), std::string::npos) << member;
    EXPECT_NE(header.find(std::string(" ") + member + ";"), std::string::npos) << member;
  }
}

TEST(PluginsChapter, TheFilesItNamesAreInTheSdk) {
  const std::string chapter = ReadFile(kDocs / "plugins.md");
  const std::string readme = ReadFile(kSdk / "README.md");
  const std::set<std::string> files =
      QuotedNames(chapter + "\n" + readme, std::regex("[a-z_/]+\\.(h|c|cpp)"));
  EXPECT_EQ(files, (std::set<std::string>{"dashwright_extensions.h", "example/frame_meter.c",
                                          "example/scene_log.cpp"}));
  for (const std::string& file : files)
    EXPECT_TRUE(std::filesystem::is_regular_file(kSdk / file)) << file;
}

TEST(PluginsChapter, TheHeadersExportNamesAreThePlugInsExports) {
  const std::string header = ReadFile(kSdk / "dashwright_extensions.h");
  const std::string exports = ReadFile(kDocs.parent_path() / "src" / "Dashwright.def");
  const std::regex name("#define DASHWRIGHT_[A-Z_]+_EXPORT \"([^\"]+)\"");
  int found = 0;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), name);
       it != std::sregex_iterator(); ++it, ++found)
    EXPECT_NE(exports.find("\"" + (*it)[1].str() + "\" ="), std::string::npos) << (*it)[1];
  EXPECT_EQ(found, 3);
}

}  // namespace
