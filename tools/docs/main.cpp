// dashwright-docs: keeps the authoring guide's key reference in step with
// the key tables the plug-in reads with, and draws its example HUDs' textures.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "example_art.h"
#include "key_reference.h"
#include "marked_text.h"

namespace {

// The begin marker carries its own newline and the end marker does not, hence the single "\n"
// after them. The 2 sets a wrong command line apart from the 1 of a failed run.
int Usage() {
  std::cerr << "usage: dashwright-docs reference\n"
               "       dashwright-docs update GUIDE.md\n"
               "       dashwright-docs textures EXAMPLES_FOLDER\n"
               "reference: prints the key reference as Markdown\n"
               "update: rewrites the reference between the guide's lines\n"
               "        "
            << kKeysBegin << "        and " << kKeysEnd << "\n";
  return 2;
}

// A key without words, or words for a key that is gone, stops the tool.
bool ReportProblems() {
  // The whole list goes to stderr before the answer comes back, so one run shows all there is to
  // mend. On false, main returns 1 before it prints or rewrites anything.
  std::vector<std::string> problems = DescriptionProblems();
  for (const std::string& problem : problems) std::cerr << "dashwright-docs: " << problem << "\n";
  return problems.empty();
}

int Update(const std::string& path) {
  // Binary mode here and on the output keeps the hand-written bytes as they are, line endings
  // included.
  std::ifstream in(path, std::ios::binary);
  std::stringstream guide;
  guide << in.rdbuf();
  // An empty file passes this test, because inserting nothing fails `guide` and not `in`; the
  // missing markers then refuse it.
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
  // A guide already in step is not opened for writing, so its timestamp stays.
  if (*updated == guide.str()) return 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << *updated;
  // Output is buffered, so a full disk may show only at the flush; the destructor would swallow
  // that error.
  if (!out.flush()) {
    std::cerr << "dashwright-docs: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
  return Usage();
}
