#include "default_hud.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "dial_art.h"
#include "imaging/dds.h"
#include "imaging/picture_files.h"
#include "readout_art.h"

namespace art {

namespace {

// Colours of one HUD. The pictures are mostly white and take their colour
// from the description file; the faces and the shift badge carry their own.
struct Theme {
  FaceLook face;
  uint32_t numbers;
  uint32_t sweep, sweepNearRedline, perfect, zone;
  uint32_t needle, smallNeedle;
  uint32_t boost, nos, breaker;
  uint32_t gear, speed, units, rpmDigits, rpmGhost;
  uint32_t barBackground;
  uint32_t shiftBadge;
  int blinkMode;
};

// Night blue: cool white numerals, a cyan sweep, an orange-red needle.
const Theme kDefaultTheme{
    {0xDC1C2434, 0xE80B0F17, 0xFFD6DEE8, 0x24FFFFFF},
    0xFFEEF2F7,
    0xD838D6FF,
    0xE8FF8A3D,
    0xE04CFF7A,
    0xF0FF3344,
    0xFFFF5533,
    0xFFF2F5F8,
    0xFFFFC23D,
    0xFF6F8DFF,
    0xFF3DFFC0,
    0xFFFFFFFF,
    0xFFFFFFFF,
    0xFF8FA8C0,
    0xFFC4D2E0,
    0x16FFFFFF,
    0x30FFFFFF,
    0xFFFF3B30,
    0,
};

// Amber: warm faces with a gold rim, an amber sweep, white needles and a
// blue shift badge that blinks.
const Theme kExampleTheme{
    {0xDC2C2019, 0xE8120C09, 0xFFF0C890, 0x24FFD8A0},
    0xFFFFF1DC,
    0xD8FFA020,
    0xE8FF3B30,
    0xE04CFF7A,
    0xF0FF3B30,
    0xFFFFFFFF,
    0xFFFFF1DC,
    0xFFFFD24A,
    0xFF49C6FF,
    0xFF9CFF5A,
    0xFFFFB347,
    0xFFFFF1DC,
    0xFFD8B890,
    0xFFFFE0B8,
    0x16FFFFFF,
    0x30FFFFFF,
    0xFF1E90FF,
    1,
};

// Every dial turns from down-left to down-right through the top.
constexpr float kMinAngle = -30, kMaxAngle = 210;

// The description file, built key by key.
class HudText {
 public:
  void Comment(const char* text) { text_ += std::string("; ") + text + "\r\n"; }
  void Section(const char* name) {
    if (!text_.empty()) text_ += "\r\n";
    // Hung from its corner by itself: the settings file is the player's.
    text_ += std::string("[") + name + "]\r\nEnabled=1\r\nAnchor=BottomRight\r\n";
  }
  void Number(const char* key, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    Line(key, buffer);
  }
  void Colour(const char* key, uint32_t argb) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(argb));
    Line(key, buffer);
  }
  void Line(const char* key, const std::string& value) {
    text_ += std::string(key) + "=" + value + "\r\n";
  }
  // Size and the margins from the screen's bottom-right corner, in units of
  // a screen 1080 high.
  void Place(double size, double x, double y) {
    Number("Size", size);
    Number("PositionX", x);
    Number("PositionY", y);
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A section of one tinted texture: the background, the readouts, the units
// and the shift icon.
void Tinted(HudText& hud, const char* section, double size, double x, double y, uint32_t colour,
            const char* textureKey, const char* texture) {
  hud.Section(section);
  hud.Place(size, x, y);
  hud.Colour("Color", colour);
  hud.Line(textureKey, texture);
}

void Gauge(HudText& hud, const char* section, double size, double x, double y, double value,
           const char* numbers, uint32_t numbersColour, const char* needle, uint32_t needleColour,
           double needleScale) {
  hud.Section(section);
  hud.Place(size, x, y);
  hud.Number("Value", value);
  hud.Number("ArrowMinAngle", kMinAngle);
  hud.Number("ArrowMaxAngle", kMaxAngle);
  hud.Line("BackgroundTexture", "face.dds");
  hud.Colour("BackgroundColor", 0xFFFFFFFF);
  hud.Line("NumbersTexture", numbers);
  hud.Colour("NumbersColor", numbersColour);
  hud.Line("ArrowTexture", needle);
  hud.Colour("ArrowColor", needleColour);
  hud.Number("ArrowScale", needleScale);
  hud.Number("ArrowCenterOffset", 0.22);
}

void Sweep(HudText& hud, uint32_t colour) {
  hud.Line("ArrowMaskedTexture", "sweep.dds");
  hud.Colour("ArrowMaskedColor", colour);
  hud.Colour("ArrowMaskedColor1", 0x00000000);
  hud.Colour("ArrowMaskedColor2", 0xFF000000);
}

void Bar(HudText& hud, const char* section, double size, double x, double y, double value,
         const char* texture, uint32_t colour, uint32_t background, int direction) {
  hud.Section(section);
  hud.Place(size, x, y);
  hud.Line("FilledTexture", texture);
  hud.Colour("FilledColor", colour);
  hud.Line("BackgroundTexture", texture);
  hud.Colour("BackgroundColor", background);
  hud.Number("Value", value);
  hud.Number("Direction", direction);
}

// The tachometer's scale in thousands of r/min. The RPM readout has four
// cells, so the scale ends below 10,000, where a fifth digit would be due:
// every engine speed the dial can show, the readout shows in full.
constexpr int kRpmScale = 9;

// The layout, in units of a 1080-high screen measured from its bottom-right
// corner. The tachometer (360, centre 220 from the right and bottom) holds
// the gear, the RPM digits and the shift icon, with the RPM bar above it;
// the speedometer (280) left of it holds the speed and the units; the
// speedbreaker gauge sits in the notch above the two, with its bar beside
// it; nitrous (with the count in its dial) over boost on the left, the
// nitrous bar beside them.
std::string Description(const Theme& theme) {
  HudText hud;
  hud.Comment("Drawn by dashwright-art. Sizes and positions are in units of a screen");
  hud.Comment("1080 high; positions are margins from its bottom-right corner.");
  Tinted(hud, "BACKGROUND", 1000, 0, 0, 0xFFFFFFFF, "Texture", "shade.dds");

  Gauge(hud, "TACHOMETER_GAUGE", 360, 40, 40, kRpmScale, "rpm_numbers.dds", theme.numbers,
        "needle.dds", theme.needle, 0.84);
  hud.Colour("ArrowPerfectZoneColor", theme.perfect | 0xFF000000);
  Sweep(hud, theme.sweep);
  hud.Colour("ArrowMaskedMaxColor", theme.sweepNearRedline);
  hud.Number("ArrowMaskedMaxThreshold", 0.5);
  hud.Colour("ArrowMaskedPerfectZoneColor", theme.perfect);
  hud.Line("NumbersMaskedTexture", "zone.dds");
  hud.Colour("NumbersMaskedColor", theme.zone);
  hud.Colour("NumbersMaskedColor1", 0x00000000);
  hud.Colour("NumbersMaskedColor2", 0xFF000000);

  hud.Section("TACHOMETER_DIGITAL");
  hud.Place(21, 181.5, 87.5);
  hud.Colour("Color", theme.rpmDigits);
  hud.Colour("BackgroundColor", theme.rpmGhost);
  hud.Line("DigitsTexture", "digits.dds");
  hud.Number("Distance", -4.6);
  hud.Number("DigitsMode", 0);

  Bar(hud, "TACHOMETER_LINIAR", 340, 50, 410, kRpmScale, "rpm_bar.dds", theme.sweep | 0xFF000000,
      theme.barBackground, 0);
  hud.Colour("FilledPerfectZoneColor", theme.perfect | 0xFF000000);

  Gauge(hud, "SPEEDOMETER_GAUGE", 280, 412, 40, 320, "speed_numbers.dds", theme.numbers,
        "needle.dds", theme.needle, 0.84);

  Tinted(hud, "SPEEDOMETER_DIGITAL", 42, 491.2, 89, theme.speed, "DigitsTexture", "digits.dds");
  hud.Number("Distance", -9.2);
  hud.Number("DigitsMode", 2);

  Gauge(hud, "NOS_GAUGE", 130, 706, 190, 1, "nos_numbers.dds", theme.numbers, "needle.dds",
        theme.smallNeedle, 0.84);
  hud.Number("CanBeNegative", 0);
  Sweep(hud, (theme.nos & 0xFFFFFF) | 0xD8000000);

  Bar(hud, "NOS_LINIAR", 280, 845, 40, 1, "nos_bar.dds", theme.nos, theme.barBackground, 1);

  Gauge(hud, "BOOST_GAUGE", 130, 706, 40, 20, "boost_numbers.dds", theme.numbers, "needle.dds",
        theme.smallNeedle, 0.84);
  hud.Number("CanBeNegative", 0);
  Sweep(hud, (theme.boost & 0xFFFFFF) | 0xD8000000);

  Gauge(hud, "SPEEDBREAK_GAUGE", 110, 365, 325, 1, "breaker_numbers.dds", theme.numbers,
        "needle.dds", theme.smallNeedle, 0.84);
  hud.Number("CanBeNegative", 0);
  Sweep(hud, (theme.breaker & 0xFFFFFF) | 0xD8000000);

  Bar(hud, "SPEEDBREAK_LINIAR", 190, 490, 328, 1, "short_bar.dds", theme.breaker,
      theme.barBackground, 0);

  Tinted(hud, "UNITS", 22, 530, 60, theme.units, "UnitsTexture", "units.png");

  Tinted(hud, "GEAR", 105, 150, 107.5, theme.gear, "DigitsTexture", "digits.dds");

  Tinted(hud, "NOS_COUNT", 30, 751, 214, theme.nos, "DigitsTexture", "digits.dds");

  Tinted(hud, "SHIFT_ICON", 46, 197, 258, 0xFFFFFFFF, "IconTexture", "shift.png");
  hud.Number("BlinkMode", theme.blinkMode);
  return hud.Text();
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<HudFile> DrawFiles(const Theme& theme) {
  const HudFonts* fonts = LoadHudFonts();
  const std::string licence = FontLicence();
  if (!fonts || licence.empty()) return {};
  auto dxt = [](const Picture& picture) {
    return imaging::EncodeDds(picture, imaging::DdsFormat::kDxt5);
  };
  auto argb = [](const Picture& picture) {
    return imaging::EncodeDds(picture, imaging::DdsFormat::kArgb);
  };

  std::vector<std::string> rpm;
  for (int i = 0; i <= kRpmScale; ++i) rpm.push_back(std::to_string(i));
  const std::vector<std::string> speed = {"0",   "40",  "80",  "120", "160",
                                          "200", "240", "280", "320"};
  const std::vector<std::string> boost = {"0", "5", "10", "15", "20"};
  const std::vector<std::string> level = {"E", "\xC2\xBD", "F"};

  std::vector<HudFile> files;
  files.push_back({"hud.ini", Bytes(Description(theme))});
  files.push_back({"LICENSE-DejaVu.txt", Bytes(licence)});
  files.push_back({"shade.dds", dxt(Shade(128, 0.54f, 0.77f, 0.56f, 0.55f))});
  files.push_back({"face.dds", dxt(DialFace(512, theme.face, kMinAngle, kMaxAngle))});
  files.push_back({"rpm_numbers.dds", dxt(DialNumbers(512, *fonts,
                                                      {kMinAngle, kMaxAngle, rpm, 4, 0.105f,
                                                       "\xC3\x97"
                                                       "1000 r/min",
                                                       0.8f, 0.06f}))});
  files.push_back(
      {"speed_numbers.dds",
       dxt(DialNumbers(512, *fonts, {kMinAngle, kMaxAngle, speed, 4, 0.085f, "", 0, 0}))});
  files.push_back({"boost_numbers.dds", dxt(DialNumbers(256, *fonts,
                                                        {kMinAngle, kMaxAngle, boost, 5, 0.15f,
                                                         "BOOST", 0.74f, 0.13f}))});
  files.push_back({"nos_numbers.dds",
                   dxt(DialNumbers(256, *fonts,
                                   {kMinAngle, kMaxAngle, level, 4, 0.15f, "NOS", 0.74f, 0.13f}))});
  files.push_back({"breaker_numbers.dds", dxt(DialNumbers(256, *fonts,
                                                          {kMinAngle, kMaxAngle, level, 4, 0.15f,
                                                           "SLOW", 0.74f, 0.13f}))});
  files.push_back({"sweep.dds", argb(RingBand(256, kTrackInner, kTrackOuter, 0.03f))});
  files.push_back({"zone.dds", argb(RingBand(256, kZoneInner, kZoneOuter, 0))});
  files.push_back({"needle.dds", argb(Needle(256, 0.22f))});
  files.push_back({"digits.dds", dxt(DigitStrip(2048, 128, *fonts))});
  // A segment of the RPM bar per tick of the dial: a quarter of a thousand.
  files.push_back({"rpm_bar.dds", dxt(SegmentedBar(256, 0.955f, 0.995f, false, 4 * kRpmScale))});
  files.push_back({"short_bar.dds", dxt(SegmentedBar(256, 0.95f, 0.99f, false, 12))});
  files.push_back({"nos_bar.dds", dxt(SegmentedBar(256, 0.955f, 0.99f, true, 16))});
  files.push_back({"units.png", imaging::EncodePng(UnitLabels(256, 64, *fonts))});
  files.push_back({"shift.png", imaging::EncodePng(ShiftIcon(128, theme.shiftBadge))});
  return files;
}

}  // namespace

bool WriteFiles(const std::string& folder, const std::vector<HudFile>& files) {
  if (files.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  for (const HudFile& file : files)
    if (!imaging::WriteFile((std::filesystem::path(folder) / file.name).string(), file.bytes))
      return false;
  return true;
}

std::vector<HudFile> DrawHud(HudTheme theme) {
  return DrawFiles(theme == HudTheme::kDefault ? kDefaultTheme : kExampleTheme);
}

const std::vector<HudFile>& HudFiles(HudTheme theme) {
  static const std::vector<HudFile> defaultFiles = DrawHud(HudTheme::kDefault);
  if (theme == HudTheme::kDefault) return defaultFiles;
  static const std::vector<HudFile> exampleFiles = DrawHud(HudTheme::kExampleCar);
  return exampleFiles;
}

}  // namespace art

bool WriteDefaultHud(const std::string& folder) {
  return art::WriteFiles(folder, art::HudFiles(art::HudTheme::kDefault));
}

bool WriteExampleCarHud(const std::string& folder) {
  return art::WriteFiles(folder, art::HudFiles(art::HudTheme::kExampleCar));
}
