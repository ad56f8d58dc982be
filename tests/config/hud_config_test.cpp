/*
 * Each test writes INI text to hud.ini in a temporary folder, lets HUD_Config::Read take it in
 * through an IniReader, and compares the record fields with the expected values. The fixture has
 * to set the game folder before a reader is built, because hud.ini is a relative name. It also
 * sets hudFolder, the prefix that the expected texture paths carry. Together the tests fix which
 * keys the Enabled switch guards, what a missing key gives, how numbers become switches and
 * colours, and how a section's anchor relates to the one held by HUD_Config itself.
 */
#include "config/hud_config.h"

#include <gtest/gtest.h>

#include <string>

#include "standin/control.h"
#include "support/temp_folder.h"

namespace {

// hudFolder is not a member of the fixture, so its value outlives a single test. That is why it is
// set before each test and cleared after it, while the temporary folder comes and goes with the
// fixture object.
class HudConfigTest : public testing::Test {
 protected:
  // Both settings must be in place before Read is called: the first decides where the relative
  // name hud.ini is found, the second what goes in front of texture names.
  void SetUp() override {
    standin::SetGameFolder(folder.path());
    hudFolder = "scripts\\Gauges\\";
  }
  void TearDown() override { hudFolder.clear(); }

  // Writes hud.ini anew and reads it into a fresh HUD_Config, so nothing carries over between the
  // rounds of a loop. Tests that must set a field before the sections are read, such as Scale or
  // Anchor, build their own HUD_Config instead.
  HUD_Config Read(const std::string& text) {
    folder.Write("hud.ini", text);
    HUD_Config config;
    config.Read(IniReader("hud.ini"));
    return config;
  }

  TempFolder folder;
};

TEST_F(HudConfigTest, EnabledIsASwitchAndGuardsTheOtherKeys) {
  struct Case {
    const char* value;
    bool enabled;
  };
  // Enabled is read as an integer and any value but zero switches the record on, so 2, -1 and 0x10
  // (16) all count. A text that does not convert, such as yes or an empty value, leaves it off.
  const Case cases[] = {{"1", true},    {"2", true},  {"-1", true}, {"0x10", true},
                        {"yes", false}, {"0", false}, {"", false},  {"0x0", false}};
  for (const Case& c : cases) {
    // The other keys are present in every round, so the zeros expected for a disabled record come
    // from the switch and not from missing keys.
    HUD_Config config = Read(std::string("[GEAR]\nEnabled=") + c.value +
                             "\nSize=64\nPositionX=5\nColor=0xFF0000FF\nDigitsTexture=d.png\n");
    EXPECT_EQ(config.gear.Enabled, c.enabled) << c.value;
    EXPECT_EQ(config.gear.Size, c.enabled ? 64.0f : 0.0f) << c.value;
    EXPECT_EQ(config.gear.Position.x, c.enabled ? 5.0f : 0.0f) << c.value;
    EXPECT_EQ(config.gear.Color, c.enabled ? 0xFF0000FFu : 0u) << c.value;
    // A disabled record holds an empty path, not the bare folder name.
    EXPECT_EQ(config.gear.DigitsTexture, c.enabled ? "scripts\\Gauges\\d.png" : "") << c.value;
  }
}

TEST_F(HudConfigTest, GaugeWithOnlyEnabledTakesTheTableDefaults) {
  // Enabled=1 gets the gauge past the switch, so every other value checked here is what a missing
  // key gives.
  HUD_GaugeConfig gauge = Read("[BOOST_GAUGE]\nEnabled=1\n").boostGauge;
  EXPECT_TRUE(gauge.Enabled);
  EXPECT_EQ(gauge.Size, 0.0f);
  EXPECT_EQ(gauge.Value, 0.0f);
  // The two switches differ when their keys are missing: CanBeNegative is on, HideOnMaxValue is
  // off.
  EXPECT_TRUE(gauge.CanBeNegative);
  EXPECT_FALSE(gauge.HideOnMaxValue);
  EXPECT_EQ(gauge.ArrowScale, 1.0f);
  // An exact comparison works although 0.22 has no exact binary form: the default passes through
  // text with six decimals, and 0.220000 converts back to the same float.
  EXPECT_EQ(gauge.ArrowCenterOffset, 0.22f);
  EXPECT_EQ(gauge.ArrowMaskedSize, 128.0f);
  EXPECT_EQ(gauge.NumbersMaskedSize, 128.0f);
  // The default is -1 and not 0, so a missing threshold can be told from one set to 0.
  EXPECT_EQ(gauge.NumbersMaxThreshold, -1.0f);
  for (D3DCOLOR colour :
       {gauge.Color, gauge.ArrowColor, gauge.ArrowMaskedColor, gauge.ArrowMaskedMaxColor,
        gauge.ArrowMaskedColor1, gauge.ArrowMaskedColor2, gauge.ArrowPerfectZoneColor,
        gauge.ArrowMaskedPerfectZoneColor, gauge.BackgroundColor, gauge.NumbersColor,
        gauge.NumbersMaxColor, gauge.NumbersMaskedColor, gauge.NumbersMaskedColor1,
        gauge.NumbersMaskedColor2})
    EXPECT_EQ(colour, 0u);
  EXPECT_TRUE(gauge.ArrowTexture.empty());
  // Reading the file leaves this pointer null; no key in the text supplies it.
  EXPECT_EQ(gauge.valueSource, nullptr);
}

TEST_F(HudConfigTest, DisabledGaugeKeepsEveryFieldZero) {
  // Value, ArrowScale and CanBeNegative are given non-zero values, so a read that went on past
  // Enabled=0 would show in the checks below.
  HUD_GaugeConfig gauge =
      Read("[NOS_GAUGE]\nEnabled=0\nValue=10\nArrowScale=2\nCanBeNegative=1\n").nosGauge;
  EXPECT_FALSE(gauge.CanBeNegative);
  EXPECT_EQ(gauge.Value, 0.0f);
  EXPECT_EQ(gauge.ArrowScale, 0.0f);
  // This key is not in the text, and an enabled gauge would get 0.22 for it. Zero shows that a
  // disabled gauge skips the defaults as well as the keys.
  EXPECT_EQ(gauge.ArrowCenterOffset, 0.0f);
}

TEST_F(HudConfigTest, SwitchEncodings) {
  struct Case {
    const char* value;
    bool hideOnMax;
    bool canBeNegative;
  };
  // HideOnMaxValue is on for exactly 1, while CanBeNegative is off for exactly 0, so 2 and -1 give
  // false for the first and true for the second. The text abc does not convert and leaves each
  // switch at its own default, false and true.
  const Case cases[] = {{"1", true, true},   {"2", false, true},  {"-1", false, true},
                        {"0x1", true, true}, {"0", false, false}, {"abc", false, true}};
  for (const Case& c : cases) {
    // The same text goes to both keys of one gauge, so each round shows the two rules side by
    // side.
    HUD_GaugeConfig gauge = Read(std::string("[SPEEDOMETER_GAUGE]\nEnabled=1\nHideOnMaxValue=") +
                                 c.value + "\nCanBeNegative=" + c.value + "\n")
                                .speedometerGauge;
    EXPECT_EQ(gauge.HideOnMaxValue, c.hideOnMax) << c.value;
    EXPECT_EQ(gauge.CanBeNegative, c.canBeNegative) << c.value;
  }
}

TEST_F(HudConfigTest, BackgroundAndShiftIconReadTheirKeysEvenWhenDisabled) {
  // BACKGROUND has no Enabled key at all and SHIFT_ICON is switched off, yet their texture and
  // mode keys are expected to arrive. UNITS is the contrast: its keys stay behind the switch.
  HUD_Config config = Read(
      "[BACKGROUND]\nTexture=bg.png\nTextureBlendMode=1\nSize=9\n"
      "[SHIFT_ICON]\nEnabled=0\nBlinkMode=2\nIconTexture=icon.png\n"
      "[UNITS]\nUnitsTexture=units.png\nUnitsTextureBlendMode=1\n");
  EXPECT_FALSE(config.background.Enabled);
  EXPECT_EQ(config.background.Texture, "scripts\\Gauges\\bg.png");
  EXPECT_TRUE(config.background.TextureBlendMode);
  // Size=9 is in the text, but the keys common to all elements remain guarded by Enabled even in
  // the background record.
  EXPECT_EQ(config.background.Size, 0.0f);
  // BlinkMode keeps its number: 2 stays 2 and is not reduced to on or off.
  EXPECT_EQ(config.shiftIcon.BlinkMode, 2);
  EXPECT_EQ(config.shiftIcon.IconTexture, "scripts\\Gauges\\icon.png");
  EXPECT_TRUE(config.units.UnitsTexture.empty());
  EXPECT_FALSE(config.units.UnitsTextureBlendMode);
}

TEST_F(HudConfigTest, MissingSectionIsAnAllZeroRecord) {
  // The file has a section, just not this one, so a missing section must give the same zeros as a
  // disabled one.
  HUD_ShiftIconConfig icon = Read("[GEAR]\nEnabled=1\n").shiftIcon;
  EXPECT_FALSE(icon.Enabled);
  EXPECT_EQ(icon.Size, 0.0f);
  EXPECT_EQ(icon.Position.x, 0.0f);
  EXPECT_EQ(icon.Position.y, 0.0f);
  EXPECT_EQ(icon.Color, 0u);
  EXPECT_TRUE(icon.IconTexture.empty());
  EXPECT_EQ(icon.BlinkMode, 0);
  EXPECT_FALSE(icon.IconTextureBlendMode);
}

TEST_F(HudConfigTest, TexturePaths) {
  struct Case {
    const char* line;
    const char* expected;
  };
  // An empty or missing Texture gives an empty path, without the folder. Otherwise the value is
  // appended to hudFolder as it stands, after the reader has removed the quotes, so blanks and
  // subfolders survive.
  const Case cases[] = {
      {"Texture=", ""},
      {"", ""},
      {"Texture=bg.png", "scripts\\Gauges\\bg.png"},
      {"Texture=\"my bg.png\"", "scripts\\Gauges\\my bg.png"},
      {"Texture=sub\\bg.png", "scripts\\Gauges\\sub\\bg.png"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(std::string("[BACKGROUND]\nEnabled=1\n") + c.line + "\n").background.Texture,
              c.expected)
        << c.line;
  // The prefix is taken when the file is read, so a change made here affects the next Read. The
  // section needs no Enabled key because the background's texture is read without it.
  hudFolder = "CARS\\XYZ\\Dashwright\\";
  EXPECT_EQ(Read("[BACKGROUND]\nTexture=bg.png\n").background.Texture,
            "CARS\\XYZ\\Dashwright\\bg.png");
}

TEST_F(HudConfigTest, PositionAndColourEncodings) {
  // Colours may be written as a negative, hexadecimal or decimal number. They are read as 64-bit
  // integers and keep the low 32 bits: -1 becomes 0xFFFFFFFF, and 4278190080, too large for a
  // signed 32-bit integer, becomes 0xFF000000.
  HUD_Config config = Read(
      "[UNITS]\nEnabled=1\nPositionX=12.5\nColor=-1\n"
      "[GEAR]\nEnabled=1\nPositionY=-3\nColor=0xFF112233\nBackgroundColor=4278190080\n");
  EXPECT_EQ(config.units.Position.x, 12.5f);
  // Each coordinate has its own key, and one left out stays at 0 without disturbing the other.
  EXPECT_EQ(config.units.Position.y, 0.0f);
  EXPECT_EQ(config.units.Color, 0xFFFFFFFFu);
  EXPECT_EQ(config.gear.Position.y, -3.0f);
  EXPECT_EQ(config.gear.Color, 0xFF112233u);
  EXPECT_EQ(config.gear.BackgroundColor, 0xFF000000u);
}

// Every key of the bigger records, each with a value of its own, so that a
// key sent to the wrong field or spelt wrongly shows.
TEST_F(HudConfigTest, EveryGaugeKeyReachesItsField) {
  // The numbers run from 1 to 28 and the textures from a.png to e.png in the order of the text.
  // CanBeNegative=0 and HideOnMaxValue=1 are the opposites of their defaults, so a key that was
  // not read would show too. A new key should get an unused number.
  HUD_GaugeConfig g = Read(
                          "[TACHOMETER_GAUGE]\nEnabled=1\nSize=1\nPositionX=2\nPositionY=3\n"
                          "Color=4\nValue=5\nCanBeNegative=0\nHideOnMaxValue=1\nArrowMinAngle=6\n"
                          "ArrowMaxAngle=7\nArrowMaskedSize=8\nArrowScale=9\n"
                          "ArrowCenterOffset=10\nArrowColor=11\nArrowMaskedColor=12\n"
                          "ArrowMaskedMaxColor=13\nArrowMaskedMaxThreshold=14\n"
                          "ArrowMaskedColor1=15\nArrowMaskedColor2=16\nArrowTexture=a.png\n"
                          "ArrowMaskedTexture=b.png\nArrowPerfectZoneColor=17\n"
                          "ArrowMaskedPerfectZoneColor=18\nArrowTextureBlendMode=1\n"
                          "ArrowMaskedTextureBlendMode=1\nArrowMaskedMinOffset=19\n"
                          "BackgroundColor=20\nBackgroundTexture=c.png\n"
                          "BackgroundTextureBlendMode=1\nNumbersMaskedSize=21\n"
                          "NumbersMaxThreshold=22\nNumbersColor=23\nNumbersMaxColor=24\n"
                          "NumbersTexture=d.png\nNumbersTextureBlendMode=1\n"
                          "NumbersMaskedTextureBlendMode=1\nNumbersMaskedColor=25\n"
                          "NumbersMaskedColor1=26\nNumbersMaskedColor2=27\n"
                          "NumbersMaskedMaxOffset=28\nNumbersMaskedTexture=e.png\n")
                          .tachometerGauge;
  const std::string f = "scripts\\Gauges\\";
  EXPECT_EQ(g.Size, 1.0f);
  EXPECT_EQ(g.Position.x, 2.0f);
  EXPECT_EQ(g.Position.y, 3.0f);
  EXPECT_EQ(g.Color, 4u);
  EXPECT_EQ(g.Value, 5.0f);
  EXPECT_FALSE(g.CanBeNegative);
  EXPECT_TRUE(g.HideOnMaxValue);
  EXPECT_EQ(g.ArrowMinAngle, 6.0f);
  EXPECT_EQ(g.ArrowMaxAngle, 7.0f);
  EXPECT_EQ(g.ArrowMaskedSize, 8.0f);
  EXPECT_EQ(g.ArrowScale, 9.0f);
  EXPECT_EQ(g.ArrowCenterOffset, 10.0f);
  EXPECT_EQ(g.ArrowColor, 11u);
  EXPECT_EQ(g.ArrowMaskedColor, 12u);
  EXPECT_EQ(g.ArrowMaskedMaxColor, 13u);
  EXPECT_EQ(g.ArrowMaskedMaxThreshold, 14.0f);
  EXPECT_EQ(g.ArrowMaskedColor1, 15u);
  EXPECT_EQ(g.ArrowMaskedColor2, 16u);
  EXPECT_EQ(g.ArrowTexture, f + "a.png");
  EXPECT_EQ(g.ArrowMaskedTexture, f + "b.png");
  EXPECT_EQ(g.ArrowPerfectZoneColor, 17u);
  EXPECT_EQ(g.ArrowMaskedPerfectZoneColor, 18u);
  EXPECT_TRUE(g.ArrowTextureBlendMode);
  EXPECT_TRUE(g.ArrowMaskedTextureBlendMode);
  EXPECT_EQ(g.ArrowMaskedMinOffset, 19.0f);
  EXPECT_EQ(g.BackgroundColor, 20u);
  EXPECT_EQ(g.BackgroundTexture, f + "c.png");
  EXPECT_TRUE(g.BackgroundTextureBlendMode);
  EXPECT_EQ(g.NumbersMaskedSize, 21.0f);
  EXPECT_EQ(g.NumbersMaxThreshold, 22.0f);
  EXPECT_EQ(g.NumbersColor, 23u);
  EXPECT_EQ(g.NumbersMaxColor, 24u);
  EXPECT_EQ(g.NumbersTexture, f + "d.png");
  EXPECT_TRUE(g.NumbersTextureBlendMode);
  EXPECT_TRUE(g.NumbersMaskedTextureBlendMode);
  EXPECT_EQ(g.NumbersMaskedColor, 25u);
  EXPECT_EQ(g.NumbersMaskedColor1, 26u);
  EXPECT_EQ(g.NumbersMaskedColor2, 27u);
  EXPECT_EQ(g.NumbersMaskedMaxOffset, 28.0f);
  EXPECT_EQ(g.NumbersMaskedTexture, f + "e.png");
}

TEST_F(HudConfigTest, EveryKeyOfTheOtherRecordsReachesItsField) {
  // Keys are grouped by section and each group is checked against its own record. Distance is
  // negative to show that its sign is kept.
  HUD_Config c = Read(
      "[NOS_LINIAR]\nEnabled=1\nFilledTexture=f.png\nFilledColor=1\nFilledPerfectZoneColor=2\n"
      "FilledTextureBlendMode=1\nBackgroundColor=3\nBackgroundTexture=b.png\n"
      "BackgroundTextureBlendMode=1\nValue=4\nDirection=2\n"
      "[TACHOMETER_DIGITAL]\nEnabled=1\nDigitsTexture=d.png\nDigitsTextureBlendMode=1\n"
      "BackgroundColor=5\nDigitsTexture1=d1.png\nDigitsTexture2=d2.png\nDistance=-6\n"
      "DigitsMode=1\n"
      "[SHIFT_ICON]\nEnabled=1\nIconTexture=i.png\nBlinkMode=1\nIconTextureBlendMode=1\n"
      "[UNITS]\nEnabled=1\nUnitsTexture=u.png\nUnitsTextureBlendMode=1\n");
  const std::string f = "scripts\\Gauges\\";
  const HUD_LiniarConfig& bar = c.nosLiniar;
  EXPECT_EQ(bar.FilledTexture, f + "f.png");
  EXPECT_EQ(bar.FilledColor, 1u);
  EXPECT_EQ(bar.FilledPerfectZoneColor, 2u);
  EXPECT_TRUE(bar.FilledTextureBlendMode);
  EXPECT_EQ(bar.BackgroundColor, 3u);
  EXPECT_EQ(bar.BackgroundTexture, f + "b.png");
  EXPECT_TRUE(bar.BackgroundTextureBlendMode);
  EXPECT_EQ(bar.Value, 4.0f);
  EXPECT_EQ(bar.Direction, 2);
  const HUD_DigitalConfig& digits = c.tachometerDigital;
  EXPECT_EQ(digits.DigitsTexture, f + "d.png");
  EXPECT_TRUE(digits.DigitsTextureBlendMode);
  EXPECT_EQ(digits.BackgroundColor, 5u);
  EXPECT_EQ(digits.DigitsTexture1, f + "d1.png");
  EXPECT_EQ(digits.DigitsTexture2, f + "d2.png");
  EXPECT_EQ(digits.Distance, -6.0f);
  EXPECT_EQ(digits.DigitsMode, 1);
  EXPECT_EQ(c.shiftIcon.IconTexture, f + "i.png");
  EXPECT_EQ(c.shiftIcon.BlinkMode, 1);
  EXPECT_TRUE(c.shiftIcon.IconTextureBlendMode);
  EXPECT_EQ(c.units.UnitsTexture, f + "u.png");
  EXPECT_TRUE(c.units.UnitsTextureBlendMode);
  // The sections read are the ones named, and only those.
  EXPECT_FALSE(c.tachometerLiniar.Enabled);
  // Sections absent from the text must stay off even though their names share a beginning with one
  // that is present.
  EXPECT_FALSE(c.speedometerDigital.Enabled);
}

TEST_F(HudConfigTest, EachSectionFillsItsOwnRecord) {
  // The order must match that of records below, since one index is used for both arrays.
  const char* sections[] = {"BACKGROUND",
                            "TACHOMETER_GAUGE",
                            "TACHOMETER_DIGITAL",
                            "TACHOMETER_LINIAR",
                            "SPEEDOMETER_GAUGE",
                            "SPEEDOMETER_DIGITAL",
                            "NOS_GAUGE",
                            "NOS_LINIAR",
                            "BOOST_GAUGE",
                            "SPEEDBREAK_GAUGE",
                            "SPEEDBREAK_LINIAR",
                            "UNITS",
                            "GEAR",
                            "NOS_COUNT",
                            "SHIFT_ICON"};
  std::string text;
  // Counts the sections from 1 to 15, so Size identifies the section it was written in, and none
  // has the 0 that an unread record would hold.
  float size = 1.0f;
  for (const char* section : sections) {
    text += std::string("[") + section + "]\nEnabled=1\nSize=" + std::to_string(size) + "\n";
    // The anchors in turn, the default one left to the settings.
    const auto anchor = static_cast<size_t>(size) % AnchorNames().size();
    if (anchor != 0) text += std::string("Anchor=") + AnchorNames()[anchor] + "\n";
    size += 1.0f;
  }
  HUD_Config c = Read(text);
  // All records share the base HUD_ElementConfig, so one loop can check the common fields. The
  // pointers refer into c, which has to outlive them.
  const HUD_ElementConfig* records[] = {&c.background,
                                        &c.tachometerGauge,
                                        &c.tachometerDigital,
                                        &c.tachometerLiniar,
                                        &c.speedometerGauge,
                                        &c.speedometerDigital,
                                        &c.nosGauge,
                                        &c.nosLiniar,
                                        &c.boostGauge,
                                        &c.speedbreakGauge,
                                        &c.speedbreakLiniar,
                                        &c.units,
                                        &c.gear,
                                        &c.nosCount,
                                        &c.shiftIcon};
  for (size_t i = 0; i < std::size(records); ++i) {
    EXPECT_TRUE(records[i]->Enabled) << sections[i];
    EXPECT_EQ(records[i]->Size, static_cast<float>(i + 1)) << sections[i];
    // The cast relies on the Anchor values being numbered in the order of AnchorNames. For index 0
    // the remainder is 1; for index 8 it is 0, the default anchor of a fresh HUD_Config.
    EXPECT_EQ(records[i]->Anchor, static_cast<Anchor>((i + 1) % AnchorNames().size()))
        << sections[i];
  }
}

TEST_F(HudConfigTest, TheSettingsAreNotReadFromTheHudFile) {
  folder.Write("hud.ini", "[GENERAL]\nScale=3\n[GEAR]\nEnabled=1\n");
  HUD_Config config;
  // Set before Read and different from the 3 in the file, so the check below tells a value left
  // alone from one overwritten by [GENERAL].
  config.Scale = 2.0f;
  config.Read(IniReader("hud.ini"));
  EXPECT_EQ(config.Scale, 2.0f);
  EXPECT_TRUE(config.gear.Enabled);
}

// A section's own anchor wins over the settings' one, which HUD_Config
// holds before the sections are read; a value that is not one of the names,
// spelled exactly, hangs the section from the bottom-right corner.
TEST_F(HudConfigTest, AnchorOfASectionOrOfTheSettings) {
  // An empty Anchor counts as no key and takes the settings' anchor, but an unknown name does not:
  // with TopLeft in the settings, Middle gives BottomRight. Naming BottomRight outright also
  // differs from leaving the key out, as the case with Center shows.
  struct Case {
    const char* name;
    Anchor settings;
    const char* line;
    Anchor expected;
  } cases[] = {
      {"no key, no setting", Anchor::BottomRight, "", Anchor::BottomRight},
      {"no key", Anchor::TopLeft, "", Anchor::TopLeft},
      {"empty value", Anchor::Top, "Anchor=\n", Anchor::Top},
      {"own key wins", Anchor::TopLeft, "Anchor=BottomLeft\n", Anchor::BottomLeft},
      {"own default wins", Anchor::Center, "Anchor=BottomRight\n", Anchor::BottomRight},
      {"quoted", Anchor::BottomRight, "Anchor=\"Left\"\n", Anchor::Left},
      {"comment and blanks", Anchor::BottomRight, "Anchor =  Right   ; the right edge\n",
       Anchor::Right},
      {"unknown", Anchor::TopLeft, "Anchor=Middle\n", Anchor::BottomRight},
      {"other case", Anchor::Center, "Anchor=bottomleft\n", Anchor::BottomRight},
      {"British spelling", Anchor::Top, "Anchor=Centre\n", Anchor::BottomRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The line is either empty or ends in a line feed, so the [UNITS] header starts a line of its
    // own. UNITS has no anchor key, which makes it the control for the settings' value.
    folder.Write("hud.ini", std::string("[GEAR]\nEnabled=1\n") + c.line + "[UNITS]\nEnabled=1\n");
    HUD_Config config;
    // Must come before Read, which hands this value to the sections that name no anchor.
    config.Anchor = c.settings;
    config.Read(IniReader("hud.ini"));
    EXPECT_EQ(config.gear.Anchor, c.expected);
    // An anchor named in GEAR must not spill over into the next section or into the settings.
    EXPECT_EQ(config.units.Anchor, c.settings);
    EXPECT_EQ(config.Anchor, c.settings);
  }
}

TEST_F(HudConfigTest, AnchorNamesParseToTheirAnchors) {
  // Stops the test on a wrong count, because the loop below indexes the names up to 8.
  ASSERT_EQ(AnchorNames().size(), 9u);
  const Anchor anchors[] = {Anchor::BottomRight, Anchor::BottomLeft, Anchor::TopLeft,
                            Anchor::TopRight,    Anchor::Bottom,     Anchor::Top,
                            Anchor::Left,        Anchor::Right,      Anchor::Center};
  const char* names[] = {"BottomRight", "BottomLeft", "TopLeft", "TopRight", "Bottom",
                         "Top",         "Left",       "Right",   "Center"};
  for (size_t i = 0; i < std::size(anchors); ++i) {
    SCOPED_TRACE(names[i]);
    // The position matters as well as the spelling, since other code here uses an index into
    // AnchorNames as an Anchor value.
    EXPECT_STREQ(AnchorNames()[i], names[i]);
    EXPECT_STREQ(AnchorName(anchors[i]), names[i]);
    Anchor parsed = Anchor::Center;
    EXPECT_TRUE(ParseAnchor(names[i], &parsed));
    EXPECT_EQ(parsed, anchors[i]);
  }
  // Matching is exact in case and length, and ParseAnchor does not trim. Blanks around an anchor
  // in a file are harmless because the reader has removed them earlier.
  for (const char* text :
       {"", "bottomright", "BOTTOMLEFT", "Top ", " Left", "Centre", "TopLeftX", "Bottom-Right"}) {
    SCOPED_TRACE(text);
    // Starts at a known value, so the last check shows that a failed parse leaves the caller's
    // variable untouched.
    Anchor parsed = Anchor::Top;
    EXPECT_FALSE(ParseAnchor(text, &parsed));
    EXPECT_EQ(parsed, Anchor::Top);
  }
}

}  // namespace
