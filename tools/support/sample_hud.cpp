#include "sample_hud.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "sample_art.h"

namespace {

// The debug overlay is on so that the sample shows the raw numbers beside
// the HUD that draws them.
constexpr char kSettings[] =
    "[GENERAL]\r\n"
    "HUDpath=Dashwright\\\r\n"
    "IniName=hud.ini\r\n"
    "Scale=1.0\r\n"
    "ShowDebugInfo=1\r\n"
    "CustomCarHUDs=0\r\n";

// Sizes and margins in units of a 1080-unit-high screen, measured from the
// bottom-right corner. The tachometer (centre 240, 240) holds the gear, the
// RPM digits and the shift icon, with its bar above it; the speedometer
// (centre 630, 210) holds the speed digits and the units label, with the
// speedbreaker gauge above it; boost and nitrous gauges stand on the left
// between the nitrous bar and the speedbreaker bar. Every dial turns from
// -45 (down left) to 225 degrees (down right).
constexpr char kHud[] = R"([BACKGROUND]
Enabled=1
Size=1060
PositionX=20
PositionY=20
Color=0xFFFFFFFF
Texture=panel.png

[TACHOMETER_GAUGE]
Enabled=1
Size=400
PositionX=40
PositionY=40
Value=9
ArrowMinAngle=-45
ArrowMaxAngle=225
ArrowScale=0.85
ArrowTexture=needle.png
ArrowColor=0xFFFF6A1A
ArrowPerfectZoneColor=0xFF40FF60
ArrowMaskedTexture=sweep.png
ArrowMaskedColor=0xC040C8FF
ArrowMaskedMaxColor=0xE0FF9020
ArrowMaskedMaxThreshold=0.5
ArrowMaskedPerfectZoneColor=0xC040FF60
ArrowMaskedColor1=0x00000000
ArrowMaskedColor2=0xFF000000
BackgroundTexture=face.png
BackgroundColor=0xFFFFFFFF
NumbersTexture=rpm_numbers.png
NumbersColor=0xFFE8EEF4
NumbersMaskedTexture=zone.png
NumbersMaskedColor=0xE0FF3030
NumbersMaskedColor1=0x00000000
NumbersMaskedColor2=0xFF000000

[TACHOMETER_DIGITAL]
Enabled=1
Size=30
PositionX=200
PositionY=95
Color=0xFFE0E8F0
BackgroundColor=0x28FFFFFF
DigitsTexture=digits.png
Distance=-10
DigitsMode=0

[TACHOMETER_LINIAR]
Enabled=1
Size=400
PositionX=40
PositionY=430
FilledTexture=hbar.png
FilledColor=0xFF40C8FF
FilledPerfectZoneColor=0xFF40FF60
BackgroundTexture=hbar.png
BackgroundColor=0x50FFFFFF
Value=9
Direction=0

[SPEEDOMETER_GAUGE]
Enabled=1
Size=340
PositionX=460
PositionY=40
Value=280
ArrowMinAngle=-45
ArrowMaxAngle=225
ArrowScale=0.85
ArrowTexture=needle.png
ArrowColor=0xFFFF6A1A
BackgroundTexture=face.png
BackgroundColor=0xFFFFFFFF
NumbersTexture=speed_numbers.png
NumbersColor=0xFFE8EEF4

[SPEEDOMETER_DIGITAL]
Enabled=1
Size=48
PositionX=582
PositionY=80
Color=0xFFFFFFFF
DigitsTexture=digits.png
Distance=-16
DigitsMode=2

[NOS_GAUGE]
Enabled=1
Size=170
PositionX=820
PositionY=60
Value=1
ArrowMinAngle=-45
ArrowMaxAngle=225
ArrowScale=0.85
ArrowTexture=needle.png
ArrowColor=0xFFFFFFFF
ArrowMaskedTexture=sweep.png
ArrowMaskedColor=0xC0B060FF
ArrowMaskedColor1=0x00000000
ArrowMaskedColor2=0xFF000000
BackgroundTexture=face.png
BackgroundColor=0xFFFFFFFF
NumbersTexture=percent_numbers.png
NumbersColor=0xFFE8EEF4

[NOS_LINIAR]
Enabled=1
Size=400
PositionX=990
PositionY=50
FilledTexture=vbar.png
FilledColor=0xFFB060FF
BackgroundTexture=vbar.png
BackgroundColor=0x50FFFFFF
Value=1
Direction=1

[BOOST_GAUGE]
Enabled=1
Size=170
PositionX=820
PositionY=290
Value=20
ArrowMinAngle=-45
ArrowMaxAngle=225
ArrowScale=0.85
ArrowTexture=needle.png
ArrowColor=0xFFFFFFFF
ArrowMaskedTexture=sweep.png
ArrowMaskedColor=0xC0FFD040
ArrowMaskedColor1=0x00000000
ArrowMaskedColor2=0xFF000000
BackgroundTexture=face.png
BackgroundColor=0xFFFFFFFF
NumbersTexture=boost_numbers.png
NumbersColor=0xFFE8EEF4

[SPEEDBREAK_GAUGE]
Enabled=1
Size=130
PositionX=565
PositionY=395
Value=1
ArrowMinAngle=-45
ArrowMaxAngle=225
ArrowScale=0.85
ArrowTexture=needle.png
ArrowColor=0xFFFFFFFF
ArrowMaskedTexture=sweep.png
ArrowMaskedColor=0xC040FFD0
ArrowMaskedColor1=0x00000000
ArrowMaskedColor2=0xFF000000
BackgroundTexture=face.png
BackgroundColor=0xFFFFFFFF
NumbersTexture=percent_numbers.png
NumbersColor=0xFFE8EEF4

[SPEEDBREAK_LINIAR]
Enabled=1
Size=170
PositionX=820
PositionY=470
FilledTexture=thin_hbar.png
FilledColor=0xFF40FFD0
BackgroundTexture=thin_hbar.png
BackgroundColor=0x50FFFFFF
Value=1
Direction=2

[UNITS]
Enabled=1
Size=22
PositionX=608
PositionY=55
Color=0xFFFFD24A
UnitsTexture=units.png

[GEAR]
Enabled=1
Size=70
PositionX=217
PositionY=135
Color=0xFFFFD24A
DigitsTexture=digits.png

[NOS_COUNT]
Enabled=1
Size=34
PositionX=894
PositionY=75
Color=0xFFD0A0FF
DigitsTexture=digits.png

[SHIFT_ICON]
Enabled=1
Size=56
PositionX=212
PositionY=290
Color=0xFFFFFFFF
IconTexture=shift.png
BlinkMode=0
)";

bool WriteText(const std::filesystem::path& path, const char* text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  return static_cast<bool>(file.flush());
}

}  // namespace

bool WriteSampleGame(const std::string& hostFolder) {
  namespace art = sampleart;
  const std::filesystem::path scripts = std::filesystem::path(hostFolder) / "scripts";
  const std::filesystem::path hud = scripts / "Dashwright";
  std::error_code error;
  std::filesystem::create_directories(hud, error);
  if (error) return false;
  const struct {
    const char* name;
    art::Art picture;
  } textures[] = {
      {"panel.png", art::Panel(256, 0.48f)},
      {"face.png", art::GaugeFace(512)},
      {"rpm_numbers.png",
       art::GaugeNumbers(512, -45, 225, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})},
      {"speed_numbers.png",
       art::GaugeNumbers(512, -45, 225, {"0", "40", "80", "120", "160", "200", "240", "280"})},
      {"boost_numbers.png", art::GaugeNumbers(256, -45, 225, {"0", "5", "10", "15", "20"})},
      {"percent_numbers.png", art::GaugeNumbers(256, -45, 225, {"0", "25", "50", "75", "100"})},
      {"needle.png", art::Needle(256, 0.78f)},
      {"sweep.png", art::Ring(256, 0.47f, 0.55f)},
      {"zone.png", art::Ring(256, 0.93f, 0.98f)},
      {"digits.png", art::DigitStrip(32, 48)},
      {"hbar.png", art::Band(256, 0.85f, 0.93f, false)},
      {"thin_hbar.png", art::Band(256, 0.88f, 0.95f, false)},
      {"vbar.png", art::Band(256, 0.86f, 0.92f, true)},
      {"units.png", art::UnitLabels()},
      {"shift.png", art::ShiftArrow(64)},
  };
  if (!WriteText(scripts / "Dashwright.ini", kSettings) || !WriteText(hud / "hud.ini", kHud))
    return false;
  for (const auto& texture : textures) {
    if (!art::WritePng((hud / texture.name).string(), texture.picture)) return false;
  }
  return true;
}
