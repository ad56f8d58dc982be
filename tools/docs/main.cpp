// dashwright-docs: keeps the authoring guide's key reference in step with
// the key tables the plug-in reads with, and draws its example HUDs' textures.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "example_art.h"
#include "guide_page.h"
#include "key_reference.h"
#include "marked_text.h"

namespace {

// Returns 2 so that main can pass it straight on as the exit status for a wrong command line,
// apart from the 1 of a failed run. kKeysBegin ends in its own line break and kKeysEnd does not,
// hence the "\n" after the second alone.
int Usage() {
  std::cerr << "usage: dashwright-docs reference\n"
               "       dashwright-docs update GUIDE.md\n"
               "       dashwright-docs textures EXAMPLES_FOLDER\n"
               "       dashwright-docs page BODY.html DOCS_FOLDER OUT.html\n"
               "reference: prints the key reference as Markdown\n"
               "update: rewrites the reference between the guide's lines\n"
               "        "
            << kKeysBegin << "        and " << kKeysEnd
            << "\n"
               "page: the guide's HTML body made one page, its pictures from DOCS_FOLDER inside\n";
  return 2;
}

// A key without words, or words for a key that is gone, stops the tool.
bool ReportProblems() {
  std::vector<std::string> problems = DescriptionProblems();
  for (const std::string& problem : problems) std::cerr << "dashwright-docs: " << problem << "\n";
  return problems.empty();
}

// Works on a copy of the guide in memory, read and written as binary so that its line endings stay
// as they are. The guide is opened for writing only once the new text is complete.
int Update(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream guide;
  guide << in.rdbuf();
  // A failed open marks the stream, and the copy through its buffer does not clear that, so one
  // test after the copy will do.
  if (!in) {
    std::cerr << "dashwright-docs: cannot read " << path << "\n";
    return 1;
  }
  std::optional<std::string> updated =
      ReplaceBetween(guide.str(), kKeysBegin, kKeysEnd, KeyReference());
  if (!updated) {
    std::cerr << "dashwright-docs: " << path << " lacks the reference's marker lines\n";
    return 1;
  }
  // An unchanged guide is not written at all and keeps its modification time.
  if (*updated == guide.str()) return 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << *updated;
  // Flushing here brings out a failed write while it can still be reported; the destructor would
  // drop it silently.
  if (!out.flush()) {
    std::cerr << "dashwright-docs: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

// An empty file gives an empty string, not nullopt, which stands for a file that cannot be opened.
std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) return std::nullopt;
  return text.str();
}

int Page(const std::string& bodyPath, const std::string& docs, const std::string& outPath) {
  const std::optional<std::string> body = ReadText(bodyPath);
  if (!body) {
    std::cerr << "dashwright-docs: cannot read " << bodyPath << "\n";
    return 1;
  }
  // Only pictures of the guide's own folder; a name leaving it is none.
  auto picture = [&](const std::string& source) -> std::optional<std::vector<uint8_t>> {
    // "img/a.png" is looked up below `docs`, while "../a.png" and "/a.png" are refused. So is
    // "a..b.png", since two dots anywhere in the name count.
    if (source.find("..") != std::string::npos || source.starts_with("/")) return std::nullopt;
    const std::optional<std::string> bytes = ReadText(docs + "/" + source);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
  };
  std::string page, error;
  if (!GuidePage(*body, picture, page, error)) {
    std::cerr << "dashwright-docs: " << error << "\n";
    return 1;
  }
  // Opened only after GuidePage succeeded, so a failed page leaves an earlier output file as it
  // was.
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << page;
  if (!out.flush()) {
    std::cerr << "dashwright-docs: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program's name too, so "reference" alone is 2. Without arguments the command
  // is empty, matches nothing below and ends in Usage.
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "reference" && argc == 2) {
    if (!ReportProblems()) return 1;
    std::cout << KeyReference();
    return 0;
  }
  if (command == "update" && argc == 3) {
    if (!ReportProblems()) return 1;
    return Update(argv[2]);
  }
  if (command == "textures" && argc == 3) {
    if (WriteExampleTextures(argv[2])) return 0;
    std::cerr << "dashwright-docs: cannot write the example textures into " << argv[2] << "\n";
    return 1;
  }
  if (command == "page" && argc == 5) return Page(argv[2], argv[3], argv[4]);
  return Usage();
}
