/*
 * Reads the arguments from left to right, opens the game folder, lets CheckGame gather the
 * findings and prints one line for each before the summary. The first argument that settles the
 * outcome ends the run, so help or a usage problem is answered before the folder is touched.
 */
#include "check_cli.h"

#include "check_game.h"
#include "config/load_config.h"
#include "game_folder.h"

namespace {

constexpr char kUsage[] =
    "usage: dashwright-check [--car NAME] GAME_FOLDER\n"
    "Checks the settings file and the HUD description file of the game in\n"
    "GAME_FOLDER as the plug-in reads them: the default HUD, or with --car\n"
    "the HUD of the car NAME (its folder below CARS).\n";

int Usage(std::ostream& err) {
  err << kUsage;
  return 2;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string folder, car;
  bool haveFolder = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      out << kUsage;
      return 0;
    }
    if (arg == "--car") {
      // The increment also consumes the name, so the loop does not take it for the folder.
      if (++i == args.size()) return Usage(err);
      car = args[i];
      // The name becomes part of a path, so it is tested before use.
      if (!IsSafeCarName(car)) {
        err << "dashwright-check: '" << car << "' is not a folder name below CARS\n";
        return 2;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(err);
    } else if (haveFolder) {
      return Usage(err);
    } else {
      folder = arg;
      haveFolder = true;
    }
  }
  if (!haveFolder) return Usage(err);

  GameFolder game;
  std::string error;
  if (!OpenGameFolder(folder, game, error)) {
    err << "dashwright-check: " << error << "\n";
    return 2;
  }
  // Without --car the name stays empty, which selects the default HUD.
  std::vector<Finding> findings = CheckGame(game, car);
  for (const Finding& finding : findings) out << FormatFinding(finding) << "\n";
  out << "dashwright-check: " << Summary(findings) << "\n";
  return AnyProblem(findings) ? 1 : 0;
}
