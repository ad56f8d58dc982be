// The files of the author's game folder as the page hands them over, and
// their copies in the module's file system, where the stand-in reads the
// game from as the preview reads a --game folder from the disk. Every
// opening writes them into a folder of its own, so that the HUD in force
// keeps its files while a new set is tried.
#pragma once

#include <map>
#include <string>

// Relative paths with '/' between folders, to their content.
using StudioFiles = std::map<std::string, std::string>;

// `path` relative to the game folder, with '/' between folders; empty for
// a path that leaves the folder or names none.
std::string NormalPath(const std::string& path);

// Writes every file below `folder`, made afresh; false when one cannot be
// written.
bool WriteStudioFolder(const std::string& folder, const StudioFiles& files);
void RemoveStudioFolder(const std::string& folder);
