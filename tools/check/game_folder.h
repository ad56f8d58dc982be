// The game folder being checked: how the checker opens its files through
// the platform, and how it names them to the HUD author.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

// A name of the game, which Windows parts with '\\', parted with '/' as
// archives and the author's messages part it.
inline std::string Slashed(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

struct GameFolder {
  // Prefix that turns a name relative to the game's folder into one the
  // platform opens as it stands; ends with a backslash.
  std::string root;

  // Names with a colon are already absolute, as the plug-in treats them.
  std::string Openable(const std::string& name) const {
    return name.find(':') != std::string::npos ? name : root + name;
  }
  // When set, names of the game are shown below it as the game names
  // them, with '/' between folders ("scripts/Gauges/hud.ini" under ""), in
  // place of the files on this machine: a package's files, or the studio's.
  std::optional<std::string> shownUnder;

  // The file on this machine that a name of the game stands for.
  std::string HostFile(const std::string& name) const;
  // How the author is told of it: HostFile, or the name below shownUnder.
  std::string Display(const std::string& name) const {
    return shownUnder && name.find(':') == std::string::npos ? *shownUnder + Slashed(name)
                                                             : HostFile(name);
  }
};

// Fails, with a reason, when `folder` is no folder the checker can use.
bool OpenGameFolder(const std::string& folder, GameFolder& game, std::string& error);
