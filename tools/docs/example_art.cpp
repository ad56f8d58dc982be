#include "example_art.h"

#include <filesystem>
#include <functional>
#include <system_error>

#include "canvas.h"
#include "default_hud.h"
#include "dial_art.h"
#include "hud_fonts.h"
#include "imaging/picture_files.h"
#include "readout_art.h"

namespace {

using art::Picture;

// Every example dial turns from down-left to down-right through the top.
constexpr float kMinAngle = -45, kMaxAngle = 225;

constexpr art::FaceLook kFace{0xE01C2434, 0xF00B0F17, 0xFFD6DEE8, 0x24FFFFFF};
// Without the faint track, so that the ring the masks cut shows alone.
constexpr art::FaceLook kPlainFace{0xE01C2434, 0xF00B0F17, 0xFFD6DEE8, 0};

std::vector<std::string> Labels(int last) {
  std::vector<std::string> labels;
  for (int i = 0; i <= last; ++i) labels.push_back(std::to_string(i));
  return labels;
}

Picture Numbers(const art::HudFonts& fonts, int last) {
  return art::DialNumbers(512, fonts, {kMinAngle, kMaxAngle, Labels(last), 4, 0.12f, "", 0, 0});
}

// `top` laid over `base`, both of one size, in straight alpha.
Picture Over(Picture base, const Picture& top) {
  for (size_t i = 0; i < base.argb.size(); ++i) {
    art::Rgba below = art::Colour(base.argb[i]), above = art::Colour(top.argb[i]);
    float a = above.a + below.a * (1 - above.a);
    if (a <= 0) continue;
    auto channel = [&](float up, float down) {
      return (up * above.a + down * below.a * (1 - above.a)) / a;
    };
    auto byte = [](float v) { return static_cast<uint32_t>(v * 255 + 0.5f); };
    base.argb[i] = byte(a) << 24 | byte(channel(above.r, below.r)) << 16 |
                   byte(channel(above.g, below.g)) << 8 | byte(channel(above.b, below.b));
  }
  return base;
}

// Bright diagonal stripes of four colours: a background busy enough to
// show what a blend mode lets through.
Picture Stripes(unsigned size) {
  const uint32_t colours[] = {0xFFE84A5F, 0xFFFFC857, 0xFF2EC4B6, 0xFF3D5A80};
  art::Canvas canvas(size, size);
  const float side = static_cast<float>(size), width = side / 8;
  for (int i = -8; i < 16; ++i) {
    float x = i * width;
    canvas.Polygon({{x, 0}, {x + width, 0}, {x + width - side, side}, {x - side, side}},
                   art::Colour(colours[(i + 8) % 4]));
  }
  return canvas.Finish();
}

struct ExampleTexture {
  const char* name;  // relative to the examples folder
  std::function<Picture(const art::HudFonts&)> draw;
};

std::vector<ExampleTexture> Textures() {
  return {
      {"first-hud/scripts/FirstHud/face.png",
       [](const art::HudFonts&) { return art::DialFace(512, kFace, kMinAngle, kMaxAngle); }},
      {"first-hud/scripts/FirstHud/numbers.png",
       [](const art::HudFonts& fonts) { return Numbers(fonts, 10); }},
      {"first-hud/scripts/FirstHud/zone.png",
       [](const art::HudFonts&) {
         return art::RingBand(512, art::kZoneInner, art::kZoneOuter, 0);
       }},
      {"first-hud/scripts/FirstHud/sweep.png",
       [](const art::HudFonts&) {
         return art::RingBand(512, art::kTrackInner, art::kTrackOuter, 0.03f);
       }},
      {"first-hud/scripts/FirstHud/needle.png",
       [](const art::HudFonts&) { return art::Needle(256, 0.22f); }},
      {"first-hud/scripts/FirstHud/digits.png",
       [](const art::HudFonts& fonts) { return art::DigitStrip(1024, 128, fonts); }},
      {"first-hud/scripts/FirstHud/units.png",
       [](const art::HudFonts& fonts) { return art::UnitLabels(256, 64, fonts); }},

      {"left-hud/scripts/LeftHud/face.png",
       [](const art::HudFonts&) { return art::DialFace(512, kFace, kMinAngle, kMaxAngle); }},
      {"left-hud/scripts/LeftHud/numbers.png",
       [](const art::HudFonts& fonts) { return Numbers(fonts, 10); }},
      {"left-hud/scripts/LeftHud/zone.png",
       [](const art::HudFonts&) {
         return art::RingBand(512, art::kZoneInner, art::kZoneOuter, 0);
       }},
      {"left-hud/scripts/LeftHud/sweep.png",
       [](const art::HudFonts&) {
         return art::RingBand(512, art::kTrackInner, art::kTrackOuter, 0.03f);
       }},
      {"left-hud/scripts/LeftHud/needle.png",
       [](const art::HudFonts&) { return art::Needle(256, 0.22f); }},
      // Not a power of two: 12 cells of 85 × 128.
      {"left-hud/scripts/LeftHud/digits.png",
       [](const art::HudFonts& fonts) { return art::DigitStrip(1020, 128, fonts); }},
      {"left-hud/scripts/LeftHud/units.png",
       [](const art::HudFonts& fonts) { return art::UnitLabels(256, 64, fonts); }},
      // The bar in the top tenth of its square.
      {"left-hud/scripts/LeftHud/bar.png",
       [](const art::HudFonts&) { return art::SegmentedBar(512, 0.01f, 0.09f, false, 24); }},

      {"blend-modes/scripts/Blend/stripes.png", [](const art::HudFonts&) { return Stripes(256); }},
      {"blend-modes/scripts/Blend/dial.png",
       [](const art::HudFonts& fonts) {
         return Over(art::DialFace(512, kPlainFace, kMinAngle, kMaxAngle), Numbers(fonts, 10));
       }},

      {"needle/scripts/Needle/face.png",
       [](const art::HudFonts&) { return art::DialFace(512, kPlainFace, kMinAngle, kMaxAngle); }},
      {"needle/scripts/Needle/numbers.png",
       [](const art::HudFonts& fonts) { return Numbers(fonts, 8); }},
      {"needle/scripts/Needle/needle.png",
       [](const art::HudFonts&) { return art::Needle(256, 0.22f); }},

      {"masks/scripts/Masks/face.png",
       [](const art::HudFonts&) { return art::DialFace(512, kPlainFace, kMinAngle, kMaxAngle); }},
      {"masks/scripts/Masks/numbers.png",
       [](const art::HudFonts& fonts) { return Numbers(fonts, 10); }},
      {"masks/scripts/Masks/ring.png",
       [](const art::HudFonts&) { return art::RingBand(512, 0.84f, 0.95f, 0); }},
      {"masks/scripts/Masks/needle.png",
       [](const art::HudFonts&) { return art::Needle(256, 0.22f); }},
  };
}

}  // namespace

bool WriteExampleTextures(const std::string& examplesFolder) {
  const art::HudFonts* fonts = art::LoadHudFonts();
  if (!fonts) return false;
  if (!WriteDefaultHud(examplesFolder + "/default-hud/scripts/Dashwright")) return false;
  for (const ExampleTexture& texture : Textures()) {
    std::filesystem::path path = std::filesystem::path(examplesFolder) / texture.name;
    std::error_code failure;
    std::filesystem::create_directories(path.parent_path(), failure);
    if (!imaging::WriteFile(path.string(), imaging::EncodePng(texture.draw(*fonts)))) return false;
  }
  return true;
}
