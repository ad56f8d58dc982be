// The module's one stand-in game, behind the functions of studio_api.h.
// Every opening is a fresh load of the plug-in, as the preview's: a new
// session on the files written afresh, so that the frame after an opening
// is the preview's picture of the same folder. What the author set (the
// telemetry, the script) and the studio's clock carry over.
#include "studio_api.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <variant>

#include "check_game.h"
#include "config/config_keys.h"
#include "config/game_files.h"
#include "config/ini_edit.h"
#include "config/load_config.h"
#include "config/number_text.h"
#include "core/frame_driver.h"
#include "frame_label.h"
#include "game/value_sources.h"
#include "game_folder.h"
#include "hud/anchoring.h"
#include "hud_package.h"
#include "package_preview.h"
#include "preview_session.h"
#include "standin/control.h"
#include "studio_files.h"
#include "studio_inspect.h"
#include "studio_json.h"
#include "studio_keys.h"
#include "studio_pick.h"
#include "telemetry_script.h"
#include "telemetry_slots.h"

namespace {

// Each opening's files go into a folder of their own below this one.
constexpr char kFoldersRoot[] = "/studio";
// Larger screens than any the page offers are refused before a back buffer
// of their size is made.
constexpr int kLargestSide = 8192;

struct Studio {
  StudioFiles files;
  std::unique_ptr<PreviewSession> session;
  std::string folder;  // the session's files; empty before the first good opening
  int openings = 0;
  // The telemetry while no session is open; the session's game afterwards.
  ScriptedGame telemetry;
  TelemetryScript script;
  double earlierSeconds = 0;  // on the clock of the sessions before this one

  std::vector<Finding> findings;  // files relative to the game folder
  std::string openError;
  std::string scriptError;
  std::vector<std::pair<std::string, std::string>> setErrors;  // by name

  // The element boxes of the HUD in force and what they were measured for.
  std::vector<ElementBox> boxes;
  std::string boxesFor;

  std::vector<uint8_t> pixels;
  std::vector<uint8_t> thumbnail;
  int width = 0, height = 0;
  std::string answer;  // the text a function returned last

  Studio() { telemetry.redline = kDefaultRedline; }
  ScriptedGame& Game() { return session ? session->game : telemetry; }
};

Studio& S() {
  static Studio studio;
  return studio;
}

const char* Answer(std::string text) {
  S().answer = std::move(text);
  return S().answer.c_str();
}

std::string Relative(const std::string& hostPath, const std::string& folder) {
  if (hostPath.compare(0, folder.size() + 1, folder + "/") == 0)
    return hostPath.substr(folder.size() + 1);
  return hostPath;
}

// Why the plug-in would draw no HUD from the files in `folder`; empty when
// it finds its settings and the HUD file they name (or none is to be shown,
// with CustomCarHUDs 2 for a car without a HUD of its own). The process's
// game folder is `folder` meanwhile.
std::string MissingHud(const std::string& folder, const std::string& car) {
  standin::SetGameFolder(folder);
  if (!FileExists(kSettingsFile)) return "the folder has no scripts/Dashwright.ini";
  const IniReader settings(kSettingsFile);
  HUD_Config config;
  ReadSettings(settings, config);
  const bool carHasHud = CarHasOwnHud(car);
  if (config.CustomCarHUDs == HUD_Config::kOwnHudsOnly && !car.empty() && !carHasHud) return {};
  const HudFiles hud = ChooseHudFiles(settings, config.CustomCarHUDs, carHasHud, car);
  if (FileExists(hud.description)) return {};
  const std::string path = standin::HostPath(hud.description);
  return "the HUD file the settings name is not there: " +
         (path.empty() ? hud.description : Relative(path, folder));
}

std::vector<Finding> Findings(const std::string& folder, const std::string& car) {
  GameFolder game;
  std::string error;
  if (!OpenGameFolder(folder, game, error)) return {{"", 0, Severity::kError, error}};
  // Named as the game names them, in the messages too.
  game.shownUnder = "";
  return CheckGame(game, IsSafeCarName(car) ? car : std::string());
}

// The telemetry `from` carries into a session that has just loaded.
void CarryTelemetry(const ScriptedGame& from, ScriptedGame& to) {
  IDirect3DDevice9* device = to.device;
  to = from;
  to.device = device;
}

// The frame's boxes for outlines and clicks, measured again whenever
// another HUD comes into force.
const std::vector<ElementBox>& Boxes() {
  Studio& s = S();
  const std::string key =
      std::to_string(s.openings) + "/" + lastCarName + "/" + (currentCarHasHud ? "1" : "0");
  if (s.boxesFor != key) {
    // The measure reads the quads from the call log, which is off otherwise
    // so that it does not grow frame by frame.
    standin::SetCallLog(true);
    s.boxes = MeasureElements(s.session->device, s.session->game);
    standin::SetCallLog(false);
    s.boxesFor = key;
  }
  return s.boxes;
}

// The HUD description file in force, as the game names it.
std::string HudFileInForce() {
  const IniReader settings(kSettingsFile);
  return ChooseHudFiles(settings, hudConfig.CustomCarHUDs, currentCarHasHud, lastCarName)
      .description;
}

// The held file a section is read from, relative to the game folder.
std::string FileOfSection(const std::string& section) {
  if (IsSettingsSection(section)) return NormalPath(kSettingsFile);
  return Relative(standin::HostPath(HudFileInForce()), S().folder);
}

SectionFile HeldFile(const std::string& path) {
  const auto held = S().files.find(path);
  return {path, held == S().files.end() ? std::string() : held->second};
}

std::string Number(float value) { return number_text::Shortest(value); }

void CopyPixels() {
  Studio& s = S();
  IDirect3DDevice9* device = s.session->device;
  s.width = static_cast<int>(standin::BackBufferWidth(device));
  s.height = static_cast<int>(standin::BackBufferHeight(device));
  s.pixels.resize(size_t{4} * static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
  // The canvas takes bytes in the order red, green, blue, alpha; the back
  // buffer's words hold them as A8R8G8B8. Its alpha is what blending left
  // there, which the game never shows; a canvas would, so every pixel is
  // made opaque.
  const uint32_t* in = standin::BackBufferPixels(device);
  uint8_t* out = s.pixels.data();
  const size_t count = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
  for (size_t i = 0; i < count; ++i, out += 4) {
    const uint32_t argb = in[i];
    out[0] = static_cast<uint8_t>(argb >> 16);
    out[1] = static_cast<uint8_t>(argb >> 8);
    out[2] = static_cast<uint8_t>(argb);
    out[3] = 0xff;
  }
}

std::string ValueText(const TelemetrySlot& slot, ScriptedGame& game) {
  return std::visit(
      [&](auto binding) -> std::string {
        const auto& value = game.*binding.field;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, float>)
          return number_text::Shortest(value);
        else if constexpr (std::is_same_v<T, bool>)
          return value ? "1" : "0";
        else if constexpr (std::is_same_v<T, int>)
          return std::to_string(value);
        else
          return value;
      },
      slot.binding);
}

}  // namespace

extern "C" {

void dw_studio_clear_files() { S().files.clear(); }

void dw_studio_put_file(const char* path, const uint8_t* data, size_t size) {
  const std::string relative = NormalPath(path ? path : "");
  if (relative.empty()) return;
  S().files[relative].assign(reinterpret_cast<const char*>(data), size);
}

int dw_studio_open(int width, int height) {
  Studio& s = S();
  s.openError.clear();
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    s.openError = "a screen of " + std::to_string(width) + "x" + std::to_string(height) +
                  " is not offered (1 to " + std::to_string(kLargestSide) + " pixels a side)";
    return 1;
  }
  const std::string folder = std::string(kFoldersRoot) + "/" + std::to_string(s.openings + 1);
  if (!WriteStudioFolder(folder, s.files)) {
    RemoveStudioFolder(folder);
    s.openError = "the files cannot be held in memory";
    return 1;
  }
  const std::string car = s.Game().car;
  const std::string missing = MissingHud(folder, car);
  if (!missing.empty()) {
    // The HUD in force stays, on its own files; the findings say what is
    // wrong with the new ones.
    s.findings = Findings(folder, car);
    if (!s.folder.empty()) standin::SetGameFolder(s.folder);
    RemoveStudioFolder(folder);
    s.openError = missing;
    return 1;
  }

  ++s.openings;
  ScriptedGame telemetry = s.Game();
  if (s.session) {
    s.earlierSeconds += s.session->Seconds();
    s.session.reset();
  }
  if (!s.folder.empty()) RemoveStudioFolder(s.folder);
  s.folder = folder;
  // The checker in a process of its own, as on the command line.
  standin::ResetProcess();
  s.findings = Findings(folder, car);

  PreviewOptions options;
  options.width = static_cast<unsigned>(width);
  options.height = static_cast<unsigned>(height);
  options.gameFolder = folder;
  // The car decides the HUD the plug-in loads; the rest follows the load.
  if (!car.empty()) options.sets.emplace_back("car", car);
  s.session = std::make_unique<PreviewSession>();
  std::string error;
  if (!s.session->Open(options, error)) {
    s.session.reset();
    s.openError = error;
    return 1;
  }
  CarryTelemetry(telemetry, s.session->game);
  // Nothing reads the log between frames; kept, it would grow with every one.
  standin::SetCallLog(false);
  s.boxesFor.clear();
  return 0;
}

int dw_studio_set(const char* name, const char* value) {
  Studio& s = S();
  const std::string key = name ? name : "", text = value ? value : "";
  std::erase_if(s.setErrors, [&](const auto& entry) { return entry.first == key; });
  std::string problem;
  if (!IsTelemetryName(key))
    problem = "'" + key + "' is no telemetry name";
  else if (!IsCarNameValue(key, text))
    problem = "car: '" + text + "' is not a folder name below CARS";
  else if (!s.Game().Set(key, text))
    problem = key + ": '" + text + "' is not a number";
  if (problem.empty()) return 0;
  s.setErrors.emplace_back(key, problem);
  return 1;
}

const char* dw_studio_telemetry() {
  Studio& s = S();
  ScriptedGame& game = s.Game();
  std::string out = "{";
  for (const TelemetrySlot& slot : kTelemetrySlots)
    out += JsonString(slot.name) + ":" + JsonString(ValueText(slot, game)) + ",";
  // The gear digit's cell comes from the game the plug-in reads.
  Game::Api* reading = CurrentGame;
  CurrentGame = &game;
  out += "\"gearLabel\":" + JsonString(GearShown(GearCell())) + "}";
  CurrentGame = reading;
  return Answer(out);
}

int dw_studio_load_script(const uint8_t* data, size_t size) {
  Studio& s = S();
  TelemetryScript script;
  std::string error;
  const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : "";
  if (!ParseTelemetryScript(text, "script", script, error)) {
    s.scriptError = error;
    return 1;
  }
  s.scriptError.clear();
  s.script = std::move(script);
  return 0;
}

int dw_studio_sweep(int frames) {
  Studio& s = S();
  if (frames < 1 || frames > kMaxFrames) {
    s.scriptError = "a sweep of " + std::to_string(frames) + " frames (1 to " +
                    std::to_string(kMaxFrames) + ")";
    return 1;
  }
  ScriptedGame& game = s.Game();
  if (!(game.redline > 0)) game.redline = kDefaultRedline;
  // The tachometer's scale is the loaded HUD's.
  s.script = SweepScript(frames, game.redline, SweepTopRpm(game.redline));
  s.scriptError.clear();
  return 0;
}

void dw_studio_play_row(int row) {
  Studio& s = S();
  s.script.Apply(static_cast<size_t>(std::max(row, 0)), s.Game());
}

int dw_studio_script_rows() { return static_cast<int>(S().script.rows.size()); }

double dw_studio_script_dt(int row, double fallbackMs) {
  return S().script.FrameMs(static_cast<size_t>(std::max(row, 0)), fallbackMs);
}

void dw_studio_draw(double frameMs, int outline) {
  Studio& s = S();
  if (!s.session) return;
  s.session->DrawFrame(frameMs);
  if (outline) s.session->DrawOutline(Boxes());
  CopyPixels();
}

const uint8_t* dw_studio_pixels() { return S().pixels.data(); }
int dw_studio_width() { return S().width; }
int dw_studio_height() { return S().height; }

double dw_studio_seconds() {
  const Studio& s = S();
  return s.earlierSeconds + (s.session ? s.session->Seconds() : 0);
}

const char* dw_studio_findings() {
  std::vector<std::string> lines;
  for (const Finding& finding : S().findings)
    lines.push_back(finding.file.empty() ? finding.message : FormatFinding(finding));
  return Answer(JsonArray(lines));
}

const char* dw_studio_problems() {
  Studio& s = S();
  std::vector<std::string> problems;
  const auto add = [&](const std::string& text) {
    if (!text.empty() && std::find(problems.begin(), problems.end(), text) == problems.end())
      problems.push_back(text);
  };
  add(s.openError);
  if (s.session)
    for (const std::string& text : s.session->Problems()) add(text);
  for (const auto& entry : s.setErrors) add(entry.second);
  add(s.scriptError);
  return Answer(JsonArray(problems));
}

const char* dw_studio_inspect(int x, int y) {
  Studio& s = S();
  if (!s.session) return Answer("[]");
  const std::string hudFile = HudFileInForce();
  std::string hudText;
  ReadWholeFile(hudFile, hudText);
  return Answer(InspectionJson(InspectPoint(Boxes(), x, y, hudText),
                               Relative(standin::HostPath(hudFile), s.folder)));
}

const char* dw_studio_pick(int x, int y) {
  Studio& s = S();
  if (!s.session || x < 0 || y < 0 || x >= s.width || y >= s.height) return Answer("[]");
  return Answer(JsonArray(PickSections(s.session->device, Boxes(), x, y)));
}

const char* dw_studio_elements() {
  Studio& s = S();
  if (!s.session) return Answer("[]");
  const std::vector<ElementBox>& boxes = Boxes();
  const std::vector<std::string> drawing = DrawingSections(s.session->device, boxes);
  const SectionFile hud = HeldFile(FileOfSection("BACKGROUND"));
  const float unit = UnitPixels(static_cast<float>(s.height));
  std::string out = "[";
  ForEachSection(hudConfig, [&](const char* section, const HUD_ElementConfig& record) {
    int line = 0;
    IniReader::ForEachLine(hud.text, [&](const IniLine& l) {
      if (!line && l.kind == IniLine::kHeader && l.name == section) line = l.number;
    });
    std::string box = "null";
    for (const ElementBox& b : boxes)
      if (b.section == section)
        box = "{\"left\":" + Number(b.left) + ",\"top\":" + Number(b.top) +
              ",\"right\":" + Number(b.right) + ",\"bottom\":" + Number(b.bottom) + "}";
    const bool draws = std::find(drawing.begin(), drawing.end(), section) != drawing.end();
    if (out.size() > 1) out += ",";
    out += "{\"section\":" + JsonString(section) + ",\"file\":" + JsonString(hud.path) +
           ",\"line\":" + std::to_string(line) +
           ",\"enabled\":" + (record.Enabled ? "true" : "false") +
           ",\"draws\":" + (draws ? "true" : "false") + ",\"box\":" + box +
           ",\"anchor\":" + JsonString(AnchorName(record.Anchor)) +
           ",\"positionX\":" + Number(record.Position.x) +
           ",\"positionY\":" + Number(record.Position.y) + ",\"size\":" + Number(record.Size) +
           ",\"unitPixels\":" + Number(unit) + "}";
  });
  return Answer(out + "]");
}

const char* dw_studio_keys(const char* section) {
  Studio& s = S();
  const std::string name = section ? section : "";
  if (!s.session) return Answer("[]");
  return Answer(SectionKeysJson(name, HeldFile(FileOfSection(name)), s.findings));
}

const char* dw_studio_edit(const char* section, const char* key, const char* value) {
  Studio& s = S();
  const std::string name = section ? section : "";
  std::string file, error;
  int line = 0;
  if (!s.session) {
    error = "no HUD is open";
  } else {
    file = FileOfSection(name);
    const auto held = s.files.find(file);
    if (held == s.files.end()) {
      error = file + " is not among the folder's files";
    } else {
      IniEditResult edit = EditIniValue(held->second, name, key ? key : "", value ? value : "");
      error = edit.error;
      line = edit.line;
      if (error.empty()) held->second = std::move(edit.text);
    }
  }
  return Answer("{\"file\":" + JsonString(file) + ",\"line\":" + std::to_string(line) +
                ",\"error\":" + JsonString(error) + "}");
}

const uint8_t* dw_studio_file(const char* path) {
  const auto held = S().files.find(NormalPath(path ? path : ""));
  return held == S().files.end() ? nullptr : reinterpret_cast<const uint8_t*>(held->second.data());
}

int dw_studio_file_size(const char* path) {
  const auto held = S().files.find(NormalPath(path ? path : ""));
  return held == S().files.end() ? -1 : static_cast<int>(held->second.size());
}

const uint8_t* dw_studio_thumbnail(const char* path, int side) {
  Studio& s = S();
  const std::string relative = NormalPath(path ? path : "");
  if (!s.session || relative.empty() || side < 1 || side > 256) return nullptr;
  std::string windowsPath = relative;
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(D3DXCreateTextureFromFileA(s.session->device, windowsPath.c_str(), &texture)))
    return nullptr;
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  const auto n = static_cast<unsigned>(side);
  s.thumbnail.assign(size_t{4} * n * n, 0);
  for (unsigned y = 0; y < n; ++y) {
    for (unsigned x = 0; x < n; ++x) {
      const uint32_t argb = standin::TexturePixel(texture, x * desc.Width / n, y * desc.Height / n);
      uint8_t* out = &s.thumbnail[(size_t{y} * n + x) * 4];
      out[0] = static_cast<uint8_t>(argb >> 16);
      out[1] = static_cast<uint8_t>(argb >> 8);
      out[2] = static_cast<uint8_t>(argb);
      out[3] = static_cast<uint8_t>(argb >> 24);
    }
  }
  texture->Release();
  return s.thumbnail.data();
}

const char* dw_studio_watched() {
  Studio& s = S();
  if (!s.session) return Answer("[]");
  std::vector<std::string> files;
  for (const std::string& path : s.session->WatchedFiles()) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) files.push_back(Relative(path, s.folder));
  }
  return Answer(JsonArray(files));
}

}  // extern "C"

// The package read last, for the page to copy out, and the one written last.
namespace {

struct Packages {
  std::vector<ZipEntry> read;
  std::string car;
  std::string error;
  std::vector<uint8_t> written;
  std::string name;
};

Packages& P() {
  static Packages packages;
  return packages;
}

const ZipEntry* ReadFile(int index) {
  const Packages& p = P();
  return index >= 0 && static_cast<size_t>(index) < p.read.size() ? &p.read[index] : nullptr;
}

}  // namespace

extern "C" {

int dw_studio_read_package(const uint8_t* data, size_t size) {
  Packages& p = P();
  p.read.clear();
  p.car.clear();
  p.error.clear();
  HudPackage package;
  if (!ReadHudPackage(std::vector<uint8_t>(data, data + size), package, p.error)) return -1;
  p.read = FilesForLooking(package);
  p.car = package.car;
  return static_cast<int>(p.read.size());
}

const char* dw_studio_package_path(int index) {
  const ZipEntry* file = ReadFile(index);
  return file ? file->name.c_str() : "";
}

const uint8_t* dw_studio_package_data(int index) {
  const ZipEntry* file = ReadFile(index);
  return file ? file->bytes.data() : nullptr;
}

int dw_studio_package_size(int index) {
  const ZipEntry* file = ReadFile(index);
  return file ? static_cast<int>(file->bytes.size()) : 0;
}

const char* dw_studio_package_car() { return P().car.c_str(); }

const char* dw_studio_package_error() { return P().error.c_str(); }

int dw_studio_export_package() {
  Studio& s = S();
  Packages& p = P();
  p.written.clear();
  p.error.clear();
  if (!s.session) {
    p.error = "no HUD is open to export";
    return 0;
  }
  const std::string car = IsSafeCarName(s.Game().car) ? s.Game().car : std::string();
  GameFolder game;
  if (!OpenGameFolder(s.folder, game, p.error)) return 0;
  game.shownUnder = "";
  if (AnyError(CheckGame(game, car))) {
    p.error = "the HUD has errors (see the findings); no package is written";
    return 0;
  }
  HudPackage package;
  if (!GatherHudPackage(game, car, package, p.error)) return 0;

  // The preview is drawn as the checker draws it, in a process of its own:
  // the session ends first and opens again on the same files after.
  const int width = static_cast<int>(standin::BackBufferWidth(s.session->device));
  const int height = static_cast<int>(standin::BackBufferHeight(s.session->device));
  ScriptedGame telemetry = s.session->game;
  telemetry.device = nullptr;
  s.earlierSeconds += s.session->Seconds();
  s.session.reset();
  s.telemetry = telemetry;
  const std::vector<uint8_t> preview = DrawPackagePreview(s.folder, package.car);
  dw_studio_open(width, height);

  p.written = PackageBytes(package, preview);
  const std::string folder = package.folder.substr(0, package.folder.size() - 1);
  p.name = (package.car.empty() ? folder.substr(folder.rfind('/') + 1) : package.car) + ".zip";
  return static_cast<int>(p.written.size());
}

const uint8_t* dw_studio_export_data() { return P().written.data(); }

const char* dw_studio_export_name() { return P().name.c_str(); }

}  // extern "C"
