// Line-by-line checks of one INI file against the sections and keys the
// plug-in reads from it, through the same line rules as IniReader.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_keys.h"
#include "findings.h"

struct KeyRule {
  std::string name;
  KeyEncoding encoding;
};

// Section name to its keys, as the key tables give them.
using FileSchema = std::map<std::string, std::vector<KeyRule>>;
FileSchema SettingsSchema();
FileSchema HudSchema();

// Where the first header of each section and the first definition of each
// key stand: the lines the plug-in's reading is decided by.
struct LineIndex {
  std::map<std::string, int> headers;
  std::map<std::string, std::map<std::string, int>> keys;

  int Header(const std::string& section) const;  // 0 when absent
  int Key(const std::string& section, const std::string& key) const;
};

struct IniFile {
  std::string displayName;
  std::string_view text;
  const FileSchema* schema;
  // The sections of the other file, for telling an author that a section
  // was put into the wrong one.
  const FileSchema* otherSchema;
  const char* otherKind;
};

// Reports unknown sections and keys (naming the nearest right spelling),
// repeated keys, lines that are not key=value, and values that do not
// convert in their key's encoding or that the reader cuts short, with the
// value that results.
LineIndex CheckIniFile(const IniFile& file, Report& report);
