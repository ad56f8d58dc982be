/*
 * Turns the command line into one of three jobs: checking a game folder, checking a zipped HUD
 * package, or writing a checked HUD as a package. RunCheck parses the arguments, then goes to
 * Pack, to CheckPackage or straight to CheckGame. A package is unpacked into a ScratchFolder and
 * opened as a game folder, so both kinds of input pass through the same CheckGame. PrintFindings
 * supplies the exit status of a plain check; Pack ignores that result and stops only for errors,
 * so a HUD with mere warnings is still packed with status 0.
 */
#include "check_cli.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "check_game.h"
#include "config/load_config.h"
#include "game_folder.h"
#include "hud_package.h"
#include "package_preview.h"

namespace {

constexpr char kUsage[] =
    "usage: dashwright-check [--car NAME] GAME_FOLDER|PACKAGE.zip\n"
    "       dashwright-check --pack OUT.zip [--car NAME] GAME_FOLDER\n"
    "Checks the settings file and the HUD description file of the game in\n"
    "GAME_FOLDER as the plug-in reads them: the default HUD, or with --car\n"
    "the HUD of the car NAME (its folder below CARS). A HUD package is\n"
    "checked as if installed beside the default settings. --pack writes the\n"
    "checked HUD as a package, OUT.zip, unless it has errors.\n";

int Usage(std::ostream& err) {
  err << kUsage;
  return 2;
}

int PrintFindings(const std::vector<Finding>& findings, std::ostream& out) {
  for (const Finding& finding : findings) out << FormatFinding(finding) << "\n";
  out << "dashwright-check: " << Summary(findings) << "\n";
  return AnyProblem(findings) ? 1 : 0;
}

// A folder of its own below the system's temporary one, removed with it.
class ScratchFolder {
 public:
  // create_directory gives false without an error when the name is already taken, so the loop
  // draws another number, up to 100 times. A real error ends it at once. In both cases path_ stays
  // empty, which the user of the class must test.
  ScratchFolder() {
    std::random_device random;
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; !error && attempt < 100 && path_.empty(); ++attempt) {
      auto candidate = base / ("dashwright-check-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
    }
  }
  // The error_code overload reports a failed removal instead of throwing it out of the destructor.
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The buffer iterators bypass the stream's state flags, so the result tells whether the file
// opened. An empty file gives true and no bytes.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

// A package is checked where it is unpacked, beside the default settings;
// its files are named as the archive names them.
int CheckPackage(const std::string& archive, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  HudPackage package;
  std::string error;
  if (!ReadFileBytes(archive, bytes)) {
    err << "dashwright-check: cannot read " << archive << "\n";
    return 2;
  }
  if (!ReadHudPackage(bytes, package, error)) {
    out << "dashwright-check: " << archive << ": refused: " << error << "\n";
    return 1;
  }
  // Must live until the findings are printed: CheckGame reads the unpacked files from here, and
  // each return below removes them.
  ScratchFolder scratch;
  GameFolder game;
  // The order matters: nothing is unpacked without a folder, and nothing is opened before it is
  // unpacked. Without a folder the later calls are skipped and error is still empty, hence the
  // fallback text below.
  if (scratch.path().empty() || !UnpackForLooking(package, scratch.path(), error) ||
      !OpenGameFolder(scratch.path(), game, error)) {
    err << "dashwright-check: " << (error.empty() ? "no temporary folder" : error) << "\n";
    return 2;
  }
  game.shownUnder = archive + "/";
  return PrintFindings(CheckGame(game, package.car), out);
}

int Pack(const std::string& target, const std::string& folder, const std::string& car,
         std::ostream& out, std::ostream& err) {
  GameFolder game;
  std::string error;
  if (!OpenGameFolder(folder, game, error)) {
    err << "dashwright-check: " << error << "\n";
    return 2;
  }
  const std::vector<Finding> findings = CheckGame(game, car);
  PrintFindings(findings, out);
  if (AnyError(findings)) {
    out << "dashwright-check: no package written: the HUD has errors\n";
    return 1;
  }
  HudPackage package;
  if (!GatherHudPackage(game, car, package, error)) {
    out << "dashwright-check: no package written: " << error << "\n";
    return 1;
  }
  const std::vector<uint8_t> preview = DrawPackagePreview(folder, car);
  if (preview.empty())
    out << "dashwright-check: this build cannot draw; the package has no preview.png\n";
  const std::vector<uint8_t> bytes = PackageBytes(package, preview);
  // Written whole under another name first, so that a failure leaves none.
  const std::string partial = target + ".partial";
  std::error_code failure;
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so the stream is tested only afterwards. The same test
    // catches a file that never opened, since writing to a failed stream leaves it failed.
    if (file.close(), !file) failure = std::make_error_code(std::errc::io_error);
  }
  if (!failure) std::filesystem::rename(partial, target, failure);
  if (failure) {
    // The call overwrites failure, which no longer matters because this branch is already taken.
    std::filesystem::remove(partial, failure);
    err << "dashwright-check: cannot write " << target << "\n";
    return 1;
  }
  out << "dashwright-check: packed " << package.folder << " into " << target << "\n";
  return 0;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string folder, car, pack;
  bool haveFolder = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      out << kUsage;
      return 0;
    }
    if (arg == "--car") {
      if (++i == args.size()) return Usage(err);
      // A repeated --car replaces the earlier name, while a second --pack is a usage error.
      car = args[i];
      if (!IsSafeCarName(car)) {
        err << "dashwright-check: '" << car << "' is not a folder name below CARS\n";
        return 2;
      }
    } else if (arg == "--pack") {
      if (++i == args.size() || args[i].empty() || !pack.empty()) return Usage(err);
      pack = args[i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(err);
    } else if (haveFolder) {
      return Usage(err);
    } else {
      // An empty argument lands here too, so haveFolder, not the text of folder, records that one
      // was given.
      folder = arg;
      haveFolder = true;
    }
  }
  if (!haveFolder) return Usage(err);
  if (!pack.empty()) return Pack(pack, folder, car, out, err);

  std::error_code failure;
  // A path that does not exist gives false here, so OpenGameFolder below gets to report it.
  if (std::filesystem::is_regular_file(folder, failure)) {
    if (!car.empty()) {
      err << "dashwright-check: --car is for a game folder; a package names its car\n";
      return 2;
    }
    return CheckPackage(folder, out, err);
  }
  GameFolder game;
  std::string error;
  if (!OpenGameFolder(folder, game, error)) {
    err << "dashwright-check: " << error << "\n";
    return 2;
  }
  return PrintFindings(CheckGame(game, car), out);
}
