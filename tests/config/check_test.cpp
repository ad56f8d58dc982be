// dashwright-check over game folders holding the mistakes HUD authors make:
// each row a faulty file and the exact findings the author reads for it.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check_cli.h"
#include "check_game.h"
#include "check_hud.h"
#include "config/load_config.h"
#include "game_folder.h"
#include "screen_bounds.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

const std::string kClean = std::string(DW_TEST_FIXTURES) + "/config/check/clean";
const std::string kMistakes = std::string(DW_TEST_FIXTURES) + "/config/check/mistakes";

const std::string kSettings = "[GENERAL]\nHUDpath=Gauges\\\nIniName=hud.ini\n";
const std::string kAnchors =
    "BottomRight, BottomLeft, TopLeft, TopRight, Bottom, Top, Left, Right and Center";

std::vector<std::string> Check(const std::string& folder, const std::string& car = "") {
  GameFolder game;
  std::string error;
  EXPECT_TRUE(OpenGameFolder(folder, game, error)) << error;
  std::vector<std::string> lines;
  for (const Finding& finding : CheckGame(game, car)) lines.push_back(FormatFinding(finding));
  return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// {hud} and {settings} stand for the two files, {game} for the folder.
std::vector<std::string> Expanded(const std::vector<std::string>& lines,
                                  const std::string& folder) {
  std::vector<std::string> expanded;
  for (std::string line : lines) {
    line = Replaced(line, "{hud}", "{game}/scripts/Gauges/hud.ini");
    line = Replaced(line, "{settings}", "{game}/scripts/Dashwright.ini");
    expanded.push_back(Replaced(line, "{game}", folder));
  }
  return expanded;
}

// A fixture's findings, one a line, in the file beside its folder
// ("NAME-findings.txt"), written as Expanded reads them. A file that
// cannot be read fails the test.
std::vector<std::string> FindingsOf(const std::string& fixture) {
  std::ifstream file(fixture + "-findings.txt");
  EXPECT_TRUE(file) << fixture << "-findings.txt cannot be read";
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

struct Row {
  const char* what;
  std::optional<std::string> hud;  // scripts/Gauges/hud.ini
  std::vector<std::string> findings;
  std::optional<std::string> settings = kSettings;
  std::string car = "";
  std::vector<std::pair<std::string, std::string>> files = {};  // more files of the game
};

// An enabled section that draws nothing and lies nowhere: the rows that
// show a mistake elsewhere keep the HUD from being empty with it.
const std::string kGear = "[GEAR]\nEnabled=1\nSize=64\n";

const Row kRows[] = {
    // Spelling of keys and sections.
    {"a slip of two letters in a key",
     "[TACHOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowMinAngel=-30\n",
     {"{hud}:5: error: unknown key 'ArrowMinAngel' in [TACHOMETER_GAUGE]; did you mean "
      "'ArrowMinAngle'?"}},
    {"a British spelling",
     kGear + "BackgroundColour=0xFF000000\n",
     {"{hud}:4: error: unknown key 'BackgroundColour' in [GEAR]; did you mean "
      "'BackgroundColor'?"}},
    {"two letters swapped in a short key",
     "[GEAR]\nEnabled=1\nSize=64\nSzie=64\n",
     {"{hud}:4: error: unknown key 'Szie' in [GEAR]; did you mean 'Size'?"}},
    {"a key in the wrong case",
     kGear + "positionx=10\n",
     {"{hud}:4: error: unknown key 'positionx' in [GEAR]; did you mean 'PositionX'?"}},
    {"a key far from every other",
     kGear + "Shadow=1\n",
     {"{hud}:4: error: unknown key 'Shadow' in [GEAR]"}},
    {"a key of another section",
     kGear,
     {"{settings}:4: error: unknown key 'ShakeAmount' in [GENERAL]; it belongs in [HAZEL]"},
     kSettings + "ShakeAmount=1\n"},
    {"a slip of a letter in a section",
     kGear + "[TACHOMETER_LINEAR]\nEnabled=1\n",
     {"{hud}:4: error: unknown section [TACHOMETER_LINEAR]; did you mean [TACHOMETER_LINIAR]?"}},
    {"a section in the wrong case",
     kGear + "[gear]\n",
     {"{hud}:4: error: unknown section [gear]; did you mean [GEAR]?"}},
    {"a section of the settings file",
     "[GENERAL]\n" + kGear,
     {"{hud}:1: error: unknown section [GENERAL]; [GENERAL] belongs in the settings file"}},
    {"a slip in a section of the settings file",
     "[GENRAL]\n" + kGear,
     {"{hud}:1: error: unknown section [GENRAL]; did you mean [GENERAL]? It belongs in the "
      "settings file"}},
    {"a key before any section",
     kGear,
     {"{settings}:1: error: 'Scale' stands before any [SECTION] header and has no effect"},
     "Scale=2\n" + kSettings},
    {"a repeated key",
     kGear + "Size=80\n",
     {"{hud}:4: warning: 'Size' is repeated in [GEAR]; the first one, on line 3, is used"}},
    {"lines that are not key=value",
     kGear + "show the gear\n[UNITS\n",
     {"{hud}:4: error: line is neither a [SECTION] header nor key=value",
      "{hud}:5: error: line is neither a [SECTION] header nor key=value; is a ']' missing?"}},

    // Numbers the reader cuts short or cannot read, and what they become.
    {"a decimal comma in the needle's scale",
     "[TACHOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowScale=0,85\n",
     {"{hud}:5: error: ArrowScale becomes 0: the needle is not drawn; ',85' is ignored (the "
      "decimal separator is a period)"}},
    {"a decimal comma in a size",
     "[GEAR]\nEnabled=1\nSize=0,5\n",
     {"{hud}:3: error: Size becomes 0: the element is not drawn; ',5' is ignored (the decimal "
      "separator is a period)",
      "{hud}:3: warning: [GEAR] is enabled but its Size is 0; the element is drawn 0 units "
      "large"}},
    {"a decimal comma in a gauge's scale",
     "[BOOST_GAUGE]\nEnabled=1\nSize=200\nValue=0,5\n",
     {"{hud}:4: error: Value becomes 0: the needle and the arcs are not drawn; ',5' is ignored "
      "(the decimal separator is a period)",
      "{hud}:4: error: Value is 0 in [BOOST_GAUGE]; the element divides by it"}},
    {"a decimal comma in a bar's scale",
     "[TACHOMETER_LINIAR]\nEnabled=1\nSize=200\nValue=0,5\n",
     {"{hud}:4: error: Value becomes 0: the bar is never filled; ',5' is ignored (the decimal "
      "separator is a period)",
      "{hud}:4: error: Value is 0 in [TACHOMETER_LINIAR]; the element divides by it"}},
    {"a unit after a position",
     kGear + "PositionX=12px\n",
     {"{hud}:4: error: PositionX becomes 12; 'px' is ignored"}},
    {"a decimal comma in the global scale",
     kGear,
     {"{settings}:4: error: Scale becomes 0: the HUD is not drawn; ',9' is ignored (the decimal "
      "separator is a period)"},
     kSettings + "Scale=0,9\n"},
    {"a decimal comma in the shake",
     kGear,
     {"{settings}:5: error: ShakeAmount becomes 0: the HUD does not shake; ',5' is ignored (the "
      "decimal separator is a period)"},
     kSettings + "[HAZEL]\nShakeAmount=0,5\n"},
    {"a hexadecimal prefix without digits",
     kGear,
     {"{settings}:4: error: CustomCarHUDs becomes 0: no car gets a HUD of its own; 'x' is "
      "ignored"},
     kSettings + "CustomCarHUDs=0x\n"},
    {"text after a mode",
     "[SPEEDOMETER_DIGITAL]\nEnabled=1\nSize=40\nDigitsMode=2x\n",
     {"{hud}:4: error: DigitsMode becomes 2; 'x' is ignored"}},
    {"a word for a switch",
     kGear + "[UNITS]\nEnabled=yes\n",
     {"{hud}:5: error: 'yes' is not a number; Enabled keeps its default 0: the section is not "
      "drawn"}},
    {"a word for a switch, and nothing else on",
     "[GEAR]\nEnabled=yes\n",
     {"{hud}:1: warning: no section is enabled; the HUD is empty",
      "{hud}:2: error: 'yes' is not a number; Enabled keeps its default 0: the section is not "
      "drawn"}},
    {"a word for the needle's scale",
     "[TACHOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowScale=big\n",
     {"{hud}:5: error: 'big' is not a number; ArrowScale becomes 0: the needle is not drawn"}},
    {"no value", kGear + "PositionX=\n", {"{hud}:4: error: no value; PositionX becomes 0"}},
    {"too many digits",
     kGear,
     {"{settings}:4: error: '99999999999999999999' does not fit into 64 bits; HotReloadKey "
      "keeps its default 0"},
     kSettings + "HotReloadKey=99999999999999999999\n"},
    {"a colour of more than 32 bits",
     kGear + "Color=0x1FFFFFFFF\n",
     {"{hud}:4: warning: '0x1FFFFFFFF' does not fit into 32 bits; only its low 32 bits are "
      "used"}},
    {"a scale beyond every float",
     "[SPEEDOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=1e999\n",
     {"{hud}:4: warning: '1e999' is not a finite number"}},
    {"a large position that is a number", kGear + "PositionY=99999999999999999999999\n", {}},
    {"a switch that only 1 turns on",
     "[SPEEDOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nHideOnMaxValue=2\n",
     {"{hud}:5: warning: only exactly 1 turns HideOnMaxValue on; '2' leaves it off"}},

    // Colours: written without their 0x, or drawing nothing.
    {"a colour's digits without 0x",
     kGear + "Color=FF00FF00\n",
     {"{hud}:4: error: 'FF00FF00' is not a number; Color keeps its default 0x00000000: what it "
      "colours is not drawn; write 0xFF00FF00 for a hexadecimal colour"}},
    {"a colour's digits without 0x, starting as a decimal number",
     kGear + "Color=80FFFFFF\n",
     {"{hud}:4: error: Color becomes 0x00000050; 'FFFFFF' is ignored; write 0x80FFFFFF for a "
      "hexadecimal colour"}},
    {"a colour after a #",
     kGear + "Color=#FFFFFFFF\n",
     {"{hud}:4: error: '#FFFFFFFF' is not a number; Color keeps its default 0x00000000: what it "
      "colours is not drawn; write 0xFFFFFFFF for a hexadecimal colour"}},
    {"a colour's digits that are all decimal",
     kGear + "Color=12345678\n",
     {"{hud}:4: warning: '12345678' is a decimal number, Color becomes 0x00BC614E; write "
      "0x12345678 for a hexadecimal colour"}},
    {"text after a short colour",
     kGear + "BackgroundColor=12abc\n",
     {"{hud}:4: error: BackgroundColor becomes 0x0000000C; 'abc' is ignored"}},
    {"a picture without a colour",
     "[BACKGROUND]\nEnabled=1\nSize=100\nTexture=t.png\n",
     {"{hud}:1: warning: [BACKGROUND] is enabled but draws nothing: Color is missing, so 0"}},
    {"a picture of colour 0",
     "[BACKGROUND]\nEnabled=1\nSize=100\nTexture=t.png\nColor=0\n",
     {"{hud}:1: warning: [BACKGROUND] is enabled but draws nothing: Color is 0"}},
    {"a picture without alpha",
     "[BACKGROUND]\nEnabled=1\nSize=100\nTexture=t.png\nColor=0x00FFFFFF\n",
     {"{hud}:1: warning: [BACKGROUND] is enabled but draws nothing: Color 0x00FFFFFF has no "
      "alpha"}},
    {"a picture without alpha in the darkening blend",
     "[BACKGROUND]\nEnabled=1\nSize=100\nTexture=t.png\nColor=0x00FFFFFF\nTextureBlendMode=1\n",
     {}},
    {"a gauge whose every colour is 0",
     "[SPEEDOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowTexture=t.png\nArrowColor=0\n"
     "NumbersTexture=t.png\n",
     {"{hud}:1: warning: [SPEEDOMETER_GAUGE] is enabled but draws nothing: NumbersColor is "
      "missing, so 0 and ArrowColor is 0"}},
    {"a gauge without the numbers' colour",
     "[TACHOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowTexture=t.png\n"
     "ArrowColor=0xFFFF2020\nNumbersTexture=t.png\n",
     {"{hud}:7: warning: NumbersColor is missing, so 0; [TACHOMETER_GAUGE] does not draw the "
      "numbers"}},
    {"digits without a colour on a background",
     "[GEAR]\nEnabled=1\nSize=64\nDigitsTexture=t.png\nBackgroundColor=0xFF000000\n",
     {"{hud}:4: warning: Color is missing, so 0; [GEAR] does not draw the digits"}},
    {"a bar without its filling's colour",
     "[NOS_LINIAR]\nEnabled=1\nSize=100\nValue=1\nFilledTexture=t.png\n",
     {"{hud}:1: warning: [NOS_LINIAR] is enabled but draws nothing: FilledColor is missing, so "
      "0"}},
    {"a pulsing icon of colour 0, which pulses black",
     "[SHIFT_ICON]\nEnabled=1\nSize=64\nBlinkMode=2\nIconTexture=t.png\n",
     {}},

    // Textures that do not load end the build of the HUD.
    {"a missing texture",
     "[BACKGROUND]\nEnabled=1\nSize=100\nColor=-1\nTexture=missing.png\n" + kGear +
         "[TACHOMETER_DIGITAL]\nEnabled=1\nSize=32\n[SHIFT_ICON]\nEnabled=0\n",
     {"{hud}:5: error: texture file not found: {game}/scripts/Gauges/missing.png; the HUD is "
      "built no further: [BACKGROUND], [TACHOMETER_DIGITAL] and [GEAR] are not drawn"}},
    {"a texture one letter off a file beside it",
     kGear + "Color=-1\nDigitsTexture=digit.png\n",
     {"{hud}:5: error: texture file not found: {game}/scripts/Gauges/digit.png; did you mean "
      "'digits.png'? The HUD is built no further: [GEAR] is not drawn"},
     kSettings,
     "",
     {{"scripts/Gauges/digits.png", "x"}, {"scripts/Gauges/needle.png", "x"}}},
    {"a texture as near to two files beside it, nearer than a third, and one too far from any",
     "[TACHOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowColor=-1\n"
     "ArrowTexture=needle.dds\nBackgroundColor=-1\nBackgroundTexture=tacho_dial.png\n",
     {"{hud}:6: error: texture file not found: {game}/scripts/Gauges/needle.dds; did you mean "
      "'needle1.dds' or 'needle2.dds'? The HUD is built no further: [TACHOMETER_GAUGE] is not "
      "drawn",
      "{hud}:8: error: texture file not found: {game}/scripts/Gauges/tacho_dial.png"},
     kSettings,
     "",
     {{"scripts/Gauges/naadle.dds", "x"},
      {"scripts/Gauges/needle1.dds", "x"},
      {"scripts/Gauges/needle2.dds", "x"},
      {"scripts/Gauges/speedo_dial.png", "x"}}},
    {"a texture that does not decode, and one after it",
     "[UNITS]\nEnabled=1\nSize=10\nColor=-1\nUnitsTexture=missing.png\n"
     "[GEAR]\nEnabled=1\nSize=64\nColor=-1\nDigitsTexture=broken.png\n",
     {"{hud}:5: error: texture file not found: {game}/scripts/Gauges/missing.png",
      "{hud}:10: error: texture cannot be decoded: {game}/scripts/Gauges/broken.png; the HUD is "
      "built no further: [GEAR] and [UNITS] are not drawn"}},

    // Modes and scales the elements cannot work with.
    {"a gauge without a scale",
     "[NOS_GAUGE]\nEnabled=1\nSize=100\n",
     {"{hud}:1: error: [NOS_GAUGE] has no Value; the element divides by it"}},
    {"a section without a size",
     "[NOS_GAUGE]\nEnabled=1\nValue=1\n",
     {"{hud}:1: warning: [NOS_GAUGE] is enabled but its Size is missing; the element is drawn 0 "
      "units large"}},
    {"a bar's unknown direction",
     "[TACHOMETER_LINIAR]\nEnabled=1\nSize=200\nValue=10\nDirection=4\n",
     {"{hud}:5: warning: Direction 4 in [TACHOMETER_LINIAR] is not 0, 1 or 2; the bar fills "
      "from the left"}},
    {"the speed's unknown digits mode",
     "[SPEEDOMETER_DIGITAL]\nEnabled=1\nSize=40\nDigitsMode=3\n",
     {"{hud}:4: warning: DigitsMode 3 in [SPEEDOMETER_DIGITAL] is not 0, 1 or 2; every digit "
      "stands at PositionX"}},
    {"the engine speed's unknown digits mode",
     "[TACHOMETER_DIGITAL]\nEnabled=1\nSize=40\nDigitsMode=2\n",
     {"{hud}:4: warning: DigitsMode 2 in [TACHOMETER_DIGITAL] is not 0 or 1; it shows four "
      "digits as 0 does"}},
    {"the icon's unknown blink mode",
     "[SHIFT_ICON]\nEnabled=1\nSize=64\nBlinkMode=7\n",
     {"{hud}:4: warning: BlinkMode 7 in [SHIFT_ICON] is not 0, 1 or 2; the icon is never drawn"}},
    {"a mask side just within the largest",
     "[SPEEDOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowMaskedTexture=t.png\n"
     "ArrowMaskedColor=-1\nArrowMaskedSize=4096.5\n",
     {}},
    {"a mask side above the largest",
     "[SPEEDOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nArrowMaskedTexture=t.png\n"
     "ArrowMaskedColor=-1\nArrowMaskedSize=4097\n",
     {"{hud}:7: error: ArrowMaskedSize 4097 is above 4096: the masked texture is drawn whole, "
      "unmasked"}},
    {"a mask side below a pixel",
     "[TACHOMETER_GAUGE]\nEnabled=1\nSize=300\nValue=10\nNumbersMaskedTexture=t.png\n"
     "NumbersMaskedColor=-1\nNumbersMaskedSize=0.5\n",
     {"{hud}:7: error: NumbersMaskedSize 0.5 is below 1: the masked texture is drawn whole, "
      "unmasked"}},

    // Anchors.
    {"a slip in an anchor",
     kGear + "Anchor=BotomLeft\n",
     {"{hud}:4: error: unknown Anchor 'BotomLeft'; did you mean 'BottomLeft'? BottomRight is "
      "used; the anchors are " +
      kAnchors}},
    {"an anchor in the wrong case",
     kGear + "Anchor=topleft\n",
     {"{hud}:4: error: unknown Anchor 'topleft'; did you mean 'TopLeft'? BottomRight is used; "
      "the anchors are " +
      kAnchors}},
    {"an anchor nothing like one",
     kGear + "Anchor=Left\n",
     {"{settings}:4: error: unknown Anchor 'Middle'; BottomRight is used; the anchors are " +
      kAnchors},
     kSettings + "Anchor=Middle\n"},
    {"valid anchors", kGear + "Anchor=\"TopLeft\"\n", {}, kSettings + "Anchor=Center\n"},

    // A HUD placed by the player's settings rather than by itself.
    {"a section hanging from the settings' anchor",
     "[UNITS]\nEnabled=1\nSize=10\nAnchor=BottomLeft\n" + kGear,
     {"{hud}:5: note: [GEAR] has no Anchor of its own and hangs from the settings file's "
      "Anchor=BottomLeft, which is the player's; give each section its own Anchor so that the "
      "HUD lands where you placed it for everyone"},
     kSettings + "Anchor=BottomLeft\n"},
    {"sections hanging from the settings' anchor, and one switched off",
     "[UNITS]\nEnabled=1\nSize=10\n[SHIFT_ICON]\nEnabled=0\n" + kGear,
     {"{hud}:1: note: [UNITS] and [GEAR] have no Anchor of their own and hang from the settings "
      "file's Anchor=TopRight, which is the player's; give each section its own Anchor so that "
      "the HUD lands where you placed it for everyone"},
     kSettings + "Anchor=TopRight\n"},

    // Elements beyond the edges of the screens players have.
    {"a picture beyond the left edge on narrower screens",
     "[BACKGROUND]\nEnabled=1\nSize=100\nPositionX=2400\nColor=-1\nTexture=t.png\n",
     {"{hud}:4: warning: [BACKGROUND] reaches past the left edge of the screen at 4:3 and 16:9"}},
    {"a picture below the screen",
     "[BACKGROUND]\nEnabled=1\nSize=100\nPositionY=-50\nColor=-1\nTexture=t.png\n",
     {"{hud}:4: warning: [BACKGROUND] reaches past the bottom edge of the screen at 4:3, 16:9 "
      "and 21:9"}},
    {"a picture hung from the top left, beyond the right edge of a 4:3 screen",
     "[BACKGROUND]\nEnabled=1\nSize=100\nAnchor=TopLeft\nPositionX=1400\nColor=-1\n"
     "Texture=t.png\n",
     {"{hud}:5: warning: [BACKGROUND] reaches past the right edge of the screen at 4:3"}},
    {"a picture overhanging the right edge by an eighth of itself",
     "[BACKGROUND]\nEnabled=1\nSize=100\nPositionX=-12.5\nColor=-1\nTexture=t.png\n",
     {}},
    {"a picture overhanging the right edge by more than an eighth of itself",
     "[BACKGROUND]\nEnabled=1\nSize=100\nPositionX=-13\nColor=-1\nTexture=t.png\n",
     {"{hud}:4: warning: [BACKGROUND] reaches past the right edge of the screen at 4:3, 16:9 "
      "and 21:9"}},
    {"a backdrop larger than the screen",
     "[BACKGROUND]\nEnabled=1\nSize=2600\nColor=-1\nTexture=t.png\n",
     {}},
    {"a picture at the corner of every screen",
     "[BACKGROUND]\nEnabled=1\nSize=100\nColor=-1\nTexture=t.png\n",
     {}},

    // Files missing, and the HUD a car gets.
    {"no settings file",
     std::nullopt,
     {"{settings}:1: error: settings file not found; every setting takes its default and no HUD "
      "is found"},
     std::nullopt},
    {"a HUD folder without its backslash",
     std::nullopt,
     {"{settings}:2: warning: HUDpath 'Gauges' does not end with a backslash; the folder and "
      "file names run together",
      "{settings}:3: error: HUD description file not found: {game}/scripts/Gaugeshud.ini"},
     "[GENERAL]\nHUDpath=Gauges\nIniName=hud.ini\n"},
    {"a car's own HUD while per-car HUDs are off",
     kGear,
     {"{settings}:4: warning: per-car HUDs are off (CustomCarHUDs is 0); the car's own HUD is "
      "not used"},
     kSettings + "CustomCarHUDs=0\n",
     "XYZ",
     {{"CARS/XYZ/Dashwright/hud.ini", "[GEAR]\n"}}},
    {"a car's own HUD",
     kGear + "size=3\n",
     {"{game}/CARS/XYZ/Dashwright/hud.ini:5: error: texture file not found: "
      "{game}/CARS/XYZ/Dashwright/u.png; the HUD is built no further: [UNITS] is not drawn"},
     kSettings + "CustomCarHUDs=1\n",
     "XYZ",
     {{"CARS/XYZ/Dashwright/hud.ini",
       "[UNITS]\nEnabled=1\nSize=5\nColor=-1\nUnitsTexture=u.png\n"}}},
    {"a car without a HUD of its own gets the default one",
     kGear + "size=3\n",
     {"{game}/CARS/ABC/Dashwright/hud.ini:1: note: the car 'ABC' has no HUD of its own; it gets "
      "the default HUD",
      "{hud}:4: error: unknown key 'size' in [GEAR]; did you mean 'Size'?"},
     kSettings + "CustomCarHUDs=1\n",
     "ABC"},
    {"a car without a HUD of its own under mode 2 shows none",
     kGear + "size=3\n",
     {"{game}/CARS/ABC/Dashwright/hud.ini:1: error: the car 'ABC' has no HUD of its own; with "
      "CustomCarHUDs 2 no HUD is shown for it"},
     kSettings + "CustomCarHUDs=2\n",
     "ABC"},
    {"a car with a HUD of its own under mode 2",
     kGear + "size=3\n",
     {},
     kSettings + "CustomCarHUDs=2\n",
     "XYZ",
     {{"CARS/XYZ/Dashwright/hud.ini", kGear}}},
    {"the default HUD under mode 2",
     kGear + "size=3\n",
     {"{hud}:4: error: unknown key 'size' in [GEAR]; did you mean 'Size'?"},
     kSettings + "CustomCarHUDs=2\n"},
};

void WriteGame(const TempFolder& game, const Row& row) {
  if (row.settings) game.Write("scripts/Dashwright.ini", *row.settings);
  if (row.hud) game.Write("scripts/Gauges/hud.ini", *row.hud);
  std::vector<uint8_t> png = imagefiles::PngBytes(imagefiles::Filled(96, 8, 0xFFFFFFFF));
  game.Write("scripts/Gauges/t.png", std::string(png.begin(), png.end()));
  game.Write("scripts/Gauges/broken.png", "not a picture");
  for (const auto& [file, content] : row.files) game.Write(file, content);
}

TEST(Checker, EachMistakeGetsItsFindings) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    TempFolder game;
    WriteGame(game, row);
    EXPECT_EQ(Check(game.path(), row.car), Expanded(row.findings, game.path()));
  }
}

TEST(Checker, CleanFolderIsClean) { EXPECT_EQ(Check(kClean), FindingsOf(kClean)); }

// A whole HUD with one mistake of each kind, textures included, as an
// author's first attempt looks.
TEST(Checker, FindsEverySeededMistakeAtItsLine) {
  EXPECT_EQ(Check(kMistakes), Expanded(FindingsOf(kMistakes), kMistakes));
}

// The order the checker names the unbuilt sections in is the plug-in's:
// with each section's texture missing in turn, the HUD the plug-in builds
// holds exactly the sections before it.
TEST(Checker, SectionsAfterAFailedTextureAreTheOnesThePlugInLeavesOut) {
  const std::span<const char* const> order = BuildOrder();
  ASSERT_EQ(order.size(), 15u);
  const HUD_Config saved = hudConfig;
  for (size_t failing = 0; failing < order.size(); ++failing) {
    SCOPED_TRACE(order[failing]);
    TempFolder game;
    WriteGame(game, {"", "", {}});
    std::string hud;
    for (size_t i = 0; i < order.size(); ++i) {
      std::string texture = i == failing ? "missing.png" : "t.png";
      hud += std::string("[") + order[i] + "]\nEnabled=1\nSize=64\nValue=1\nColor=-1\n" +
             "BackgroundColor=-1\nFilledColor=-1\nTexture=" + texture +
             "\nUnitsTexture=" + texture + "\nIconTexture=" + texture +
             "\nDigitsTexture=" + texture + "\nFilledTexture=" + texture +
             "\nBackgroundTexture=" + texture + "\n";
    }
    game.Write("scripts/Gauges/hud.ini", hud);
    GameFolder folder;
    std::string error;
    ASSERT_TRUE(OpenGameFolder(game.path(), folder, error)) << error;
    LoadConfig();
    std::vector<SectionBox> boxes;
    ASSERT_TRUE(MeasureSections(640, 480, boxes));
    std::set<std::string> built, expected(order.begin(), order.begin() + failing);
    for (const SectionBox& box : boxes) built.insert(box.section);
    EXPECT_EQ(built, expected);
  }
  hudConfig = saved;
}

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

CliRun RunWith(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCheck(args, out, err);
  return {status, out.str(), err.str()};
}

std::string LastLine(const std::string& text) {
  std::istringstream lines(text);
  std::string line, last;
  while (std::getline(lines, line)) last = line;
  return last;
}

TEST(CheckerCommandLine, ExitStatusAndOutput) {
  CliRun clean = RunWith({kClean});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "dashwright-check: no problems found\n");

  // A note is no problem: the status stays 0.
  CliRun fallback = RunWith({"--car", "ABC", kClean});
  EXPECT_EQ(fallback.status, 0);
  EXPECT_EQ(fallback.out, kClean +
                              "/CARS/ABC/Dashwright/hud.ini:1: note: the car 'ABC' has no HUD of "
                              "its own; it gets the default HUD\n"
                              "dashwright-check: no problems found, 1 note\n");

  CliRun mistakes = RunWith({kMistakes});
  EXPECT_EQ(mistakes.status, 1);
  std::string first = mistakes.out.substr(0, mistakes.out.find('\n'));
  EXPECT_EQ(first, kMistakes +
                       "/scripts/Dashwright.ini:2: error: unknown key 'scale' in [GENERAL]; did "
                       "you mean 'Scale'?");
  EXPECT_EQ(LastLine(mistakes.out), "dashwright-check: 14 errors, 10 warnings");
  EXPECT_TRUE(mistakes.err.empty());

  CliRun mixed = RunWith({"--car", "ABC", kMistakes});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(LastLine(mixed.out), "dashwright-check: 14 errors, 10 warnings, 1 note");

  EXPECT_EQ(RunWith({"--help"}).status, 0);
}

TEST(CheckerCommandLine, BadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {kClean, kMistakes},
      {"--verbose", kClean},
      {"--car"},
      {"--car", "..\\Elsewhere", kClean},
      {"--car", "", kClean},
      {kClean + "/no-such-folder"},
  };
  for (const std::vector<std::string>& args : cases) {
    CliRun run = RunWith(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_FALSE(run.err.empty());
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace
