/*
 * Builds a HUD package from a game folder, writes it as a zip archive, and reads, checks and
 * unpacks such archives. GatherHudPackage follows the settings to the HUD's description file, adds
 * the textures its enabled sections use and a generated README; PackageBytes then makes the
 * archive. ReadHudPackage goes the other way, and UnpackForLooking lays its files out with a
 * settings file that selects the HUD. Both directions pass PackageShape, whose rules on folders
 * and names the later cutting of path prefixes relies on.
 */
#include "hud_package.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "config/config_keys.h"
#include "config/game_files.h"
#include "config/hud_config.h"
#include "config/ini_reader.h"
#include "config/load_config.h"

namespace {

// GatherHudPackage spells the same names out when it reads the values, and HudSchema admits them
// as keys, so a new key has to be added in both places here.
constexpr const char* kHudInfoKeys[] = {"Name", "Author", "Shows"};
constexpr char kReadme[] = "README.txt";
constexpr char kPreview[] = "preview.png";

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Only letter case is levelled. Slashes are compared as they stand, so both arguments must part
// their folders the same way.
bool StartsWithAnyCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() && Lower(text.substr(0, start.size())) == Lower(start);
}

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// type_identity_t keeps `record` out of the deduction, so Owner comes from the key entry alone and
// a record derived from Owner is accepted too. The field must point to a std::string member, which
// is why UsedTextures tests for kTexture before calling.
template <class Owner>
const std::string& TextureName(const KeySpec<Owner>& entry,
                               const std::type_identity_t<Owner>& record) {
  return record.*std::get<std::string Owner::*>(entry.field);
}

// The textures the plug-in loads for the HUD: those of its enabled
// sections, as names relative to the game.
std::vector<std::string> UsedTextures(const HUD_Config& config) {
  std::vector<std::string> used;
  ForEachSection(config, [&](const char*, const auto& record) {
    if (!record.Enabled) return;
    using Record = std::remove_cvref_t<decltype(record)>;
    ForEachKey<Record>([&](const auto& entry) {
      if (entry.encoding != KeyEncoding::kTexture) return;
      const std::string& texture = TextureName(entry, record);
      if (!texture.empty()) used.push_back(texture);
    });
  });
  // Sections may share a texture, and it should be packed once. unique drops only neighbouring
  // duplicates, hence the sort.
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  return used;
}

bool ReadBytes(const std::string& openable, std::vector<uint8_t>& bytes) {
  std::string text;
  if (!ReadWholeFile(openable, text)) return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

// The package `files` make, but its files: one description file in
// scripts/<folder>/ or a car's CARS/<car>/Dashwright/, and every file below
// that folder. False with one line naming the entry at fault.
bool PackageShape(const std::vector<ZipEntry>& files, HudPackage& package, std::string& error) {
  // Fills in folder, hudFile and car but leaves package.files to the caller. The car is assigned
  // only for a car's own HUD, so callers pass a fresh HudPackage. The pointers lead into `files`,
  // which stays unchanged here.
  std::vector<const ZipEntry*> descriptions;
  for (const ZipEntry& file : files)
    if (Lower(file.name) == Lower(Slashed(kSettingsFile))) {
      error = "entry '" + file.name +
              "': a package holds no settings file; it would replace the player's";
      return false;
    }
  for (const ZipEntry& file : files)
    if (Lower(file.name).ends_with(".ini")) descriptions.push_back(&file);
  if (descriptions.size() != 1) {
    error = descriptions.empty()
                ? "the package holds no HUD description file (.ini)"
                : "the package holds more than one .ini file: '" + descriptions[0]->name +
                      "' and '" + descriptions[1]->name + "'; a HUD package holds one HUD";
    return false;
  }
  const std::string& description = descriptions.front()->name;
  // scripts/Gauges/hud.ini is split into scripts/Gauges/ and hud.ini. A name without a slash gets
  // an empty folder, which the checks below refuse.
  const size_t slash = description.rfind('/');
  package.folder = slash == std::string::npos ? "" : description.substr(0, slash + 1);
  package.hudFile = description.substr(package.folder.size());

  // scripts/<folder>/ for a HUD, CARS/<car>/Dashwright/hud.ini for a car's.
  const std::string folder = Lower(package.folder);
  // The search starts behind the five characters of "cars/". For a folder that begins cars/abc/ it
  // finds position 8, and the car is the three characters from 5 on, taken from package.folder to
  // keep their case.
  const size_t second = folder.find('/', 5);
  const bool carsOwn = folder.starts_with("cars/") && second != std::string::npos &&
                       folder.substr(second) == "/dashwright/";
  if (carsOwn) {
    package.car = package.folder.substr(5, second - 5);
    if (Lower(package.hudFile) != "hud.ini") {
      error = "entry '" + description + "': a car's own HUD is named hud.ini";
      return false;
    }
  } else if (!folder.starts_with("scripts/") || folder.size() <= 8) {
    // This also refuses a description directly in scripts/, as that prefix is itself 8 characters
    // long. FilesForLooking and PackageReadme cut off those 8 characters and count on a folder
    // name behind them.
    error = "entry '" + description +
            "': a HUD package unpacks into scripts/<HUD folder>/ or CARS/<car>/Dashwright/";
    return false;
  }
  for (const ZipEntry& file : files)
    if (!StartsWithAnyCase(file.name, package.folder)) {
      error = "entry '" + file.name + "': outside the HUD's folder " + package.folder;
      return false;
    }
  return true;
}

}  // namespace

std::span<const char* const> HudInfoKeys() { return kHudInfoKeys; }

bool GatherHudPackage(const GameFolder& game, const std::string& car, HudPackage& package,
                      std::string& error) {
  package = HudPackage();
  IniReader settings(game.Openable(kSettingsFile).c_str());
  HUD_Config config;
  ReadSettings(settings, config);
  // The car's name is checked before it goes into a path, and the file is only tried when the name
  // passes.
  const bool carHasHud =
      !car.empty() && IsSafeCarName(car) && CanOpenForReading(game.Openable(GetCarHudFile(car)));
  const HudFiles hud = ChooseHudFiles(settings, config.CustomCarHUDs, carHasHud, car);
  package.folder = Slashed(hud.folder);
  package.car = hud.carsOwn ? car : "";
  package.hudFile = hud.description.substr(hud.folder.size());

  std::vector<uint8_t> description;
  if (!ReadBytes(game.Openable(hud.description), description)) {
    error = "cannot read " + game.Display(hud.description);
    return false;
  }
  package.files.push_back({package.folder + package.hudFile, std::move(description)});

  // Set before config.Read runs. The variable lives outside this function and keeps the value
  // after the return.
  hudFolder = hud.folder;
  const IniReader reader(game.Openable(hud.description).c_str());
  config.Read(reader);
  for (const std::string& texture : UsedTextures(config)) {
    // Only the HUD's own folder travels: a texture elsewhere would be
    // missing, or another HUD's, on the player's machine.
    const std::string inside =
        StartsWithAnyCase(texture, hud.folder) ? Slashed(texture.substr(hud.folder.size())) : "";
    // `inside` is empty for a texture outside the folder and for a name that is just the folder. A
    // name ending in a slash stands for a folder, not a file.
    if (inside.empty() || !UnsafeEntryName(inside).empty() || inside.back() == '/') {
      error = "the texture " + game.Display(texture) + " is not inside the HUD's folder " +
              game.Display(hud.folder) + "; a package holds that folder only";
      return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadBytes(game.Openable(texture), bytes)) {
      error = "cannot read " + game.Display(texture);
      return false;
    }
    package.files.push_back({package.folder + inside, std::move(bytes)});
  }
  // Packed only as its readers would take it: a HUDpath that climbs with
  // ".." or names no folder of its own gives names no package may hold.
  std::string why;
  for (const ZipEntry& file : package.files)
    if (why.empty() && !UnsafeEntryName(file.name).empty())
      why = "entry '" + file.name + "': " + UnsafeEntryName(file.name);
  // `shape` is thrown away; the call puts the gathered files through the same test ReadHudPackage
  // applies. The README joins them only afterwards, which changes nothing in the result: it lies
  // in the HUD's folder and is no .ini file.
  HudPackage shape;
  if (!why.empty() || !PackageShape(package.files, shape, why)) {
    error = "a package cannot hold the HUD's folder " + game.Display(hud.folder) + ": " + why;
    return false;
  }

  HudInfo info{reader.ReadString(kHudInfoSection, "Name", ""),
               reader.ReadString(kHudInfoSection, "Author", ""),
               reader.ReadString(kHudInfoSection, "Shows", "")};
  const std::string readme = PackageReadme(package, info);
  package.files.push_back({package.folder + kReadme, {readme.begin(), readme.end()}});
  return true;
}

std::vector<uint8_t> PackageBytes(const HudPackage& package,
                                  const std::vector<uint8_t>& previewPng) {
  std::vector<ZipEntry> files = package.files;
  const std::string preview = package.folder + kPreview;
  // An older preview goes first, whatever its case, so that the archive never holds two. With an
  // empty previewPng it ends up with none.
  std::erase_if(files, [&](const ZipEntry& file) { return Lower(file.name) == Lower(preview); });
  if (!previewPng.empty()) files.push_back({preview, previewPng});
  // Sorting by name makes the order of entries independent of the order in which the files were
  // gathered.
  std::sort(files.begin(), files.end(),
            [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
  return WriteZip(files);
}

bool ReadHudPackage(const std::vector<uint8_t>& archive, HudPackage& package, std::string& error) {
  package = HudPackage();
  std::vector<ZipEntry> files;
  // ReadZip has to succeed before there are entries to check, and whichever step fails leaves its
  // reason in `error`.
  if (!ReadZip(archive, files, error) || !PackageShape(files, package, error)) return false;
  package.files = std::move(files);
  return true;
}

std::vector<ZipEntry> FilesForLooking(const HudPackage& package) {
  std::string settings = "[GENERAL]\r\nCustomCarHUDs=1\r\n";
  if (package.car.empty())
    settings += "HUDpath=" + Backslashed(package.folder.substr(8)) +
                "\r\nIniName=" + package.hudFile + "\r\n";
  std::vector<ZipEntry> files = package.files;
  files.push_back({Slashed(kSettingsFile), {settings.begin(), settings.end()}});
  return files;
}

bool UnpackForLooking(const HudPackage& package, const std::string& hostFolder,
                      std::string& error) {
  namespace fs = std::filesystem;
  const fs::path root(hostFolder);
  for (const ZipEntry& file : FilesForLooking(package)) {
    // Every name was checked when the package was read: relative, with no
    // part that leaves its folder.
    if (!UnsafeEntryName(file.name).empty()) {
      error = "entry '" + file.name + "': " + UnsafeEntryName(file.name);
      return false;
    }
    const fs::path target = root / fs::path(file.name);
    // `failure` is not examined: if the folder could not be made, opening the file fails too and
    // the test of `out` reports it. Files written before a failure stay where they are.
    std::error_code failure;
    fs::create_directories(target.parent_path(), failure);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
    if (!out) {
      error = "cannot write " + target.string();
      return false;
    }
  }
  return true;
}

std::string PackageReadme(const HudPackage& package, const HudInfo& info) {
  std::string folder = Backslashed(package.folder);
  std::string name = info.name;
  if (name.empty()) name = package.car.empty() ? folder.substr(8, folder.size() - 9) : package.car;
  std::string text = name + "\n";
  if (!info.author.empty()) text += "by " + info.author + "\n";
  if (!info.shows.empty()) text += "\n" + info.shows + "\n";
  text +=
      "\nInstalling: unpack this archive into the game's folder, the one that holds scripts\\. "
      "It adds " +
      folder +
      " and changes nothing else; your settings file, "
      "scripts\\Dashwright.ini, stays as it is.\n";
  if (package.car.empty()) {
    text += "\nUsing it: open scripts\\Dashwright.ini in a text editor and set\n\n  HUDpath=" +
            folder.substr(8) + "\n  IniName=" + package.hudFile +
            "\n\nin [GENERAL], then press F9 in the game (or start it again). To go back to "
            "the HUD you had, set HUDpath and IniName back as they were (Dashwright\\ and "
            "hud.ini for the HUD that comes with Dashwright).\n";
  } else {
    text += "\nUsing it: it is the HUD of the car " + package.car +
            " whenever CustomCarHUDs in scripts\\Dashwright.ini is 1 or 2 (1 unless you changed "
            "it); other cars keep their HUD.\n";
  }
  // Line ends become CRLF only here, so the text above must use a plain \n; a \r\n written there
  // would come out with two carriage returns.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}
