// The line rules of the INI dialect. IniReader builds its sections with
// them, and the HUD author's checker reports against them, so both always
// see the same file.
#include <algorithm>

#include "config/ini_numbers.h"
#include "config/ini_reader.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool IniReader::StartsWith(std::string_view text, std::string_view prefix, bool caseSensitive) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = caseSensitive ? text[i] : AsciiLower(text[i]);
    char b = caseSensitive ? prefix[i] : AsciiLower(prefix[i]);
    if (a != b) return false;
  }
  return true;
}

std::string& IniReader::Trim(std::string& text, bool left, bool right) {
  // A byte-order mark goes on every trim, so that the one at the start of a
  // file never reaches a section name or key.
  const auto dropMarks = [&text] {
    size_t marks = 0;
    while (text.size() - marks >= kByteOrderMark.size() &&
           std::string_view(text).substr(marks, kByteOrderMark.size()) == kByteOrderMark)
      marks += kByteOrderMark.size();
    text.erase(0, marks);
    return marks > 0;
  };
  dropMarks();
  if (right) {
    size_t end = text.size();
    while (end > 0 && IsIniSpace(text[end - 1])) --end;
    text.erase(end);
  }
  if (left) {
    // Blanks and marks may alternate: a mark behind a blank would otherwise
    // survive here and uncover the blank after it in a later trim.
    do {
      size_t start = 0;
      while (start < text.size() && IsIniSpace(text[start])) ++start;
      text.erase(0, start);
    } while (dropMarks());
  }
  return text;
}

size_t IniReader::CommentStart(std::string_view line) {
  const size_t semicolon = std::min(line.find(';'), line.size());
  const size_t slashes = line.substr(0, semicolon).rfind(" //");
  return slashes != std::string_view::npos ? slashes : semicolon;
}

void IniReader::ForEachLine(std::string_view text,
                            const std::function<void(const IniLine&)>& visit) {
  // A text-mode read on Windows ends at the first Ctrl-Z.
  text = text.substr(0, text.find('\x1A'));
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    std::string line(text.substr(start, end - start));
    start = end + 1;

    line.erase(CommentStart(line));
    Trim(line, true, true);
    if (line.empty()) continue;

    IniLine parsed{number, IniLine::kEntry, {}, {}, false};
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      parsed.kind = IniLine::kHeader;
      parsed.name = line.substr(1, line.size() - 2);
      Trim(parsed.name, true, true);
    } else if (size_t equals = line.find('='); equals == std::string::npos) {
      parsed.name = std::move(line);
    } else {
      parsed.hasEquals = true;
      parsed.name = line.substr(0, equals);
      parsed.value = line.substr(equals + 1);
      Trim(parsed.name, false, true);
      Trim(parsed.value, true, false);
    }
    visit(parsed);
  }
}
