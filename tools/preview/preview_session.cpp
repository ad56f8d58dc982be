#include "preview_session.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "config/config_keys.h"
#include "config/load_config.h"
#include "core/delta_time.h"
#include "core/frame_driver.h"
#include "sample_hud.h"
#include "standin/control.h"

namespace {

constexpr D3DCOLOR kBackground = 0xFF2B3440;
// Outlines take these in turn, section by section: bright, and unlike each
// other and the scene.
constexpr D3DCOLOR kOutlineColours[] = {0xFFFF4FD8, 0xFF38F2FF, 0xFFFFE53B,
                                        0xFF7CFF4F, 0xFFFF8A3D, 0xFFB48CFF};

// A fresh folder under the system's temporary one; empty when none can be
// made.
std::string MakeTemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dashwright-preview-XXXXXX");
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

void PreviewSession::ClearFrame() const { backdrop_->Draw(kBackground); }

bool PreviewSession::Open(const PreviewOptions& options, std::string& error) {
  standin::ResetProcess();
  standin::UseManualClock(true);
  // The run prints each message itself, once, after the drawing.
  standin::EchoMessageBoxes(false);
  std::string gameFolder = options.gameFolder;
  if (gameFolder.empty()) {
    sampleFolder_ = MakeTemporaryFolder();
    if (sampleFolder_.empty() || !WriteSampleGame(sampleFolder_)) {
      error = "cannot write the sample game";
      return false;
    }
    gameFolder = sampleFolder_;
  }
  standin::SetGameFolder(gameFolder);
  game.redline = kDefaultRedline;
  // Checked when the options were read.
  for (const auto& [name, value] : options.sets) game.Set(name, value);
  device = standin::CreateDevice(options.width, options.height);
  game.device = device;
  CurrentGame = &game;
  backdrop_ = std::make_unique<BackdropSprite>(device);

  // The plug-in's load: the HUD of the car in play, and frames timed from
  // here.
  lastCarName = game.GetCarName();
  currentCarHasHud = CarHasOwnHud(lastCarName);
  LoadConfig();
  deltaTime = 0;
  lastFrameTime = PerformanceClock::now();
  return true;
}

PreviewSession::~PreviewSession() {
  if (outlineFont_) outlineFont_->Release();
  if (device) {
    ReleaseHud(nullptr, nullptr);
    backdrop_.reset();
    standin::DestroyDevice(device);
    CurrentGame = nullptr;
  }
  if (!sampleFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(sampleFolder_, ignored);
  }
}

void PreviewSession::DrawFrame(double frameMs) {
  // From the total, so that fractions of a nanosecond do not add up.
  elapsedMs_ += frameMs;
  const int64_t target = std::llround(elapsedMs_ * 1e6);
  standin::AdvanceClock(target - elapsedNs_);
  elapsedNs_ = target;

  device->BeginScene();
  ClearFrame();
  RenderHud(device);
  device->EndScene();
}

Picture PreviewSession::Frame() const {
  Picture picture;
  picture.width = standin::BackBufferWidth(device);
  picture.height = standin::BackBufferHeight(device);
  picture.argb.resize(size_t{picture.width} * picture.height);
  for (unsigned y = 0; y < picture.height; ++y)
    for (unsigned x = 0; x < picture.width; ++x)
      picture.argb[size_t{y} * picture.width + x] =
          standin::Pixel(device, static_cast<int>(x), static_cast<int>(y));
  return picture;
}

void PreviewSession::DrawOutline(const std::vector<ElementBox>& boxes) {
  const unsigned height = standin::BackBufferHeight(device);
  if (!outlineFont_ &&
      FAILED(D3DXCreateFontA(device, std::max(10, static_cast<int>(height) / 45), 0, FW_NORMAL, 1,
                             FALSE, 1, 0, 4, 0, "Arial", &outlineFont_)))
    outlineFont_ = nullptr;
  device->BeginScene();
  size_t next = 0;
  for (const ElementBox& box : boxes) {
    const D3DCOLOR colour = kOutlineColours[next++ % std::size(kOutlineColours)];
    const auto l = static_cast<LONG>(std::floor(box.left));
    const auto t = static_cast<LONG>(std::floor(box.top));
    const auto r = static_cast<LONG>(std::ceil(box.right));
    const auto b = static_cast<LONG>(std::ceil(box.bottom));
    // A pixel wide along each edge, inside the box.
    const D3DRECT edges[] = {
        {l, t, r, t + 1}, {l, b - 1, r, b}, {l, t, l + 1, b}, {r - 1, t, r, b}};
    device->Clear(4, edges, D3DCLEAR_TARGET, colour, 1.0f, 0);
    if (outlineFont_) {
      RECT area{l + 3, t + 2, r, b};
      outlineFont_->DrawTextA(nullptr, box.section.c_str(), -1, &area,
                              DT_LEFT | DT_TOP | DT_SINGLELINE, colour);
    }
  }
  device->EndScene();
}

std::string PreviewSession::HudFile() const {
  if (!sampleFolder_.empty()) return "the sample HUD";
  const IniReader settings(kSettingsFile);
  return standin::HostPath(
      ChooseHudFiles(settings, hudConfig.CustomCarHUDs, currentCarHasHud, lastCarName).description);
}

std::vector<std::string> PreviewSession::Problems() const {
  std::vector<std::string> problems;
  for (const standin::MessageBoxCall& box : standin::MessageBoxes()) {
    // On one line: a line break becomes a space, and a space beside it goes.
    std::string text;
    for (char c : box.text) {
      if (c == '\r') continue;
      if (c == '\n' || c == ' ') {
        if (!text.empty() && text.back() != ' ') text += ' ';
      } else {
        text += c;
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (std::find(problems.begin(), problems.end(), text) == problems.end())
      problems.push_back(text);
  }
  return problems;
}

std::vector<std::string> PreviewSession::WatchedFiles() const {
  const std::string folder = standin::HostPath(hudFolder);
  std::vector<std::string> files = {standin::HostPath(kSettingsFile), folder};
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    files.push_back(it->path().string());
  if (const std::string carFile = GetCarHudFile(lastCarName); !carFile.empty())
    files.push_back(standin::HostPath(carFile));
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}
