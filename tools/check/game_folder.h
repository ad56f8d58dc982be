// The game folder being checked: how the checker opens its files through
// the platform, and how it names them to the HUD author.
#pragma once

#include <string>

struct GameFolder {
  // Prefix that turns a name relative to the game's folder into one the
  // platform opens as it stands; ends with a backslash.
  std::string root;

  // Names with a colon are already absolute, as the plug-in treats them.
  std::string Openable(const std::string& name) const {
    return name.find(':') != std::string::npos ? name : root + name;
  }
  // The file on this machine that a name of the game stands for.
  std::string Display(const std::string& name) const;
};

// Fails, with a reason, when `folder` is no folder the checker can use.
bool OpenGameFolder(const std::string& folder, GameFolder& game, std::string& error);
