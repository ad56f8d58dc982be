// The HUD that ships with the plug-in: written the same every time, made of
// textures the game's loader takes, clean by the checker's rules, and
// drawn where its layout puts it.
#include "default_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "check_game.h"
#include "config/hud_config.h"
#include "config/load_config.h"
#include "game_folder.h"
#include "hud/hud.h"
#include "sample_hud.h"
#include "standin/control.h"
#include "support/render_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

bool IsPowerOfTwo(unsigned n) { return n != 0 && (n & (n - 1)) == 0; }

std::string Extension(const std::string& name) { return fs::path(name).extension().string(); }

std::string Findings(const std::string& folder, const std::string& car) {
  GameFolder game;
  std::string error;
  if (!OpenGameFolder(folder, game, error)) return error;
  std::string all;
  for (const Finding& finding : CheckGame(game, car)) all += FormatFinding(finding) + "\n";
  return all;
}

TEST(DefaultHud, EveryDrawingGivesTheSameBytes) {
  for (art::HudTheme theme : {art::HudTheme::kDefault, art::HudTheme::kExampleCar}) {
    const std::vector<art::HudFile>& first = art::HudFiles(theme);
    const std::vector<art::HudFile> second = art::DrawHud(theme);
    ASSERT_FALSE(first.empty()) << "the fonts cannot be read";
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(first[i].name, second[i].name);
      EXPECT_TRUE(first[i].bytes == second[i].bytes) << first[i].name;
    }
  }
}

TEST(DefaultHud, TexturesArePowersOfTwoInTheFormatsTheLoaderTakes) {
  standin::ResetProcess();
  TempFolder folder;
  ASSERT_TRUE(WriteDefaultHud(folder.path() + "/hud"));
  standin::SetGameFolder(folder.path());
  int textures = 0;
  for (const art::HudFile& file : art::HudFiles(art::HudTheme::kDefault)) {
    const std::string extension = Extension(file.name);
    if (extension != ".dds" && extension != ".png") continue;
    SCOPED_TRACE(file.name);
    ++textures;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(("hud\\" + file.name).c_str(), &info), D3D_OK);
    EXPECT_TRUE(IsPowerOfTwo(info.Width)) << info.Width;
    EXPECT_TRUE(IsPowerOfTwo(info.Height)) << info.Height;
    if (extension == ".dds") {
      EXPECT_TRUE(info.Format == D3DFMT_DXT5 || info.Format == D3DFMT_A8R8G8B8) << info.Format;
    }
  }
  EXPECT_GE(textures, 10);
  EXPECT_TRUE(fs::exists(folder.path() + "/hud/LICENSE-DejaVu.txt"));
}

TEST(DefaultHud, TheCheckerFindsNothingInTheDefaultOrTheExampleCarHud) {
  standin::ResetProcess();
  TempFolder folder;
  ASSERT_TRUE(WriteSampleGame(folder.path()));
  EXPECT_EQ(Findings(folder.path(), ""), "");

  ASSERT_TRUE(WriteExampleCarHud(folder.path() + "/CARS/Example/Dashwright"));
  folder.Write("scripts/Dashwright.ini",
               "[GENERAL]\r\nHUDpath=Dashwright\\\r\nIniName=hud.ini\r\nCustomCarHUDs=1\r\n");
  EXPECT_EQ(Findings(folder.path(), "Example"), "");
}

// The tachometer stands 220 units from the right and the bottom edge, 180
// units in radius; on a 960 × 540 screen every unit is half a pixel.
class DefaultHudPicture : public RenderFixture {
 protected:
  static constexpr float kCentreX = 960 - 110, kCentreY = 540 - 110, kRadius = 90;

  // The pixel at `radius` (a fraction of the tachometer's) in the direction
  // of the tachometer's `value` (thousands of RPM), by the scale and the
  // angles of its section.
  uint32_t OnDial(float value, float radius) const {
    const HUD_GaugeConfig& tach = hudConfig.tachometerGauge;
    const double degrees =
        tach.ArrowMinAngle + (tach.ArrowMaxAngle - tach.ArrowMinAngle) * value / tach.Value;
    const double angle = degrees * 3.14159265358979 / 180;
    return Pixel(static_cast<int>(kCentreX - std::cos(angle) * radius * kRadius),
                 static_cast<int>(kCentreY - std::sin(angle) * radius * kRadius));
  }
};

unsigned Red(uint32_t p) { return p >> 16 & 0xFF; }
unsigned Green(uint32_t p) { return p >> 8 & 0xFF; }
unsigned Blue(uint32_t p) { return p & 0xFF; }

TEST_F(DefaultHudPicture, TheTachometerShowsSweepZoneNeedleAndGearWhereItsLayoutPutsThem) {
  ASSERT_TRUE(WriteSampleGame(folder));
  game.rpm = 3000;
  game.redline = 7500;
  game.gear = 3;
  LoadConfig();
  UseDevice(960, 540, 0xFF000000);
  auto hud = std::make_unique<HUD>(device);
  ASSERT_TRUE(standin::MessageBoxes().empty());
  {
    const Scene scene(device);
    hud->Draw();
  }
  if (const char* dir = std::getenv("DW_PICTURES")) {
    EXPECT_TRUE(standin::SavePng(device, std::string(dir) + "/default_hud.png"));
  }

  // The sweep runs in its track from 0 to the engine speed, cyan, and not
  // beyond it.
  const uint32_t swept = OnDial(1.5f, 0.905f), ahead = OnDial(5, 0.905f);
  EXPECT_GT(Blue(swept), 0xC0u) << std::hex << swept;
  EXPECT_LT(Red(swept), 0x80u) << std::hex << swept;
  EXPECT_LT(Blue(ahead), 0x80u) << std::hex << ahead;
  // The red zone from the redline to the end of the scale, between the ticks.
  const uint32_t zone = OnDial(8.125f, 0.846f), beforeZone = OnDial(6.125f, 0.846f);
  EXPECT_GT(Red(zone), 0xA0u) << std::hex << zone;
  EXPECT_LT(Green(zone), Red(zone) / 2) << std::hex << zone;
  EXPECT_LT(Red(beforeZone), 0x60u) << std::hex << beforeZone;
  // The needle points at 3, orange-red; the same spot across the dial is
  // the dark face.
  const uint32_t needle = OnDial(3, 0.4f), across = OnDial(7, 0.4f);
  EXPECT_GT(Red(needle), 0xC0u) << std::hex << needle;
  EXPECT_LT(Blue(needle), 0x80u) << std::hex << needle;
  EXPECT_LT(Red(across), 0x40u) << std::hex << across;
  // The gear, white, in its cell below the hub: 140 × 105 units whose
  // bottom-right corner is 150 units from the right and 107.5 from the bottom.
  int white = 0;
  for (int y = 434; y < 486; ++y)
    for (int x = 815; x < 885; ++x)
      white += Red(Pixel(x, y)) > 0xE0 && Green(Pixel(x, y)) > 0xE0 && Blue(Pixel(x, y)) > 0xE0;
  EXPECT_GT(white, 150);
}

}  // namespace
