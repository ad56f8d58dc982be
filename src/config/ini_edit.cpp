#include "config/ini_edit.h"

#include <algorithm>
#include <vector>

#include "config/ini_numbers.h"
#include "config/ini_reader.h"

namespace {

// Where each line of the text lies, split as IniReader splits it: up to a
// Ctrl-Z, at line feeds, a carriage return staying part of its line.
struct RawLine {
  size_t start;
  size_t end;  // the line feed, or the end of what the reader sees
  bool ended;  // a line feed follows
};

std::vector<RawLine> SplitLines(std::string_view text, size_t seen) {
  std::vector<RawLine> lines;
  size_t start = 0;
  while (start < seen) {
    size_t end = text.substr(0, seen).find('\n', start);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = seen;
    lines.push_back({start, end, ended});
    start = end + 1;
  }
  return lines;
}

// The ending the file's lines use; a file without one gets the game's own.
std::string FileEnding(std::string_view text) {
  const size_t feed = text.find('\n');
  if (feed == std::string_view::npos) return "\r\n";
  return feed > 0 && text[feed - 1] == '\r' ? "\r\n" : "\n";
}

std::string EndingOf(std::string_view raw, bool ended, std::string_view text) {
  if (!ended) return FileEnding(text);
  return !raw.empty() && raw.back() == '\r' ? "\r\n" : "\n";
}

// True when `raw`, read on its own, is the entry `key` = `value`: whatever
// is written must read back as meant.
bool ReadsAs(std::string_view raw, std::string_view key, std::string_view value) {
  int entries = 0;
  bool same = false;
  IniReader::ForEachLine(raw, [&](const IniLine& line) {
    ++entries;
    same = line.kind == IniLine::kEntry && line.name == key && line.value == value;
  });
  return entries == 1 && same;
}

bool ReadsAsHeader(std::string_view raw, std::string_view section) {
  int lines = 0;
  bool same = false;
  IniReader::ForEachLine(raw, [&](const IniLine& line) {
    ++lines;
    same = line.kind == IniLine::kHeader && line.name == section;
  });
  return lines == 1 && same;
}

// The line with its value replaced: the value's first and last bytes found
// by the reader's own rules (comments cut, marks and blanks trimmed), so
// that everything around them stays.
std::string Rewritten(std::string_view raw, std::string_view value) {
  const std::string_view kept = raw.substr(0, IniReader::CommentStart(raw));
  size_t last = kept.size();
  while (last > 0 && IsIniSpace(kept[last - 1])) --last;

  const size_t equals = kept.find('=');
  if (equals == std::string_view::npos)
    return std::string(raw.substr(0, last)) + "=" + std::string(value) +
           std::string(raw.substr(last));
  std::string trimmed(kept.substr(equals + 1, last - equals - 1));
  IniReader::Trim(trimmed, true, false);
  const size_t first = last - trimmed.size();
  return std::string(raw.substr(0, first)) + std::string(value) + std::string(raw.substr(last));
}

int LineAt(std::string_view text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

bool Blank(std::string_view raw) {
  return std::all_of(raw.begin(), raw.end(), [](char c) { return IsIniSpace(c); });
}

}  // namespace

IniKeyPlace FindIniKey(std::string_view text, std::string_view section, std::string_view key) {
  IniKeyPlace place;
  bool inSection = section.empty(), sectionDone = false;
  IniReader::ForEachLine(text, [&](const IniLine& line) {
    if (line.kind == IniLine::kHeader) {
      if (inSection && place.sectionEnd) sectionDone = true;
      inSection = line.name == section;
      if (inSection && !sectionDone) place.sectionEnd = line.number;
      return;
    }
    if (!inSection) return;
    if (!sectionDone) place.sectionEnd = line.number;
    if (!place.line && line.name == key) place.line = line.number;
  });
  return place;
}

IniEditResult EditIniValue(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  IniEditResult result{std::string(text), 0, {}};
  const size_t seen = std::min(text.find('\x1A'), text.size());
  const std::vector<RawLine> lines = SplitLines(text, seen);

  const auto [inForce, sectionEnd] = FindIniKey(text, section, key);
  if (inForce) {
    const RawLine& line = lines[static_cast<size_t>(inForce - 1)];
    const std::string_view raw = text.substr(line.start, line.end - line.start);
    const std::string edited = Rewritten(raw, value);
    if (!ReadsAs(edited, key, value)) {
      result.error = "the value cannot be written on its line as it stands";
      return result;
    }
    result.text.replace(line.start, raw.size(), edited);
    result.line = inForce;
    return result;
  }

  const std::string entry = std::string(key) + "=" + std::string(value);
  if (!ReadsAs(entry, key, value)) {
    result.error = "the key and its value cannot be written as a line of their own";
    return result;
  }
  if (sectionEnd) {
    const RawLine& line = lines[static_cast<size_t>(sectionEnd - 1)];
    const std::string_view raw = text.substr(line.start, line.end - line.start);
    const std::string ending = EndingOf(raw, line.ended, text);
    if (line.ended) {
      result.text.insert(line.end + 1, entry + ending);
      result.line = sectionEnd + 1;
    } else {
      result.text.insert(line.end, ending + entry);
      result.line = LineAt(result.text, line.end + ending.size());
    }
    return result;
  }

  const std::string header = "[" + std::string(section) + "]";
  if (!ReadsAsHeader(header, section)) {
    result.error = "the section's name cannot be written as a header";
    return result;
  }
  // After a blank line, as sections are set apart; a file whose last line
  // has no ending keeps it so.
  const std::string ending = FileEnding(text);
  std::string added;
  const bool lastEnded = lines.empty() || lines.back().ended;
  if (!lastEnded) added += ending;
  const bool blankBefore =
      lines.empty() ||
      (lastEnded && Blank(text.substr(lines.back().start, lines.back().end - lines.back().start)));
  if (!blankBefore) added += ending;
  const size_t headerAt = seen + added.size();
  added += header + ending + entry;
  if (lastEnded) added += ending;
  result.text.insert(seen, added);
  result.line = LineAt(result.text, headerAt) + 1;
  return result;
}
