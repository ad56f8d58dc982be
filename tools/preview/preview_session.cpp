#include "preview_session.h"

#include <cmath>
#include <filesystem>

#include "config/load_config.h"
#include "core/delta_time.h"
#include "core/frame_driver.h"
#include "sample_hud.h"
#include "standin/control.h"

namespace {

constexpr D3DCOLOR kBackground = 0xFF2B3440;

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
