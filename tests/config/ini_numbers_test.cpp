/*
 * Checks the INI number parsers against the C library, then checks that reading numbers from a
 * file does not depend on the locale. The first two tests run one shared table of texts through
 * strtod or strtoll and compare value, end position and success. They need the C locale, the one a
 * program starts in. The last test switches to a decimal comma and expects the same results as
 * before.
 */
#include "config/ini_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/ini_reader.h"
#include "standin/control.h"
#include "support/comma_locale.h"
#include "support/temp_folder.h"

namespace {

// Texts whose conversions differ in the corners: signs, prefixes, exponents,
// ranges, special values and stray characters.
const char* const kNumberTexts[] = {
    "0",
    "-0",
    "+0",
    "7",
    "-7",
    "+7",
    "08",
    "12abc",
    "0x",
    "0X",
    "0x1F",
    "0XfF",
    "0xg",
    "0x-1",
    "-0x10",
    "0x.8",
    "0x.g",
    "0x1p3",
    "0x1.8p1",
    "0x1p-1080",
    "0x1p2000",
    "0x1P",
    "0x1p+-4",
    "-0x1p+-4444",
    "0x1.8p-+2",
    "0x1p+",
    "0x1p-",
    "1.5",
    "-1.5",
    ".5",
    "5.",
    ".",
    "-.",
    "e5",
    ".e5",
    "1e",
    "1e+",
    "1e-2",
    "1E5",
    "1e400",
    "-1e400",
    "1e-400",
    "-1e-400",
    "1e-310",
    "0.000000000000000000000000000001e-300",
    "100000000000000000000000000000000000000000000000000000e300",
    "inf",
    "-INF",
    "infinity",
    "Infinit",
    "nan",
    "NaN(1a_)",
    "nan(",
    "--1",
    "+-1",
    "-+1",
    "1,5",
    "1 5",
    " 5",
    "\t-3",
    "\xA0"
    "5",
    "abc",
    "",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "0x7FFFFFFFFFFFFFFF",
    "0x8000000000000000",
    "-0x8000000000000000",
    "99999999999999999999999999",
    "3.4028235e38",
    "3.4028236e38",
    "1.17549435e-38",
    "1e-46",
    "0.22",
    "0x1.fffffep127",
    "0x1.ffffffp127",
};

// Plain equality is too strict for NaN, which is unequal to itself, and too loose for zero, where
// -0 equals 0. Any two NaNs therefore match, and the signs are compared separately.
bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

TEST(IniNumbers, FloatsConvertAsStrtodInTheCLocale) {
  for (const char* text : kNumberTexts) {
    char* end = nullptr;
    double expected = std::strtod(text, &end);
    IniFloat got = ParseIniFloat(text);
    EXPECT_EQ(got.converted, end != text) << text;
    // When nothing converts, only that fact is compared.
    if (end != text) {
      EXPECT_EQ(got.end, static_cast<size_t>(end - text)) << text;
      EXPECT_TRUE(SameDouble(got.value, expected))
          << text << ": " << got.value << " vs " << expected;
    }
  }
}

TEST(IniNumbers, IntegersConvertAsStrtollInEitherBase) {
  for (int base : {10, 16}) {
    for (const char* text : kNumberTexts) {
      char* end = nullptr;
      // strtoll sets errno on overflow but does not clear it on success, so a value left from an
      // earlier text would look like an overflow.
      errno = 0;
      long long expected = std::strtoll(text, &end, base);
      // Saved at once, before other calls can change errno.
      bool overflow = errno == ERANGE;
      IniInteger got = ParseIniInteger(text, base);
      EXPECT_EQ(got.converted, end != text) << base << " " << text;
      if (end == text) continue;
      EXPECT_EQ(got.end, static_cast<size_t>(end - text)) << base << " " << text;
      EXPECT_EQ(got.overflow, overflow) << base << " " << text;
      // Holds on overflow too: 9223372036854775808 gives the largest long long, with the overflow
      // flag set.
      EXPECT_EQ(got.value, expected) << base << " " << text;
    }
  }
}

TEST(IniNumbers, ReadingIgnoresACommaDecimalLocale) {
  TempFolder folder;
  standin::SetGameFolder(folder.path());
  folder.Write("test.ini", "[S]\nScale=1.5\nComma=1,5\nBig=2.5e3\n");
  // The file is read before the locale changes, but the numbers are converted in the ReadFloat
  // calls below, with the comma in force.
  IniReader reader("test.ini");

  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a comma decimal separator can be made here";
  // The locale is in force: the C library itself now reads the comma.
  ASSERT_EQ(std::strtod("1,5", nullptr), 1.5);
  EXPECT_EQ(reader.ReadFloat("S", "Scale", 0.0f), 1.5f);
  EXPECT_EQ(reader.ReadFloat("S", "Comma", 0.0f), 1.0f);
  EXPECT_EQ(reader.ReadFloat("S", "Big", 0.0f), 2500.0f);
  // Defaults pass through text as well. Were 0.75 written as 0,750000, it would come back as 0.
  EXPECT_EQ(reader.ReadFloat("S", "Missing", 0.75f), 0.75f);
  EXPECT_EQ(reader.ReadFloat("S", "Missing", 0.22f), 0.22f);
  EXPECT_EQ(ParseIniFloat("1,5").end, 1u);
}

}  // namespace
