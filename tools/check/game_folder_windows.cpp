// On Windows the game folder is real: its files are opened by absolute
// names, which the plug-in's readers take as they stand.
#include <filesystem>

#include "game_folder.h"

bool OpenGameFolder(const std::string& folder, GameFolder& game, std::string& error) {
  std::error_code failure;
  if (!std::filesystem::is_directory(folder, failure)) {
    error = "no such folder: " + folder;
    return false;
  }
  std::string root = std::filesystem::absolute(folder, failure).string();
  // Names without a drive would be taken as relative to the checker's own
  // folder, as the plug-in takes them relative to the game's.
  if (failure || root.find(':') == std::string::npos) {
    error = "the game folder must be on a drive: " + folder;
    return false;
  }
  for (char& c : root)
    if (c == '/') c = '\\';
  if (root.back() != '\\') root += '\\';
  game.root = root;
  return true;
}

std::string GameFolder::HostFile(const std::string& name) const { return Openable(name); }
