#include "fuzz_game.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "standin/control.h"

namespace fs = std::filesystem;

FuzzGame SplitGameInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view parts[4];
  for (int i = 0; i < 3; ++i) {
    size_t cut = rest.find('\0');
    parts[i] = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  parts[3] = rest;
  return {parts[0], parts[1], parts[2], std::string(parts[3])};
}

namespace {

const std::string* MakeGameFolder() {
  std::string pattern = (fs::temp_directory_path() / "dw-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(FuzzGameFolder(), ignored);
  });
  return new std::string(pattern);
}

}  // namespace

const std::string& FuzzGameFolder() {
  // Never destroyed, so that the removal at exit can still name it.
  static const std::string* folder = MakeGameFolder();
  return *folder;
}

void ResetFuzzProcess() {
  standin::ResetProcess();
  standin::HoldFolderInMemory(FuzzGameFolder());
  standin::SetGameFolder(FuzzGameFolder(), "C:\\Games\\Racer\\Racer.exe");
}

void WriteGameFile(const std::string& relative, std::string_view content) {
  Require(standin::HoldFile(FuzzGameFolder() + "/" + relative, content),
          "the game folder holds the file");
}

void WriteGame(const FuzzGame& game) {
  WriteGameFile("scripts/Dashwright.ini", game.settings);
  WriteGameFile(kFuzzDefaultHud, game.defaultHud);
  WriteGameFile(std::string("CARS/") + kFuzzCar + "/Dashwright/hud.ini", game.carHud);
}

void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}
