// HUD packages: a zip that unpacks into a game folder as the HUD's own
// folder, scripts/<HUD folder>/ or a car's CARS/<car>/Dashwright/, holding
// the description file, exactly the textures it uses, a preview.png and a
// README.txt, and never a settings file. Made from a game folder by the
// checker and the studio alike, and read back by both for a look before
// installing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game_folder.h"
#include "zip_archive.h"

// The section of a description file that the plug-in ignores and the
// package's README is written from, and its keys.
inline constexpr char kHudInfoSection[] = "HUD_INFO";
std::span<const char* const> HudInfoKeys();  // "Name", "Author", "Shows"

struct HudPackage {
  std::string folder;           // "scripts/Gauges/" or "CARS/Drifter/Dashwright/"
  std::string car;              // the car of a car's own HUD; empty for another
  std::string hudFile;          // the description file's name in the folder
  std::vector<ZipEntry> files;  // the whole archive, names below `folder`
};

// The HUD the game shows for `car` (the default HUD when empty), gathered
// with its README. False with a line when a texture lies outside the HUD's
// folder or a file cannot be read; the checker's findings come first.
bool GatherHudPackage(const GameFolder& game, const std::string& car, HudPackage& package,
                      std::string& error);
// The archive's bytes: the files sorted by name, with `previewPng` as
// preview.png unless it is empty.
std::vector<uint8_t> PackageBytes(const HudPackage& package,
                                  const std::vector<uint8_t>& previewPng);

// An archive read as a HUD package: a zip of one HUD folder with its one
// description file and nothing outside it. False with one line naming the
// entry at fault (see ReadZip).
bool ReadHudPackage(const std::vector<uint8_t>& archive, HudPackage& package, std::string& error);
// The package's files as installed, beside settings that are the
// plug-in's defaults with the HUD switched to it: a game folder that
// checks and draws as a player's would.
std::vector<ZipEntry> FilesForLooking(const HudPackage& package);
// Writes the package below `hostFolder` as an installed one, beside
// settings that are the plug-in's defaults with the HUD switched to it, so
// that the folder checks and draws as a player's game would. Nothing is
// written outside `hostFolder`.
bool UnpackForLooking(const HudPackage& package, const std::string& hostFolder, std::string& error);

// What [HUD_INFO] says of a HUD; empty where it says nothing.
struct HudInfo {
  std::string name, author, shows;
};
// The README.txt of a HUD: its name, author and what it shows, how to
// install it and how to switch to it, in Windows' line ends.
std::string PackageReadme(const HudPackage& package, const HudInfo& info);
