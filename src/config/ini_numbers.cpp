#include "config/ini_numbers.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "config/number_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool IsHexDigit(char c) { return DigitValue(c) < 16; }

bool IsHexMark(std::string_view text, size_t at) {
  return text.size() >= at + 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
}

// "0x" followed by a hexadecimal digit, or for a float by a point and one:
// only then is the prefix taken, otherwise the 0 alone converts.
bool HasHexPrefix(std::string_view text, size_t at, bool fraction) {
  if (!IsHexMark(text, at) || text.size() < at + 3) return false;
  char next = text[at + 2];
  return IsHexDigit(next) ||
         (fraction && next == '.' && text.size() > at + 3 && IsHexDigit(text[at + 3]));
}

// Where the hexadecimal number at `at` (after "0x") ends, as strtod reads
// it. The C++ library's hex reading takes "p+-4" for an exponent of -4,
// where strtod stops before the "p": the number is cut after one sign, and
// an exponent without digits is then left out by the reading itself.
size_t HexNumberEnd(std::string_view text, size_t at) {
  size_t i = at;
  while (i < text.size() && IsHexDigit(text[i])) ++i;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IsHexDigit(text[i]); ++i) {
    }
  if (i >= text.size() || (text[i] != 'p' && text[i] != 'P')) return i;
  size_t exponent = i + 1;
  if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
  while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
  return exponent;
}

// For a number that lies beyond the range of double: whether it is too large
// rather than too small. `number` is the matched text without sign or "0x".
// The place of its first non-zero digit plus its exponent decides; numbers
// out of range are so far from 1 that nothing finer matters.
bool IsTooLarge(std::string_view number, bool hex) {
  size_t mark = number.find_first_of(hex ? "pP" : "eE");
  std::string_view mantissa = number.substr(0, mark);
  size_t point = std::min(mantissa.find('.'), mantissa.size());
  size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  long place =
      first < point ? static_cast<long>(point - first - 1) : -static_cast<long>(first - point);
  long exponent = 0;
  if (mark != std::string_view::npos) {
    size_t i = mark + 1;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    for (; i < number.size() && IsDigit(number[i]); ++i)
      if (exponent < 1000000000L) exponent = exponent * 10 + (number[i] - '0');
    if (negative) exponent = -exponent;
  }
  return place * (hex ? 4 : 1) + exponent > 0;
}

}  // namespace

bool IsIniSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

IniInteger ParseIniInteger(std::string_view text, int base) {
  IniInteger result;
  size_t i = 0;
  while (i < text.size() && IsIniSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (base == 16 && HasHexPrefix(text, i, false)) i += 2;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  size_t start = i;
  for (; i < text.size(); ++i) {
    int digit = DigitValue(text[i]);
    if (digit >= base) break;
    if (magnitude > (limit - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
      result.overflow = true;
    else
      magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  if (i == start) return result;
  result.converted = true;
  result.end = i;
  if (result.overflow) magnitude = limit;
  result.value = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
  return result;
}

IniFloat ParseIniFloat(std::string_view text) {
  IniFloat result;
  size_t i = 0;
  while (i < text.size() && IsIniSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // from_chars would take a minus of its own; a second sign is no number.
  if (i == text.size() || text[i] == '+' || text[i] == '-') return result;

  const char* last = text.data() + text.size();
  double magnitude = 0.0;
  std::from_chars_result parsed;
  bool hex = false;
  if (IsHexMark(text, i)) {
    if (!HasHexPrefix(text, i, true)) {
      // Only the 0 before the x converts.
      result.value = negative ? -0.0 : 0.0;
      result.converted = true;
      result.end = i + 1;
      return result;
    }
    hex = true;
    i += 2;
    parsed = number_text::Read(text.data() + i, text.data() + HexNumberEnd(text, i), magnitude,
                               std::chars_format::hex);
  } else {
    parsed = number_text::Read(text.data() + i, last, magnitude, std::chars_format::general);
  }
  if (parsed.ec == std::errc::invalid_argument) return result;
  if (parsed.ec == std::errc::result_out_of_range) {
    std::string_view number(text.data() + i, static_cast<size_t>(parsed.ptr - (text.data() + i)));
    magnitude = IsTooLarge(number, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  result.value = negative ? -magnitude : magnitude;
  result.converted = true;
  result.end = static_cast<size_t>(parsed.ptr - text.data());
  return result;
}
