// Number conversions of the INI dialect: the rules of C's strtoll and atof,
// but never consulting the process's locale, because a game may switch the
// C locale to one whose decimal separator is a comma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct IniInteger {
  int64_t value = 0;
  bool converted = false;  // at least one digit was taken
  bool overflow = false;   // the digits do not fit into 64 signed bits
  size_t end = 0;          // where the conversion stopped
};

struct IniFloat {
  double value = 0.0;
  bool converted = false;
  size_t end = 0;
};

// strtoll in the given base (10 or 16; in base 16 a "0x" or "0X" prefix is
// taken). On overflow `value` is clamped as strtoll clamps it.
IniInteger ParseIniInteger(std::string_view text, int base);

// atof: decimal or hexadecimal floating point, infinities and NaNs; a value
// beyond the range of double becomes an infinity or zero of its sign.
IniFloat ParseIniFloat(std::string_view text);

// True for exactly the bytes that isspace accepts in the "C" locale.
bool IsIniSpace(char c);
