// Changing one key of an INI file the way its author would by hand: the
// line that holds the value in force is rewritten in place, keeping its
// indentation, spacing, comment, line ending and the name as written; a key
// the section lacks goes after the section's last line; a section the file
// lacks goes at its end. Every other byte stays as it was, so that an
// author's file survives being edited by a tool.
#pragma once

#include <string>
#include <string_view>

struct IniEditResult {
  std::string text;   // the whole file after the edit; the old one on an error
  int line = 0;       // 1-based line of the key in `text`
  std::string error;  // empty when the edit was made
};

// Where a key stands in a file, as IniReader takes it: the line of the
// value in force (the first definition, repeated headers merged; 0 when the
// key is absent) and the last line of the section's first stretch, from its
// first header to the next one (0 when the file lacks the section).
struct IniKeyPlace {
  int line = 0;
  int sectionEnd = 0;
};
IniKeyPlace FindIniKey(std::string_view text, std::string_view section, std::string_view key);

// Gives `key` of `section` the value `value` in `text`. The value in force
// is the one IniReader takes (the first definition in the file, repeated
// headers merged), so that is the line rewritten. An edit the dialect
// cannot hold (a value with a line break, a comment mark, blanks at its
// ends; a name that would not read back) is refused with the reason.
IniEditResult EditIniValue(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value);
