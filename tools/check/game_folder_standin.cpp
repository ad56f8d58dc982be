// On Linux the game folder is handed to the stand-in, which maps the
// simulated game's Windows paths onto it.
#include <filesystem>

#include "game_folder.h"
#include "standin/control.h"

namespace {

constexpr char kExecutable[] = "C:\\Game\\Game.exe";
constexpr char kRoot[] = "C:\\Game\\";

}  // namespace

bool OpenGameFolder(const std::string& folder, GameFolder& game, std::string& error) {
  std::error_code failure;
  if (!std::filesystem::is_directory(folder, failure)) {
    error = "no such folder: " + folder;
    return false;
  }
  standin::SetGameFolder(folder, kExecutable);
  game.root = kRoot;
  return true;
}

std::string GameFolder::HostFile(const std::string& name) const {
  std::string host = standin::HostPath(Openable(name));
  return host.empty() ? name : host;
}
