// What the checker found, one finding per line in the form compilers use,
// so that editors can jump to it.
#pragma once

#include <string>
#include <vector>

struct Finding {
  std::string file;
  int line;
  bool error;  // else a warning
  std::string message;
};

class Report {
 public:
  void Error(const std::string& file, int line, std::string message);
  void Warning(const std::string& file, int line, std::string message);
  // The findings by file, in the order the files were first reported on,
  // then by line.
  std::vector<Finding> Sorted() const;

 private:
  std::vector<Finding> findings_;
};

// "FILE:LINE: error: message"
std::string FormatFinding(const Finding& finding);
// "N errors, M warnings" or "no problems found".
std::string Summary(const std::vector<Finding>& findings);
