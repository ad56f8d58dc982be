#include "findings.h"

#include <algorithm>
#include <map>

void Report::Error(const std::string& file, int line, std::string message) {
  findings_.push_back({file, line, true, std::move(message)});
}

void Report::Warning(const std::string& file, int line, std::string message) {
  findings_.push_back({file, line, false, std::move(message)});
}

std::vector<Finding> Report::Sorted() const {
  std::map<std::string, size_t> fileRank;
  for (const Finding& finding : findings_) fileRank.emplace(finding.file, fileRank.size());
  std::vector<Finding> sorted = findings_;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Finding& a, const Finding& b) {
    size_t rankA = fileRank.at(a.file), rankB = fileRank.at(b.file);
    return rankA != rankB ? rankA < rankB : a.line < b.line;
  });
  return sorted;
}

std::string FormatFinding(const Finding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ": " +
         (finding.error ? "error: " : "warning: ") + finding.message;
}

std::string Summary(const std::vector<Finding>& findings) {
  size_t errors = std::count_if(findings.begin(), findings.end(),
                                [](const Finding& finding) { return finding.error; });
  size_t warnings = findings.size() - errors;
  if (findings.empty()) return "no problems found";
  auto count = [](size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  return count(errors, "error") + ", " + count(warnings, "warning");
}
