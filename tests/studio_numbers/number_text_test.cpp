// Numbers written and read as <charconv> does, by the library where it has
// floating point and by the written-out functions everywhere: the studio's
// WebAssembly build runs these tables (and the reader's own number tests)
// under node with the written-out ones, the other builds hold those to the
// library's over a sweep of every kind of float.
#include "config/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Written {
  float value;
  const char* fixed6;
  const char* general6;
  const char* shortest;
};

// The telemetry and HUD values the debug overlay and the checker write, and
// the edges of float: the largest, the smallest normal and denormal, whole
// numbers past 2^24, the lengths where fixed and scientific trade places.
const Written kWritten[] = {
    {0.0f, "0.000000", "0", "0"},
    {-0.0f, "-0.000000", "-0", "-0"},
    {1, "1.000000", "1", "1"},
    {-1.5f, "-1.500000", "-1.5", "-1.5"},
    {0.1f, "0.100000", "0.1", "0.1"},
    {1.1f, "1.100000", "1.1", "1.1"},
    {7500, "7500.000000", "7500", "7500"},
    {9000.5f, "9000.500000", "9000.5", "9000.5"},
    {187.4f, "187.399994", "187.4", "187.4"},
    {12.5f, "12.500000", "12.5", "12.5"},
    {0.72f, "0.720000", "0.72", "0.72"},
    {0.35f, "0.350000", "0.35", "0.35"},
    {-20, "-20.000000", "-20", "-20"},
    {0.3f, "0.300000", "0.3", "0.3"},
    {0.001f, "0.001000", "0.001", "0.001"},
    {3.14159265f, "3.141593", "3.14159", "3.1415927"},
    {100.0f / 3, "33.333332", "33.3333", "33.333332"},
    {1e-5f, "0.000010", "1e-05", "1e-05"},
    {2.5e-7f, "0.000000", "2.5e-07", "2.5e-07"},
    {1000000, "1000000.000000", "1e+06", "1e+06"},
    {1e7f, "10000000.000000", "1e+07", "1e+07"},
    {1e10f, "10000000000.000000", "1e+10", "1e+10"},
    {16777216, "16777216.000000", "1.67772e+07", "16777216"},
    {123456792, "123456792.000000", "1.23457e+08", "123456792"},
    {FLT_MAX, "340282346638528859811704183484516925440.000000", "3.40282e+38", "3.4028235e+38"},
    {FLT_MIN, "0.000000", "1.17549e-38", "1.1754944e-38"},
    {1e-45f, "0.000000", "1.4013e-45", "1e-45"},
    {INFINITY, "inf", "inf", "inf"},
    {-INFINITY, "-inf", "-inf", "-inf"},
    {NAN, "nan", "nan", "nan"},
};

TEST(NumberText, WritesAsCharconv) {
  for (const Written& row : kWritten) {
    SCOPED_TRACE(row.shortest);
    EXPECT_EQ(number_text::Fixed(row.value, 6), row.fixed6);
    EXPECT_EQ(number_text::General(row.value, 6), row.general6);
    EXPECT_EQ(number_text::Shortest(row.value), row.shortest);
    EXPECT_EQ(number_text::portable::Fixed(row.value, 6), row.fixed6);
    EXPECT_EQ(number_text::portable::General(row.value, 6), row.general6);
    EXPECT_EQ(number_text::portable::Shortest(row.value), row.shortest);
    // Into a buffer: all of it, or nothing when it does not fit.
    char text[32];
    const size_t length = std::strlen(row.shortest);
    for (auto shortestTo : {&number_text::ShortestTo, &number_text::portable::ShortestTo}) {
      std::to_chars_result r = shortestTo(text, text + sizeof text, row.value);
      EXPECT_EQ(std::string(text, r.ptr), row.shortest);
      r = shortestTo(text, text + length - 1, row.value);
      EXPECT_EQ(r.ec, std::errc::value_too_large);
      EXPECT_EQ(r.ptr, text + length - 1);
    }
  }
}

enum Outcome { kOk, kInvalid, kOutOfRange };
constexpr std::chars_format kGeneral = std::chars_format::general;
constexpr std::chars_format kHex = std::chars_format::hex;
// What the value is left as when nothing is read.
constexpr double kUntouched = -777;

struct Read {
  const char* text;
  std::chars_format format;
  double value;
  int length;  // of the number read
  Outcome outcome;
};

// Correct rounding (halfway cases, the smallest denormal, the largest
// double), numbers that stop early (an exponent without digits, a point
// alone), the words, and what lies beyond double's range both ways.
const Read kRead[] = {
    {"1.5", kGeneral, 1.5, 3, kOk},
    {"187.4", kGeneral, 187.4, 5, kOk},
    {"7500.000000", kGeneral, 7500, 11, kOk},
    {"0.1", kGeneral, 0.1, 3, kOk},
    {"-1.5", kGeneral, -1.5, 4, kOk},
    {".5", kGeneral, 0.5, 2, kOk},
    {"5.", kGeneral, 5, 2, kOk},
    {"1e", kGeneral, 1, 1, kOk},
    {"1e+", kGeneral, 1, 1, kOk},
    {"1e+5x", kGeneral, 1e5, 4, kOk},
    {"1x", kGeneral, 1, 1, kOk},
    {"9007199254740993", kGeneral, 9007199254740992.0, 16, kOk},
    {"2.2250738585072011e-308", kGeneral, 0x0.fffffffffffffp-1022, 23, kOk},
    {"1.7976931348623157e308", kGeneral, DBL_MAX, 22, kOk},
    {"4.9e-324", kGeneral, 0x0.0000000000001p-1022, 8, kOk},
    {"1e-310", kGeneral, 0x0.012688b70e62bp-1022, 6, kOk},
    {"2.4703282292062328e-324", kGeneral, 0x0.0000000000001p-1022, 23, kOk},
    {"0e999999", kGeneral, 0, 8, kOk},
    {"00000.000e-99999", kGeneral, 0, 16, kOk},
    {"inf", kGeneral, INFINITY, 3, kOk},
    {"INFINITY", kGeneral, INFINITY, 8, kOk},
    {"infinit", kGeneral, INFINITY, 3, kOk},
    {"nan", kGeneral, NAN, 3, kOk},
    {"nan(123)", kGeneral, NAN, 8, kOk},
    {"nan(", kGeneral, NAN, 3, kOk},
    {"-nan", kGeneral, -NAN, 4, kOk},
    {"1e400", kGeneral, kUntouched, 5, kOutOfRange},
    {"1e-400", kGeneral, kUntouched, 6, kOutOfRange},
    {"-1e-400", kGeneral, kUntouched, 7, kOutOfRange},
    {"1.7976931348623159e308", kGeneral, kUntouched, 22, kOutOfRange},
    {"2.4703282292062327e-324", kGeneral, kUntouched, 23, kOutOfRange},
    {".", kGeneral, kUntouched, 0, kInvalid},
    {"-", kGeneral, kUntouched, 0, kInvalid},
    {"+1", kGeneral, kUntouched, 0, kInvalid},
    {" 1", kGeneral, kUntouched, 0, kInvalid},
    {"e5", kGeneral, kUntouched, 0, kInvalid},
    {"1.8p3", kHex, 12, 5, kOk},
    {"ABC.8", kHex, 2748.5, 5, kOk},
    {"ff", kHex, 255, 2, kOk},
    {"1e", kHex, 30, 2, kOk},
    {"1p", kHex, 1, 1, kOk},
    {"1p+", kHex, 1, 1, kOk},
    {"1p-1074", kHex, 0x0.0000000000001p-1022, 7, kOk},
    {"1p-1075", kHex, kUntouched, 7, kOutOfRange},
    {"0.0001p-1070", kHex, kUntouched, 12, kOutOfRange},
    {"1.fffffffffffff8p1023", kHex, kUntouched, 21, kOutOfRange},
};

bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

Outcome OutcomeOf(std::errc ec) {
  return ec == std::errc() ? kOk : ec == std::errc::invalid_argument ? kInvalid : kOutOfRange;
}

TEST(NumberText, ReadsAsCharconv) {
  using ReadFunction =
      std::from_chars_result (*)(const char*, const char*, double&, std::chars_format);
  for (ReadFunction read : {&number_text::Read, &number_text::portable::Read}) {
    for (const Read& row : kRead) {
      SCOPED_TRACE(row.text);
      double value = kUntouched;
      const char* end = row.text + std::strlen(row.text);
      const std::from_chars_result result = read(row.text, end, value, row.format);
      EXPECT_EQ(OutcomeOf(result.ec), row.outcome);
      EXPECT_EQ(result.ptr - row.text, row.length);
      EXPECT_TRUE(SameDouble(value, row.value)) << value;
    }
  }
}

#if defined(__cpp_lib_to_chars)

// Every 16411th bit pattern of float, both signs: normals and denormals of
// every exponent, with every length of shortest text.
std::vector<float> SweepOfFloats() {
  std::vector<float> values;
  for (uint32_t bits = 0; bits < 0x7F800000u; bits += 16411) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
    values.push_back(-value);
  }
  return values;
}

TEST(NumberText, PortableWritesAsTheLibraryOverASweep) {
  int differences = 0;
  for (float value : SweepOfFloats()) {
    char text[512];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    if (number_text::portable::Shortest(value) != std::string(text, r.ptr) && differences++ < 5)
      ADD_FAILURE() << "shortest of " << std::hexfloat << value;
    r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    if (number_text::portable::General(value, 6) != std::string(text, r.ptr) && differences++ < 5)
      ADD_FAILURE() << "general of " << std::hexfloat << value;
  }
  EXPECT_EQ(differences, 0);
}

// Each float of the sweep as the three texts above and cut short, in both
// formats, from the start of its digits.
TEST(NumberText, PortableReadsAsTheLibraryOverASweep) {
  int differences = 0;
  for (float value : SweepOfFloats()) {
    for (std::chars_format format : {kGeneral, kHex}) {
      char text[512];
      const std::to_chars_result r =
          std::to_chars(text, text + sizeof text, static_cast<double>(value) * 3, format);
      for (const char* end = r.ptr; end > text; end -= 3) {
        double mine = kUntouched, theirs = kUntouched;
        const auto a = number_text::portable::Read(text, end, mine, format);
        const auto b = std::from_chars(text, end, theirs, format);
        if ((a.ptr != b.ptr || a.ec != b.ec || !SameDouble(mine, theirs)) && differences++ < 5)
          ADD_FAILURE() << std::string(text, static_cast<size_t>(end - text));
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

#endif

}  // namespace
