// What the properties panel shows for one section: every key of the key
// table the reader and the checker use, each with its kind, its range and
// unit, the words of the key reference, the text the file gives it (and
// the line), the value the plug-in uses, the value it has when absent,
// whether the text reads as written and the checker's findings on its line.
#pragma once

#include <string>
#include <vector>

#include "findings.h"

// The file the section is read from: its path relative to the game folder
// and its text.
struct SectionFile {
  std::string path;
  std::string text;
};

// A JSON array of {"key", "kind", "unit", "min", "max", "step", "words",
// "written" (null when absent), "line", "inForce", "default", "misread",
// "findings"}; "[]" for a name that is no section.
std::string SectionKeysJson(const std::string& section, const SectionFile& file,
                            const std::vector<Finding>& findings);

// True for the sections of the settings file, false for those of a HUD.
bool IsSettingsSection(const std::string& section);
