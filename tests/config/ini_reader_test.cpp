/*
 * Fixes the dialect of INI files that IniReader accepts and how it turns values into numbers and
 * strings. Most tests write test.ini and build a reader, which loads the file at construction; the
 * typed reads then look up a section and key and fall back on the caller's default. The fixture
 * ties the folder of a made-up executable path to a temporary folder, so names can be checked in
 * Windows form while the files lie elsewhere. The last tests call the static helpers directly and
 * need no file.
 */
#include "config/ini_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "standin/control.h"
#include "support/temp_folder.h"

namespace {

constexpr char kExe[] = "C:\\Games\\Racer\\Racer.exe";
// Passed as the default, it tells a key that is not stored from one stored with an empty value.
constexpr char kAbsent[] = "<absent>";

class IniFileTest : public testing::Test {
 protected:
  // Must run before a reader is built, since the file name is resolved and the file loaded in the
  // constructor.
  void SetUp() override { standin::SetGameFolder(folder.path(), kExe); }

  IniReader Parse(const std::string& text) {
    folder.Write("test.ini", text);
    return IniReader("test.ini");
  }

  TempFolder folder;
};

struct StoredCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  std::optional<std::string> value;  // nullopt: not stored
};

TEST_F(IniFileTest, LinesAreStoredByTheDialectsRules) {
  // A semicolon ends the content wherever it stands, so a;b.png is stored as a, but slashes start
  // a comment only after a blank, and then the last such pair counts. The first equals sign splits
  // key from value. A line that is neither a complete header nor has an equals sign is stored as a
  // key with an empty value. Ctrl-Z ends the whole file, even in the middle of a value.
  const StoredCase cases[] = {
      {"byte-order mark before the first header", "\xEF\xBB\xBF[GENERAL]\nScale=2\n", "GENERAL",
       "Scale", "2"},
      {"blank, mark and blank before a key", "[S]\n \xEF\xBB\xBF Scale=1\n", "S", "Scale", "1"},
      {"semicolon comment", "[GENERAL]\nScale = 1.5 ; bigger\n", "GENERAL", "Scale", "1.5"},
      {"semicolon inside a value", "[S]\nTexture=a;b.png\n", "S", "Texture", "a"},
      {"space-slash-slash comment", "[S]\nKey=value //note\n", "S", "Key", "value"},
      {"slashes without a space", "[S]\nKey=value//note\n", "S", "Key", "value//note"},
      {"only the last space-slash-slash", "[S]\nKey=a //b //c\n", "S", "Key", "a //b"},
      {"slashes in the first column make a key", "[S]\n//note\n", "S", "//note", ""},
      {"indented slashes are a comment", "[S]\n   //note\n", "S", "//note", std::nullopt},
      {"number sign is no comment", "[S]\n#Size=3\n", "S", "#Size", "3"},
      {"header name is trimmed", "[ GENERAL ]\nA=1\n", "GENERAL", "A", "1"},
      {"empty header names the empty section", "[]\nA=1\n", "", "A", "1"},
      {"keys before any header", "A=1\n[S]\nB=2\n", "", "A", "1"},
      {"... are not in the first section", "A=1\n[S]\nB=2\n", "S", "A", std::nullopt},
      {"first definition wins", "[S]\nSize=1\nSize=2\n", "S", "Size", "1"},
      {"repeated header merges", "[GEAR]\nA=1\n[X]\n[GEAR]\nB=2\nA=3\n", "GEAR", "B", "2"},
      {"... first still wins", "[GEAR]\nA=1\n[X]\n[GEAR]\nB=2\nA=3\n", "GEAR", "A", "1"},
      {"further equals signs belong to the value", "[S]\nK=v=w\n", "S", "K", "v=w"},
      {"line without equals is a key", "[S]\nJustAKey\n", "S", "JustAKey", ""},
      {"header without closing bracket is a key", "[S\nK=1\n", "", "[S", ""},
      {"CR LF line ends", "[S]\r\nK=v\r\n", "S", "K", "v"},
      {"key and value trimmed", "[S]\n\t K \t=  \tv  \n", "S", "K", "v"},
      {"vertical tab and form feed are whitespace", "[S]\n\vK=v\f\n", "S", "K", "v"},
      {"high bytes are not whitespace", "[S]\nK=\xA0v\xA0\n", "S", "K", "\xA0v\xA0"},
      {"sections are case-sensitive", "[general]\nScale=2\n", "GENERAL", "Scale", std::nullopt},
      {"keys are case-sensitive", "[GENERAL]\nscale=2\n", "GENERAL", "Scale", std::nullopt},
      {"last line without line feed", "[S]\nK=v", "S", "K", "v"},
      {"empty file", "", "", "", std::nullopt},
      {"Ctrl-Z ends the last line", "[S]\nTexture=bg.png\x1A", "S", "Texture", "bg.png"},
      {"Ctrl-Z ends the file", "[S]\nA=1\x1A\nB=2\n", "S", "B", std::nullopt},
      {"... also inside a value", "[S]\nA=x\x1Ay\n", "S", "A", "x"},
  };
  for (const StoredCase& c : cases) {
    IniReader reader = Parse(c.text);
    // A missing entry is expected to return the marker itself, so one comparison serves stored and
    // absent keys alike.
    EXPECT_EQ(reader.GetValue(c.section, c.key, kAbsent), c.value.value_or(kAbsent)) << c.what;
  }
}

TEST_F(IniFileTest, ReadIntegerFollowsStrtollWithTheHexPrefixRule) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  // The base is 16 only if the text begins with 0x or 0X, so -0x10 is read in base 10 and gives 0.
  // Trailing characters are ignored. The default 99 is returned when nothing converts or the value
  // leaves the 64-bit range; a bare 0x still converts its 0.
  const Case cases[] = {
      {"0xFFFFFFFF", 0xFFFFFFFF},
      {"0XFF00FF00", 0xFF00FF00},
      {"-1", -1},
      {"FF00FF00", 99},  // no prefix and a letter first: nothing converts
      {"12abc", 12},
      {"0x", 0},
      {"-0x10", 0},  // base 10: stops at the x
      {"0xg", 0},
      {"08", 8},  // never octal
      {"1e3", 1},
      {"+5", 5},
      {"", 99},
      {"abc", 99},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", 99},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"-9223372036854775809", 99},
      {"0x7FFFFFFFFFFFFFFF", std::numeric_limits<int64_t>::max()},
      {"0x8000000000000000", 99},
  };
  for (const Case& c : cases) {
    IniReader reader = Parse(std::string("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(reader.ReadInteger("S", "K", 99), c.expected) << c.text;
  }
  IniReader reader = Parse("[S]\nColor=0xFFFFFFFF\n");
  // 0xFFFFFFFF is read as 4294967295, not -1, and the cast to 32 bits keeps the pattern that
  // colours need.
  EXPECT_EQ(static_cast<uint32_t>(reader.ReadInteger("S", "Color", 0)), 0xFFFFFFFFu);
  EXPECT_EQ(reader.ReadInteger("S", "Missing", -7), -7);
  EXPECT_EQ(reader.ReadInteger("Missing", "Color", 3), 3);
}

TEST_F(IniFileTest, ReadFloatFollowsAtof) {
  struct Case {
    const char* text;
    float expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Unlike ReadInteger, a value that is present but does not convert gives 0 and not the default
  // 5.5. Overflow gives infinity: 1e400 is too large even for a double, while 1e39 fits a double
  // but not a float.
  const Case cases[] = {
      {"1.5", 1.5f},  {"abc", 0.0f},    {"", 0.0f},       {"2.5e1", 25.0f}, {"-0.75", -0.75f},
      {"1,5", 1.0f},  {".5", 0.5f},     {"5.", 5.0f},     {"0x1p3", 8.0f},  {"0x", 0.0f},
      {"1e400", inf}, {"-1e400", -inf}, {"1e-400", 0.0f}, {"12px", 12.0f},  {"+3", 3.0f},
      {"inf", inf},   {"1e", 1.0f},     {"--1", 0.0f},    {"0.22", 0.22f},  {"3.4e38", 3.4e38f},
      {"1e39", inf},
  };
  for (const Case& c : cases) {
    IniReader reader = Parse(std::string("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(reader.ReadFloat("S", "K", 5.5f), c.expected) << c.text;
  }
  IniReader reader = Parse("[S]\nK=nan\n");
  // NaN is unequal to itself, so it cannot go in the table above.
  EXPECT_TRUE(std::isnan(reader.ReadFloat("S", "K", 5.5f)));
}

TEST_F(IniFileTest, MissingFloatGivesTheDefaultAtSixDecimals) {
  IniReader reader = Parse("[S]\n");
  // The default is turned into text with six decimals and read back: 0.1234567 becomes 0.123457. A
  // default needing more decimals therefore comes back rounded.
  EXPECT_EQ(reader.ReadFloat("S", "K", 0.1234567f), 0.123457f);
  EXPECT_EQ(reader.ReadFloat("S", "K", 0.22f), 0.22f);
  EXPECT_EQ(reader.ReadFloat("S", "K", -1.0f), -1.0f);
  EXPECT_EQ(reader.ReadFloat("S", "K", 128.0f), 128.0f);
}

TEST_F(IniFileTest, ReadStringRemovesOneQuoteAtEachEnd) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Either kind of quote is removed, and the two ends need not match or both be present. Doubled
  // quotes lose just the outer one, and a lone quote leaves an empty string.
  const Case cases[] = {
      {"\"quoted\"", "quoted"},
      {"\"mixed'", "mixed"},
      {"'", ""},
      {"\"", ""},
      {"''", ""},
      {"\"\"x\"\"", "\"x\""},
      {"a\"b", "a\"b"},
      {"", ""},
      {"plain", "plain"},
      {"'open", "open"},
  };
  for (const Case& c : cases) {
    IniReader reader = Parse(std::string("[S]\nK=") + c.text + "\n");
    EXPECT_EQ(reader.ReadString("S", "K", "default"), c.expected) << c.text;
  }
  IniReader reader = Parse("[S]\n");
  // Quotes are removed from stored values, not from the caller's default.
  EXPECT_EQ(reader.ReadString("S", "K", "\"as given\""), "\"as given\"");
}

TEST_F(IniFileTest, LongStringsComeBackWhole) {
  std::string longValue(1000, 'x');
  // One different letter inside the run makes a shifted or repeated stretch visible, which a
  // string of equal letters would hide.
  longValue[254] = 'y';
  IniReader reader = Parse("[S]\nK=\"" + longValue + "\"\n");
  EXPECT_EQ(reader.ReadString("S", "K", ""), longValue);
}

TEST_F(IniFileTest, NamesResolveAgainstTheGamesFolder) {
  // The two files hold different texts, so the value read tells which of them was opened.
  folder.Write("scripts/Dashwright.ini", "[S]\nWhere=scripts\n");
  folder.Write("Racer.ini", "[S]\nWhere=beside the exe\n");

  // A relative name is joined to the folder of the executable.
  IniReader relative("scripts\\Dashwright.ini");
  EXPECT_EQ(relative.path, "C:\\Games\\Racer\\scripts\\Dashwright.ini");
  EXPECT_EQ(relative.ReadString("S", "Where", ""), "scripts");

  // An empty name stands for the executable's own path with its extension replaced by .ini.
  IniReader own("");
  EXPECT_EQ(own.path, "C:\\Games\\Racer\\Racer.ini");
  EXPECT_EQ(own.ReadString("S", "Where", ""), "beside the exe");

  IniReader absolute("C:\\Games\\Racer\\scripts\\Dashwright.ini");
  EXPECT_EQ(absolute.path, "C:\\Games\\Racer\\scripts\\Dashwright.ini");
  EXPECT_EQ(absolute.ReadString("S", "Where", ""), "scripts");

  // A colon anywhere makes the name absolute: nothing is looked up beside
  // the executable.
  folder.Write("x:y.ini", "[S]\nWhere=beside the exe\n");
  // The file just written would be found if the name were joined to the folder, so the empty
  // sections show that it was not.
  IniReader colon("x:y.ini");
  EXPECT_EQ(colon.path, "x:y.ini");
  EXPECT_TRUE(colon.sections.empty());
}

TEST_F(IniFileTest, ExecutableWithoutPeriodGainsTheExtension) {
  standin::SetGameFolder(folder.path(), "C:\\Games\\Racer\\Racer");
  EXPECT_EQ(IniReader("").path, "C:\\Games\\Racer\\Racer.ini");
  // The extension is taken from the last period of the whole path. Here that period is in the
  // folder name, so everything from .v2 on is replaced.
  standin::SetGameFolder(folder.path(), "C:\\Games\\Racer.v2\\Racer");
  EXPECT_EQ(IniReader("").path, "C:\\Games\\Racer.ini");
}

TEST_F(IniFileTest, MissingFileIsAnEmptyReader) {
  // A file that cannot be found raises no error: the reader is built without sections, and the
  // reads below return their defaults.
  IniReader reader("scripts\\nothing.ini");
  EXPECT_TRUE(reader.sections.empty());
  EXPECT_EQ(reader.ReadInteger("S", "K", 4), 4);
  EXPECT_EQ(reader.ReadFloat("S", "K", 2.5f), 2.5f);
  EXPECT_EQ(reader.ReadString("S", "K", "d"), "d");
}

TEST(IniTrim, ByteOrderMarksGoOnEveryTrim) {
  struct Case {
    std::string text;
    bool left, right;
    std::string expected;
  };
  // The flags govern whitespace alone: byte-order marks at the start go even when both are false,
  // and repeated ones go too. With left trimming, marks and blanks are removed in any mixture. An
  // incomplete mark of two bytes is ordinary text and stays.
  const Case cases[] = {
      {"\xEF\xBB\xBF\xEF\xBB\xBF key ", false, true, " key"},
      {"\xEF\xBB\xBF key ", true, false, "key "},
      {"\xEF\xBB\xBF", false, false, ""},
      {"\xEF\xBB", true, true, "\xEF\xBB"},
      {" \xEF\xBB\xBF key", true, true, "key"},
      {" \xEF\xBB\xBF\t\xEF\xBB\xBF key", true, false, "key"},
      {"\t\n\v\f\r x \t\n\v\f\r", true, true, "x"},
  };
  for (const Case& c : cases) {
    // Trim changes its argument in place as well as returning the result, so it works on a copy
    // and both are checked.
    std::string text = c.text;
    EXPECT_EQ(IniReader::Trim(text, c.left, c.right), c.expected);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(IniStartsWith, ComparesThroughLowerCaseUnlessCaseSensitive) {
  EXPECT_TRUE(IniReader::StartsWith("0XFF", "0x", false));
  EXPECT_FALSE(IniReader::StartsWith("0XFF", "0x", true));
  EXPECT_TRUE(IniReader::StartsWith("0xFF", "0x", true));
  // A text shorter than the prefix does not match, while an empty prefix matches.
  EXPECT_FALSE(IniReader::StartsWith("0", "0x", false));
  EXPECT_TRUE(IniReader::StartsWith("abc", "", true));
}

TEST(IniLines, CarryTheirLineNumbers) {
  std::vector<IniLine> lines;
  // Comments and blank lines are not passed on but still count, so the four lines delivered are
  // numbered 2, 4, 6 and 7. The carriage return after Key=1 is dropped from the value.
  IniReader::ForEachLine("; comment\n[A]\n\nKey=1\r\n  \nloose\n[B",
                         [&](const IniLine& line) { lines.push_back(line); });
  // Stops here on a wrong count, since the checks below index the vector.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].number, 2);
  EXPECT_EQ(lines[0].kind, IniLine::kHeader);
  EXPECT_EQ(lines[0].name, "A");
  EXPECT_EQ(lines[1].number, 4);
  EXPECT_TRUE(lines[1].hasEquals);
  EXPECT_EQ(lines[1].value, "1");
  // This flag separates a bare word from a key with an empty value, which both have no value text.
  EXPECT_EQ(lines[2].number, 6);
  EXPECT_FALSE(lines[2].hasEquals);
  // The last line has no line feed and is still delivered. Without its closing bracket it is an
  // entry, and the bracket stays in the name.
  EXPECT_EQ(lines[3].number, 7);
  EXPECT_EQ(lines[3].kind, IniLine::kEntry);
  EXPECT_EQ(lines[3].name, "[B");
}

}  // namespace
