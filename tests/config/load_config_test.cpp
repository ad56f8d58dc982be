#include "config/load_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "standin/control.h"
#include "support/comma_locale.h"
#include "support/temp_folder.h"

namespace {

const std::string kGame = std::string(DW_TEST_FIXTURES) + "/config/game";
constexpr char kExe[] = "C:\\Games\\Racer\\Racer.exe";

float Marker() { return 1.0f; }
bool Yes() { return true; }

class LoadConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    standin::SetGameFolder(kGame, kExe);
    hudConfig = HUD_Config();
    hudFolder.clear();
    lastCarName.clear();
    currentCarHasHud = false;
  }
  void TearDown() override { SetUp(); }

  // A game folder of its own with the given settings file and a default HUD
  // where those settings usually point.
  void UseSettings(const std::string& settings) {
    if (!temp) temp = std::make_unique<TempFolder>();
    temp->Write("scripts/Dashwright.ini", settings);
    temp->Write("scripts/Gauges/hud.ini", "[GEAR]\nEnabled=1\n");
    temp->Write("CARS/XYZ/Dashwright/hud.ini", "[UNITS]\nEnabled=1\n");
    standin::SetGameFolder(temp->path(), kExe);
  }

  std::unique_ptr<TempFolder> temp;
};

TEST_F(LoadConfigTest, DefaultHudAndSettings) {
  LoadConfig();
  EXPECT_EQ(hudConfig.Scale, 1.25f);
  EXPECT_EQ(hudConfig.Offset.x, -10.0f);
  EXPECT_EQ(hudConfig.Offset.y, 5.5f);
  EXPECT_EQ(hudConfig.HotReloadKey, 0x74);
  EXPECT_TRUE(hudConfig.ShowDebugInfo);
  EXPECT_EQ(hudConfig.CustomCarHUDs, 1);
  EXPECT_EQ(hudConfig.ShakeAmount, 0.5f);  // from HAZEL, not GENERAL
  EXPECT_EQ(hudFolder, "scripts\\Gauges\\");
  EXPECT_EQ(hudConfig.background.Texture, "scripts\\Gauges\\default-bg.png");
  EXPECT_EQ(hudConfig.tachometerGauge.Value, 10.0f);
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

TEST_F(LoadConfigTest, CarsOwnHud) {
  lastCarName = "XYZ";
  currentCarHasHud = CarHasOwnHud(lastCarName);
  ASSERT_TRUE(currentCarHasHud);
  LoadConfig();
  EXPECT_EQ(hudFolder, "CARS\\XYZ\\Dashwright\\");
  EXPECT_EQ(hudConfig.background.Texture, "CARS\\XYZ\\Dashwright\\xyz-bg.png");
  EXPECT_EQ(hudConfig.background.Size, 380.0f);
  EXPECT_FALSE(hudConfig.tachometerGauge.Enabled);
  EXPECT_EQ(hudConfig.Scale, 1.25f);
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

TEST_F(LoadConfigTest, PerCarModeDecidesWhetherTheCarsHudIsUsed) {
  struct Case {
    int mode;
    bool carsOwn;
  };
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, true}, Case{-1, true}}) {
    UseSettings("[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nCustomCarHUDs=" +
                std::to_string(c.mode) + "\n");
    lastCarName = "XYZ";
    currentCarHasHud = true;
    LoadConfig();
    EXPECT_EQ(hudConfig.units.Enabled, c.carsOwn) << c.mode;
    EXPECT_EQ(hudConfig.gear.Enabled, !c.carsOwn) << c.mode;
  }
}

TEST_F(LoadConfigTest, StartUpAlwaysTakesTheDefaultHud) {
  UseSettings("[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nCustomCarHUDs=1\n");
  lastCarName = "XYZ";
  LoadConfig();
  EXPECT_TRUE(hudConfig.gear.Enabled);
  EXPECT_EQ(hudFolder, "scripts\\Gauges\\");
}

TEST_F(LoadConfigTest, CarHudRemovedAfterTheTestIsSilentlyEmpty) {
  lastCarName = "Gone";
  currentCarHasHud = true;
  LoadConfig();
  EXPECT_EQ(hudFolder, "CARS\\Gone\\Dashwright\\");
  EXPECT_FALSE(hudConfig.background.Enabled);
  EXPECT_FALSE(hudConfig.tachometerGauge.Enabled);
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

TEST_F(LoadConfigTest, OnlyThePathSettingsGiveDefaultsForTheRest) {
  UseSettings("[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n");
  LoadConfig();
  EXPECT_EQ(hudConfig.Scale, 1.0f);
  EXPECT_EQ(hudConfig.Offset.x, 0.0f);
  EXPECT_EQ(hudConfig.Offset.y, 0.0f);
  EXPECT_EQ(hudConfig.HotReloadKey, 0);
  EXPECT_FALSE(hudConfig.ShowDebugInfo);
  EXPECT_EQ(hudConfig.CustomCarHUDs, 0);
  EXPECT_EQ(hudConfig.ShakeAmount, 0.0f);
  EXPECT_EQ(hudFolder, "scripts\\Gauges\\");
  EXPECT_TRUE(hudConfig.gear.Enabled);
  EXPECT_TRUE(standin::MessageBoxes().empty());
}

TEST_F(LoadConfigTest, QuotedHudPathLosesItsQuotes) {
  UseSettings("[GENERAL]\nHUDpath=\"Gauges\\\"\nIniName='hud.ini'\n");
  LoadConfig();
  EXPECT_EQ(hudFolder, "scripts\\Gauges\\");
  EXPECT_TRUE(hudConfig.gear.Enabled);
}

TEST_F(LoadConfigTest, ShowDebugInfoIsOnWhenNotZero) {
  struct Case {
    const char* value;
    bool on;
  };
  for (Case c : {Case{"5", true}, Case{"-1", true}, Case{"0", false}, Case{"abc", false}}) {
    UseSettings(std::string("[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\nShowDebugInfo=") +
                c.value + "\n");
    LoadConfig();
    EXPECT_EQ(hudConfig.ShowDebugInfo, c.on) << c.value;
  }
}

TEST_F(LoadConfigTest, MissingDefaultHudIsReportedAndLeavesEverythingDisabled) {
  struct Case {
    const char* settings;  // nullptr: no settings file at all
    const char* description;
  };
  const Case cases[] = {
      {"[GENERAL]\nHUDpath=Gauges\nIniName=hud.ini\n", "scripts\\Gaugeshud.ini"},
      {"[GENERAL]\nHUDpath=Nowhere\\\nIniName=hud.ini\n", "scripts\\Nowhere\\hud.ini"},
      {nullptr, "scripts\\"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    if (c.settings) folder.Write("scripts/Dashwright.ini", c.settings);
    folder.Write("scripts/Gauges/hud.ini", "[GEAR]\nEnabled=1\n");
    standin::ResetProcess();
    standin::SetGameFolder(folder.path(), kExe);
    LoadConfig();
    ASSERT_EQ(standin::MessageBoxes().size(), 1u) << c.description;
    const standin::MessageBoxCall& box = standin::MessageBoxes()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, std::string("HUD config not found: \n") + c.description);
    EXPECT_EQ(box.caption, "Dashwright");
    EXPECT_EQ(box.style, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_FALSE(hudConfig.gear.Enabled) << c.description;
    EXPECT_EQ(hudConfig.Scale, 1.0f);
  }
}

TEST_F(LoadConfigTest, EveryLoadStartsFromZero) {
  LoadConfig();
  hudConfig.tachometerGauge.valueSource = Marker;
  hudConfig.tachometerGauge.perfectZoneSource = Yes;
  hudConfig.gear.visibleSource = Yes;
  ASSERT_TRUE(hudConfig.tachometerGauge.Enabled);

  UseSettings("[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n");
  LoadConfig();
  EXPECT_EQ(hudConfig.Scale, 1.0f);
  EXPECT_EQ(hudConfig.HotReloadKey, 0);
  EXPECT_FALSE(hudConfig.tachometerGauge.Enabled);
  EXPECT_FALSE(hudConfig.background.Enabled);
  EXPECT_TRUE(hudConfig.background.Texture.empty());
  EXPECT_EQ(hudConfig.tachometerGauge.valueSource, nullptr);
  EXPECT_EQ(hudConfig.tachometerGauge.perfectZoneSource, nullptr);
  EXPECT_EQ(hudConfig.gear.visibleSource, nullptr);
}

TEST_F(LoadConfigTest, SettingsReadTheSameUnderACommaLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a comma decimal separator can be made here";
  LoadConfig();
  EXPECT_EQ(hudConfig.Scale, 1.25f);
  EXPECT_EQ(hudConfig.Offset.y, 5.5f);
  EXPECT_EQ(hudConfig.ShakeAmount, 0.5f);
  EXPECT_EQ(hudConfig.tachometerGauge.ArrowCenterOffset, 0.22f);
}

TEST_F(LoadConfigTest, CarHudFiles) {
  EXPECT_EQ(GetCarHudFile("XYZ"), "CARS\\XYZ\\Dashwright\\hud.ini");
  EXPECT_TRUE(CarHasOwnHud("XYZ"));
  EXPECT_FALSE(CarHasOwnHud("Nope"));
  EXPECT_FALSE(CarHasOwnHud(""));
}

// The car name comes from the game's memory. Names that would leave the
// CARS folder, or name it or something else, are cars without a HUD of
// their own, whatever lies on the disk.
TEST_F(LoadConfigTest, UnsafeCarNamesHaveNoHudOfTheirOwn) {
  // Without the rule these two would find the fixture's files.
  ASSERT_TRUE(FileExists("CARS\\..\\Elsewhere\\Dashwright\\hud.ini"));
  ASSERT_TRUE(FileExists("CARS\\.\\Dashwright\\hud.ini"));
  const std::string names[] = {
      "..\\Elsewhere",
      "../Elsewhere",
      "XYZ\\..\\..\\Elsewhere",
      ".",
      "..",
      "...",
      "C:",
      "XYZ:stream",
      "XY\nZ",
      "XYZ\t",
      "XYZ\x7F",
      std::string("XYZ\0", 4),
  };
  for (const std::string& name : names) {
    EXPECT_FALSE(CarHasOwnHud(name)) << name;
    EXPECT_EQ(GetCarHudFile(name), "") << name;
  }
  EXPECT_TRUE(IsSafeCarName("Ford GT 2.0"));
  EXPECT_TRUE(IsSafeCarName("..XYZ"));
}

TEST_F(LoadConfigTest, UnsafeCarNameNeverBecomesThePath) {
  lastCarName = "..\\Elsewhere";
  currentCarHasHud = true;
  LoadConfig();
  EXPECT_EQ(hudFolder, "scripts\\Gauges\\");
  EXPECT_EQ(hudConfig.background.Texture, "scripts\\Gauges\\default-bg.png");
}

TEST_F(LoadConfigTest, FileExistsOnlyForNamesInTheGamesFolder) {
  EXPECT_TRUE(FileExists("scripts\\Dashwright.ini"));
  EXPECT_TRUE(FileExists("SCRIPTS\\dashwright.INI"));
  EXPECT_FALSE(FileExists("C:\\Games\\Racer\\scripts\\Dashwright.ini"));
  EXPECT_FALSE(FileExists("scripts\\Missing.ini"));
  EXPECT_FALSE(FileExists("scripts"));
}

TEST_F(LoadConfigTest, HudIsSuppressedOnlyInModeTwoWithoutACarHud) {
  struct Case {
    int mode;
    bool carHasHud;
    bool suppressed;
  };
  for (Case c : {Case{2, false, true}, Case{2, true, false}, Case{1, false, false},
                 Case{0, false, false}, Case{3, false, false}}) {
    hudConfig.CustomCarHUDs = c.mode;
    currentCarHasHud = c.carHasHud;
    EXPECT_EQ(IsHudSuppressed(), c.suppressed) << c.mode << " " << c.carHasHud;
  }
}

// The settings' anchor is read before the HUD, whose sections take it
// unless they name their own; an unknown one is the bottom-right corner.
TEST_F(LoadConfigTest, TheSettingsAnchorHangsSectionsWithoutTheirOwn) {
  struct Case {
    const char* setting;
    Anchor expected;
  } cases[] = {{"", Anchor::BottomRight},
               {"Anchor=TopLeft\n", Anchor::TopLeft},
               {"Anchor=Bottom\n", Anchor::Bottom},
               {"Anchor=Upper\n", Anchor::BottomRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    UseSettings(std::string("[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n") + c.setting);
    temp->Write("scripts/Gauges/hud.ini", "[GEAR]\nEnabled=1\n[UNITS]\nEnabled=1\nAnchor=Left\n");
    LoadConfig();
    EXPECT_EQ(hudConfig.Anchor, c.expected);
    EXPECT_EQ(hudConfig.gear.Anchor, c.expected);
    EXPECT_EQ(hudConfig.units.Anchor, Anchor::Left);
  }
}

}  // namespace
