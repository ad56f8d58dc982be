#include "findings.h"

#include <algorithm>
#include <map>

void Report::Error(const std::string& file, int line, std::string message) {
  findings_.push_back({file, line, Severity::kError, std::move(message)});
}

void Report::Warning(const std::string& file, int line, std::string message) {
  findings_.push_back({file, line, Severity::kWarning, std::move(message)});
}

void Report::Note(const std::string& file, int line, std::string message) {
  findings_.push_back({file, line, Severity::kNote, std::move(message)});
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

const char* SeverityName(Severity severity) {
  static constexpr const char* kNames[] = {"error", "warning", "note"};
  return kNames[static_cast<int>(severity)];
}

std::string FormatFinding(const Finding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ": " + SeverityName(finding.severity) +
         ": " + finding.message;
}

std::string Summary(const std::vector<Finding>& findings) {
  auto count = [&](Severity severity, const char* what) {
    size_t n = std::count_if(findings.begin(), findings.end(),
                             [&](const Finding& finding) { return finding.severity == severity; });
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string summary = AnyProblem(findings) ? count(Severity::kError, "error") + ", " +
                                                   count(Severity::kWarning, "warning")
                                             : "no problems found";
  bool anyNote = std::any_of(findings.begin(), findings.end(), [](const Finding& finding) {
    return finding.severity == Severity::kNote;
  });
  return anyNote ? summary + ", " + count(Severity::kNote, "note") : summary;
}

bool AnyProblem(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.severity != Severity::kNote; });
}

bool AnyError(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& finding) { return finding.severity == Severity::kError; });
}

namespace {

std::string Joined(const std::vector<std::string>& items, const char* last) {
  std::string joined;
  for (size_t i = 0; i < items.size(); ++i)
    joined += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
  return joined;
}

}  // namespace

std::string JoinedAnd(const std::vector<std::string>& items) { return Joined(items, " and "); }

std::string JoinedOr(const std::vector<std::string>& items) { return Joined(items, " or "); }
