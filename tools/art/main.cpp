// dashwright-art: writes the HUD that ships with the plug-in into a game
// folder's layout: the default HUD in OUTDIR/scripts/Dashwright/ and an
// example per-car HUD in OUTDIR/CARS/Example/Dashwright/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "default_hud.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dashwright-art OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::string hud = (out / "scripts" / "Dashwright").string();
  const std::string car = (out / "CARS" / "Example" / "Dashwright").string();
  if (!WriteDefaultHud(hud)) {
    std::fprintf(stderr, "dashwright-art: cannot write %s\n", hud.c_str());
    return 1;
  }
  if (!WriteExampleCarHud(car)) {
    std::fprintf(stderr, "dashwright-art: cannot write %s\n", car.c_str());
    return 1;
  }
  return 0;
}
