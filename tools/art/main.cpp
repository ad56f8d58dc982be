// dashwright-art: writes the HUD that ships with the plug-in into a game
// folder's layout, OUTDIR/scripts/Dashwright/; with --kit, what the author
// kit adds to the guide's examples: the texture templates in
// KITDIR/templates/ and the example per-car HUD as a game folder of its
// own, KITDIR/examples/per-car-hud/ (CARS/Example/Dashwright/ and settings
// that turn per-car HUDs on).
#include <cstdio>
#include <filesystem>
#include <string>

#include "default_hud.h"
#include "templates.h"

namespace {

constexpr char kCarSettings[] =
    "; The example per-car HUD: the car whose folder below CARS is Example\r\n"
    "; shows it. Rename CARS\\Example to your car's folder name.\r\n"
    "[GENERAL]\r\nCustomCarHUDs=1\r\n";

int Failed(const std::string& folder) {
  std::fprintf(stderr, "dashwright-art: cannot write %s\n", folder.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool kit = argc == 3 && std::string(argv[1]) == "--kit";
  if (argc != 2 && !kit) {
    std::fprintf(stderr, "usage: dashwright-art OUTDIR\n       dashwright-art --kit KITDIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[argc - 1];
  if (!kit) {
    const std::string hud = (out / "scripts" / "Dashwright").string();
    return WriteDefaultHud(hud) ? 0 : Failed(hud);
  }
  const std::string templates = (out / "templates").string();
  if (!art::WriteFiles(templates, art::DrawTemplates())) return Failed(templates);
  const std::filesystem::path example = out / "examples" / "per-car-hud";
  const std::string car = (example / "CARS" / "Example" / "Dashwright").string();
  if (!WriteExampleCarHud(car)) return Failed(car);
  const std::string settings = kCarSettings;
  const std::string scripts = (example / "scripts").string();
  if (!art::WriteFiles(scripts, {{"Dashwright.ini", {settings.begin(), settings.end()}}}))
    return Failed(scripts);
  return 0;
}
