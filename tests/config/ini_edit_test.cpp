/*
 * Tests EditIniValue, which takes the text of an INI file and returns it with one value changed or
 * added, together with the line it wrote or an error. Results are compared byte for byte and then
 * read back through IniReader, so an edit has to hold for the reader as well as look right.
 * Further tests chain edits on each other's output and pass input that must be refused. The
 * fixture names a temporary folder as the game folder before IniReader opens a file by its
 * relative name.
 */
#include "config/ini_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "config/ini_reader.h"
#include "standin/control.h"
#include "support/temp_folder.h"

namespace {

constexpr char kExe[] = "C:\\Games\\Racer\\Racer.exe";

// A HUD file as the art tool writes it, CR LF and all.
const std::string kHud =
    "; Sizes and positions are in units of a screen\r\n"
    "; 1080 high.\r\n"
    "\r\n"
    "[TACHOMETER_GAUGE]\r\n"
    "Enabled=1\r\n"
    "Size=360\r\n"
    "PositionX=40\r\n"
    "PositionY=40\r\n"
    "ArrowScale=0.84\r\n"
    "\r\n"
    "[SPEEDOMETER_DIGITAL]\r\n"
    "Enabled=1\r\n"
    "Size=38\r\n"
    "\r\n";

// The settings as an author keeps them: notes, spacing of their own, LF.
const std::string kSettings =
    "; Dashwright settings.\n"
    "[GENERAL]\n"
    "  Scale = 1.0   ; size of the whole HUD\n"
    "OffsetX=0.0 //moves it left\n"
    "Anchor=BottomRight\n"
    "HUDpath=\"Dashwright\\\"\n"
    "\n"
    "[HAZEL]\n"
    "ShakeAmount=0.0";

// `text` with its one occurrence of `from` written as `to`: an expected file
// that differs from its fixture in one place.
std::string With(const std::string& text, const std::string& from, const std::string& to) {
  // The second search starts one character further on and so finds a repeat: "PositionX=40" occurs
  // once in kHud, but "Enabled=1" occurs twice and would be reported.
  const size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
    ADD_FAILURE() << "the fixture holds \"" << from << "\" other than once";
  std::string result = text;
  // ADD_FAILURE does not leave the function, so a text that was not found must be handled here;
  // replace would throw on npos.
  return at == std::string::npos ? result : result.replace(at, from.size(), to);
}

struct EditCase {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  const char* value;
  std::string expected;
  int line;
};

class IniEditTest : public testing::Test {
 protected:
  void SetUp() override { standin::SetGameFolder(folder.path(), kExe); }

  // Each call writes to the same edit.ini, so a reader must keep what it parsed: the first test
  // still goes through `before` after the edited text has replaced the file.
  IniReader Read(const std::string& text) {
    folder.Write("edit.ini", text);
    return IniReader("edit.ini");
  }

  TempFolder folder;
};

TEST_F(IniEditTest, ChangesOnlyTheLineOfTheKeyInForce) {
  // New lines take the ending the text already uses, and an empty text gets CR LF. A new section
  // is set off by one blank line: kHud already ends with one, while kSettings lacks even a line
  // ending and gets two. The byte-order mark is split from the text after it because a hex escape
  // takes in every hex digit that follows, so "\xBF" and "Bottom" in one literal would swallow the
  // B.
  const EditCase cases[] = {
      {"a HUD key in place, CR LF kept", kHud, "TACHOMETER_GAUGE", "PositionX", "57.5",
       With(kHud, "PositionX=40", "PositionX=57.5"), 7},
      {"spacing and a semicolon note kept", kSettings, "GENERAL", "Scale", "1.25",
       With(kSettings, "Scale = 1.0 ", "Scale = 1.25 "), 3},
      {"a slashes note kept", kSettings, "GENERAL", "OffsetX", "-12",
       With(kSettings, "OffsetX=0.0 ", "OffsetX=-12 "), 4},
      {"quotes are part of the value written", kSettings, "GENERAL", "HUDpath", "\"Carbon\\\"",
       With(kSettings, "\"Dashwright", "\"Carbon"), 6},
      {"the last line without an ending stays so", kSettings, "HAZEL", "ShakeAmount", "0.35",
       With(kSettings, "ShakeAmount=0.0", "ShakeAmount=0.35"), 9},
      {"the first of two definitions is in force", "[GEAR]\nSize=30\nColor=0xFFFFFFFF\nSize=44\n",
       "GEAR", "Size", "32", "[GEAR]\nSize=32\nColor=0xFFFFFFFF\nSize=44\n", 2},
      {"a repeated header: the first stretch's key is in force",
       "[GEAR]\nSize=30\n[NOS]\nSize=5\n[GEAR]\nPositionX=12\n", "GEAR", "PositionX", "14",
       "[GEAR]\nSize=30\n[NOS]\nSize=5\n[GEAR]\nPositionX=14\n", 6},
      {"the name's case and indentation kept", "[BOOST]\n\tsize =20\n", "BOOST", "size", "22",
       "[BOOST]\n\tsize =22\n", 2},
      {"a byte-order mark before the first key",
       "\xEF\xBB\xBF"
       "Scale=1\n[S]\n",
       "", "Scale", "2",
       "\xEF\xBB\xBF"
       "Scale=2\n[S]\n",
       1},
      {"a mark between the equals sign and the value",
       "[GENERAL]\nAnchor= \xEF\xBB\xBF"
       "Bottom\n",
       "GENERAL", "Anchor", "TopLeft",
       "[GENERAL]\nAnchor= \xEF\xBB\xBF"
       "TopLeft\n",
       2},
      {"a key written without a value gets one", "[NOS_LINIAR]\nEnabled ; off\n", "NOS_LINIAR",
       "Enabled", "1", "[NOS_LINIAR]\nEnabled=1 ; off\n", 2},
      {"an empty value filled", "[GEAR]\nTexture=\r\n", "GEAR", "Texture", "gear.dds",
       "[GEAR]\nTexture=gear.dds\r\n", 2},
      {"an absent key after the section's last key, before its blank line", kHud,
       "TACHOMETER_GAUGE", "ArrowMinAngle", "-30",
       With(kHud, "ArrowScale=0.84\r\n", "ArrowScale=0.84\r\nArrowMinAngle=-30\r\n"), 10},
      {"an absent key on the last line without an ending", kSettings, "HAZEL", "Extra", "1",
       kSettings + "\nExtra=1", 10},
      {"an absent key of a repeated section goes to its first stretch",
       "[GEAR]\nSize=30\n\n[NOS]\nSize=5\n[GEAR]\nPositionX=12\n", "GEAR", "Color", "0xFFEEF2F7",
       "[GEAR]\nSize=30\nColor=0xFFEEF2F7\n\n[NOS]\nSize=5\n[GEAR]\nPositionX=12\n", 3},
      {"an absent key of an empty section", "[GEAR]\n\n[NOS]\nSize=5\n", "GEAR", "Size", "40",
       "[GEAR]\nSize=40\n\n[NOS]\nSize=5\n", 2},
      {"an absent section at the end, after a blank line", kHud, "GEAR", "Enabled", "0",
       kHud + "[GEAR]\r\nEnabled=0\r\n", 16},
      {"an absent section after a last line without an ending", kSettings, "BOOST", "Size", "80",
       kSettings + "\n\n[BOOST]\nSize=80", 12},
      {"an absent section in an empty file", "", "GEAR", "Size", "40", "[GEAR]\r\nSize=40\r\n", 2},
      {"text after a Ctrl-Z is not read: a new key goes before it",
       "[GEAR]\nSize=1\n\x1A[NOS]\nSize=2\n", "NOS", "Size", "3",
       "[GEAR]\nSize=1\n\n[NOS]\nSize=3\n\x1A[NOS]\nSize=2\n", 5},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    const IniEditResult edit = EditIniValue(c.text, c.section, c.key, c.value);
    ASSERT_EQ(edit.error, "");
    EXPECT_EQ(edit.text, c.expected);
    EXPECT_EQ(edit.line, c.line);

    // Read back, the key has its new value and every other key its old one.
    const IniReader before = Read(c.text);
    const IniReader after = Read(edit.text);
    // The default "<absent>" makes a key that the reader cannot find differ from each value
    // written.
    EXPECT_EQ(after.GetValue(c.section, c.key, "<absent>"), c.value);
    for (const auto& [section, keys] : before.sections) {
      for (const auto& [key, value] : keys) {
        // The names are compared exactly, so a case must spell its section and key as the reader
        // holds them.
        if (section == c.section && key == c.key) continue;
        EXPECT_EQ(after.GetValue(section.c_str(), key.c_str(), "<absent>"), value)
            << section << "/" << key;
      }
    }
  }
}

TEST_F(IniEditTest, ARepeatedEditLeavesOneLineChanged) {
  // PositionY starts at 40 and the last edit below sets it to 40 again, so the result must equal
  // kHud byte for byte. Going from 43.25 to 40 also shows that a shorter value leaves no digits
  // behind.
  IniEditResult edit = EditIniValue(kHud, "TACHOMETER_GAUGE", "PositionY", "41");
  for (const char* value : {"42", "43.25", "40"})
    edit = EditIniValue(edit.text, "TACHOMETER_GAUGE", "PositionY", value);
  EXPECT_EQ(edit.text, kHud);
}

TEST_F(IniEditTest, WhatTheDialectCannotHoldIsRefused) {
  // Written out, each of these would read back as something else: "36;0" would give 36, and the
  // line break would put a [GEAR] header in the middle of the gauge's keys.
  const struct {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"a semicolon would start a note", "TACHOMETER_GAUGE", "Size", "36;0"},
      {"a line break", "TACHOMETER_GAUGE", "Size", "36\n[GEAR]"},
      {"slashes after a blank would start a note", "TACHOMETER_GAUGE", "Size", "36 //x"},
      {"a blank at the end is trimmed away", "TACHOMETER_GAUGE", "Size", "36 "},
      {"a blank at the start is trimmed away", "GEAR", "Size", " 36"},
      {"a key name with a semicolon", "TACHOMETER_GAUGE", "Arrow;Scale", "1"},
      {"a section name with a line break", "GE\nAR", "Size", "1"},
      {"a Ctrl-Z would end the file", "TACHOMETER_GAUGE", "Size", "3\x1A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const IniEditResult edit = EditIniValue(kHud, c.section, c.key, c.value);
    EXPECT_NE(edit.error, "");
    // A refusal hands back the input unchanged, so the text stays whole even for a caller that
    // goes on to use it.
    EXPECT_EQ(edit.text, kHud);
  }
}

}  // namespace
