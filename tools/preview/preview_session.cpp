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

// The names stand on this, a few pixels wider than their text on each side.
constexpr D3DCOLOR kLabelBacking = 0xFF101418;
constexpr D3DCOLOR kLegendText = 0xFFE8ECF0;
constexpr LONG kPadding = 3;
// Measuring and drawing share these flags, so that a text takes the room that was reserved for it.
constexpr DWORD kTextFormat = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP;

// A fresh folder under the system's temporary one; empty when none can be
// made.
std::string MakeTemporaryFolder() {
  // mkdtemp replaces the six X characters in place, so it needs this writable string, which then
  // holds the real path.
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
    // Stored in the member before anything is written, so that the destructor removes the folder
    // even when writing the sample fails.
    sampleFolder_ = MakeTemporaryFolder();
    if (sampleFolder_.empty() || !WriteSampleGame(sampleFolder_)) {
      error = "cannot write the sample game";
      return false;
    }
    gameFolder = sampleFolder_;
  }
  standin::SetGameFolder(gameFolder);
  // Set before the --set values, so that a given redline replaces the default.
  game.redline = kDefaultRedline;
  // Checked when the options were read.
  for (const auto& [name, value] : options.sets) game.Set(name, value);
  device = standin::CreateDevice(options.width, options.height);
  game.device = device;
  // Points at a member of this session, so the pointer must not outlive it.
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
  // The font and the HUD's resources belong to the device and go before it. A session whose Open
  // failed early has no device and skips that part.
  if (outlineFont_) outlineFont_->Release();
  if (device) {
    ReleaseHud(nullptr, nullptr);
    backdrop_.reset();
    standin::DestroyDevice(device);
    CurrentGame = nullptr;
  }
  if (!sampleFolder_.empty()) {
    std::error_code ignored;
    // A destructor has no way to report a failed removal, so the error is dropped.
    std::filesystem::remove_all(sampleFolder_, ignored);
  }
}

void PreviewSession::DrawFrame(double frameMs) {
  // From the total, so that fractions of a nanosecond do not add up.
  elapsedMs_ += frameMs;
  // At 1000/60 ms a frame the targets are 16666667, 33333333 and 50000000 ns, so the clock moves
  // by 16666667, 16666666 and 16666667. Rounding each frame alone would give 50000001 after three.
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
  // Widened to size_t before multiplying, so that the product is not limited to 32 bits.
  picture.argb.resize(size_t{picture.width} * picture.height);
  for (unsigned y = 0; y < picture.height; ++y)
    for (unsigned x = 0; x < picture.width; ++x)
      picture.argb[size_t{y} * picture.width + x] =
          standin::Pixel(device, static_cast<int>(x), static_cast<int>(y));
  return picture;
}

// Works in two passes: all texts are measured and placed first, then everything is drawn in one
// scene over the frame already there. The returned layout holds the colours and rectangles used,
// by box index.
OutlineLayout PreviewSession::DrawOutline(const std::vector<ElementBox>& boxes) {
  const unsigned width = standin::BackBufferWidth(device);
  const unsigned height = standin::BackBufferHeight(device);
  // Made on the first call and kept for later ones. The size follows the screen, 16 for a height
  // of 720, and is at least 10. Without a font the boxes are still drawn, but no text.
  if (!outlineFont_ &&
      FAILED(D3DXCreateFontA(device, std::max(10, static_cast<int>(height) / 45), 0, FW_NORMAL, 1,
                             FALSE, 1, 0, 4, 0, "Arial", &outlineFont_)))
    outlineFont_ = nullptr;
  OutlineLayout layout{};
  auto measure = [&](const std::string& text) {
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT makes the call fill in the rectangle and draw nothing. Without a font the
    // rectangle stays empty and the size is the padding alone, 6 by 6.
    if (outlineFont_)
      outlineFont_->DrawTextA(nullptr, text.c_str(), -1, &r, kTextFormat | DT_CALCRECT, 0);
    return LabelSize{r.right + 2 * kPadding, r.bottom + 2 * kPadding};
  };
  std::vector<LabelSize> sizes;
  LabelSize legend{0, 0};
  for (size_t i = 0; i < boxes.size(); ++i) {
    layout.colours.push_back(kOutlineColours[i % std::size(kOutlineColours)]);
    sizes.push_back(measure(boxes[i].section));
    // A legend line is a swatch as high as the text, then the name.
    const LabelSize line = measure("  " + boxes[i].section);
    // Each line adds its text height without padding, and the padding is added once after the
    // loop: three lines of 16 make 48 + 6 = 54.
    legend = {std::max(legend.width, line.width), legend.height + line.height - 2 * kPadding};
  }
  legend.height += 2 * kPadding;
  layout.legend = boxes.empty() ? RECT{0, 0, 0, 0} : PlaceLegend(boxes, legend, width, height);
  layout.labels = PlaceLabels(boxes, sizes, {layout.legend}, width, height);

  device->BeginScene();
  for (size_t i = 0; i < boxes.size(); ++i) {
    const ElementBox& box = boxes[i];
    const auto l = static_cast<LONG>(std::floor(box.left));
    const auto t = static_cast<LONG>(std::floor(box.top));
    const auto r = static_cast<LONG>(std::ceil(box.right));
    const auto b = static_cast<LONG>(std::ceil(box.bottom));
    // A pixel wide along each edge, inside the box.
    const D3DRECT edges[] = {
        {l, t, r, t + 1}, {l, b - 1, r, b}, {l, t, l + 1, b}, {r - 1, t, r, b}};
    // Clearing rectangles of the target fills them with plain colour, without touching the render
    // states the HUD uses.
    device->Clear(4, edges, D3DCLEAR_TARGET, layout.colours[i], 1.0f, 0);
  }
  // The names after every edge, so that no edge runs through one.
  for (size_t i = 0; i < boxes.size(); ++i)
    DrawLabel(boxes[i].section, layout.labels[i], layout.colours[i]);
  if (!boxes.empty()) {
    const RECT& area = layout.legend;
    const D3DRECT backing{area.left, area.top, area.right, area.bottom};
    device->Clear(1, &backing, D3DCLEAR_TARGET, kLabelBacking, 1.0f, 0);
    LONG top = area.top + kPadding;
    for (size_t i = 0; i < boxes.size(); ++i) {
      // The same height the legend was summed from, so that the lines fill its rectangle exactly.
      const LONG line = measure(boxes[i].section).height - 2 * kPadding;
      // For a line of 16 the swatch is 12, running from 2 to 14 below the line's top. The two
      // spaces before the name leave room for it.
      const LONG swatch = line * 3 / 4;
      const D3DRECT square{area.left + kPadding, top + (line - swatch) / 2,
                           area.left + kPadding + swatch, top + (line + swatch) / 2};
      device->Clear(1, &square, D3DCLEAR_TARGET, layout.colours[i], 1.0f, 0);
      RECT text{area.left + kPadding, top, area.right, top + line};
      if (outlineFont_)
        outlineFont_->DrawTextA(nullptr, ("  " + boxes[i].section).c_str(), -1, &text, kTextFormat,
                                kLegendText);
      top += line;
    }
  }
  device->EndScene();
  return layout;
}

// Expects a scene to be open, and an area that includes the padding, as `measure` gives it.
void PreviewSession::DrawLabel(const std::string& text, const RECT& area, D3DCOLOR colour) const {
  const D3DRECT backing{area.left, area.top, area.right, area.bottom};
  device->Clear(1, &backing, D3DCLEAR_TARGET, kLabelBacking, 1.0f, 0);
  RECT inside{area.left + kPadding, area.top + kPadding, area.right, area.bottom};
  if (outlineFont_)
    outlineFont_->DrawTextA(nullptr, text.c_str(), -1, &inside, kTextFormat, colour);
}

std::string PreviewSession::HudFile() const {
  if (!sampleFolder_.empty()) return "the sample HUD";
  // Read anew on each call, and the choice made from the current car, so the answer follows a
  // change of car during a run.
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
        // "No file:\r\n  a.png " becomes "No file: a.png": the line break gives one space, and the
        // spaces after it add no more.
        if (!text.empty() && text.back() != ' ') text += ' ';
      } else {
        text += c;
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Repeats are dropped after the clean-up, and the order of first showing is kept.
    if (std::find(problems.begin(), problems.end(), text) == problems.end())
      problems.push_back(text);
  }
  return problems;
}

std::vector<std::string> PreviewSession::WatchedFiles() const {
  // The folder itself is listed beside its contents, so that a file added to it is noticed. If it
  // cannot be opened, the loop ends at once.
  const std::string folder = standin::HostPath(hudFolder);
  std::vector<std::string> files = {standin::HostPath(kSettingsFile), folder};
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    files.push_back(it->path().string());
  if (const std::string carFile = GetCarHudFile(lastCarName); !carFile.empty())
    files.push_back(standin::HostPath(carFile));
  // `unique` drops only neighbours, so the sort has to come first. It also makes two lists of the
  // same files equal, whatever order the folder was read in, which the watch loop's comparison
  // relies on.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}
