// What the checker found, one finding per line in the form compilers use,
// so that editors can jump to it.
#pragma once

#include <string>
#include <vector>

// A note tells what happens without anything being wrong with the files.
enum class Severity { kError, kWarning, kNote };

struct Finding {
  std::string file;
  int line;
  Severity severity;
  std::string message;
};

class Report {
 public:
  void Error(const std::string& file, int line, std::string message);
  void Warning(const std::string& file, int line, std::string message);
  void Note(const std::string& file, int line, std::string message);
  // The findings by file, in the order the files were first reported on,
  // then by line.
  std::vector<Finding> Sorted() const;

 private:
  std::vector<Finding> findings_;
};

// "error", "warning" or "note", as a finding names its severity.
const char* SeverityName(Severity severity);
// "FILE:LINE: error: message"
std::string FormatFinding(const Finding& finding);
// "N errors, M warnings", or "no problems found"; notes are counted after.
std::string Summary(const std::vector<Finding>& findings);
// True when an error or a warning is among the findings.
bool AnyProblem(const std::vector<Finding>& findings);
// True when an error is among them: what stops a HUD being packed.
bool AnyError(const std::vector<Finding>& findings);

// "a, b and c", for the lists within messages.
std::string JoinedAnd(const std::vector<std::string>& items);
// "a, b or c", for the choices within messages.
std::string JoinedOr(const std::vector<std::string>& items);
