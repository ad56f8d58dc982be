#include "config/number_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <version>

namespace number_text {
namespace portable {
namespace {

std::string Printed(const char* format, int precision, double value) {
  const int length = std::snprintf(nullptr, 0, format, precision, value);
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, precision, value);
  return text;
}

// A decimal of n digits: digits × 10^(exponent - n + 1).
struct Decimal {
  uint64_t digits;
  int count;
  int exponent;
};

std::string Scientific(const Decimal& d) {
  const std::string digits = std::to_string(d.digits);
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char exponent[8];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                std::abs(d.exponent));
  return text + exponent;
}

bool ReadsBackAs(const Decimal& d, float value) {
  return std::strtof(Scientific(d).c_str(), nullptr) == value;
}

// The n-digit decimal next to `d`, above or below: the steps are ten times
// finer below a power of ten than above it.
Decimal Neighbour(Decimal d, bool up) {
  uint64_t lowest = 1;
  for (int i = 1; i < d.count; ++i) lowest *= 10;
  if (up) {
    if (++d.digits == lowest * 10) {
      d.digits = lowest;
      ++d.exponent;
    }
  } else if (d.digits == lowest) {
    d.digits = lowest * 10 - 1;
    --d.exponent;
  } else {
    --d.digits;
  }
  return d;
}

// The fewest significant digits that read back as `value` (positive and
// finite), the nearest to it among those.
Decimal ShortestDigits(float value) {
  for (int count = 1;; ++count) {
    // printf rounds exactly: the nearest decimal of `count` digits.
    const std::string text = Printed("%.*e", count - 1, value);
    const size_t mark = text.find('e');
    std::string digits = text.substr(0, 1) + (count > 1 ? text.substr(2, count - 1) : "");
    Decimal nearest{std::strtoull(digits.c_str(), nullptr, 10), count,
                    std::atoi(text.c_str() + mark + 1)};
    if (ReadsBackAs(nearest, value)) return nearest;
    // The nearest may lie just outside the values that read back as
    // `value` on its side, while the next one on the other side lies
    // inside them on that side.
    const bool above = std::strtod(text.c_str(), nullptr) > value;
    const Decimal other = Neighbour(nearest, !above);
    if (ReadsBackAs(other, value)) return other;
  }
}

bool IsDigitOf(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

bool StartsWithWord(const char* p, const char* last, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(last - p) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if ((p[i] | 0x20) != word[i]) return false;
  return true;
}

// The end of "inf", "infinity", "nan" or "nan(chars)" at `p`; `p` when none.
const char* SpecialEnd(const char* p, const char* last) {
  if (StartsWithWord(p, last, "infinity")) return p + 8;
  if (StartsWithWord(p, last, "inf")) return p + 3;
  if (!StartsWithWord(p, last, "nan")) return p;
  const char* end = p + 3;
  if (end < last && *end == '(') {
    const char* q = end + 1;
    while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
    if (q < last && *q == ')') return q + 1;
  }
  return end;
}

}  // namespace

std::string Fixed(double value, int precision) { return Printed("%.*f", precision, value); }

std::string General(double value, int precision) { return Printed("%.*g", precision, value); }

std::string Shortest(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  const Decimal d = ShortestDigits(std::fabs(value));
  const std::string scientific = Scientific(d);
  const std::string digits = std::to_string(d.digits);
  const int count = static_cast<int>(digits.size());
  std::string fixed;
  if (d.exponent >= count - 1) {
    // A whole number is written in full, every digit of its exact value.
    fixed = Printed("%.*f", 0, std::fabs(value));
  } else if (d.exponent >= 0) {
    fixed = digits.substr(0, static_cast<size_t>(d.exponent) + 1) + "." +
            digits.substr(static_cast<size_t>(d.exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + digits;
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

std::to_chars_result ShortestTo(char* first, char* last, float value) {
  const std::string text = Shortest(value);
  if (text.size() > static_cast<size_t>(last - first)) return {last, std::errc::value_too_large};
  return {std::copy(text.begin(), text.end(), first), std::errc()};
}

std::from_chars_result Read(const char* first, const char* last, double& value,
                            std::chars_format format) {
  const bool hex = format == std::chars_format::hex;
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  const char* numberStart = p;
  const char* end = SpecialEnd(p, last);
  const bool special = end != p;
  bool nonZero = true;
  if (!special) {
    nonZero = false;
    size_t digits = 0;
    for (; p < last && IsDigitOf(*p, hex); ++p, ++digits) nonZero = nonZero || *p != '0';
    if (p < last && *p == '.')
      for (++p; p < last && IsDigitOf(*p, hex); ++p, ++digits) nonZero = nonZero || *p != '0';
    if (digits == 0) return {first, std::errc::invalid_argument};
    end = p;
    // An exponent counts only with a digit in it.
    if (p < last && (*p | 0x20) == (hex ? 'p' : 'e')) {
      const char* q = p + 1;
      if (q < last && (*q == '+' || *q == '-')) ++q;
      if (q < last && IsDigitOf(*q, false)) {
        while (q < last && IsDigitOf(*q, false)) ++q;
        end = q;
      }
    }
  }
  // strtod reads the same text, given the prefix it wants for hexadecimal.
  // The sign is put on afterwards: WebAssembly's arithmetic may drop a
  // NaN's sign, its negation never does.
  const std::string text = (hex && !special ? "0x" : "") + std::string(numberStart, end);
  const double magnitude = std::strtod(text.c_str(), nullptr);
  const double parsed = negative ? -magnitude : magnitude;
  if (!special && (std::isinf(parsed) || (parsed == 0 && nonZero)))
    return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc()};
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)

namespace {

template <typename... Args>
std::string Charconv(Args... args) {
  char text[512];
  const std::to_chars_result printed = std::to_chars(text, text + sizeof text, args...);
  return printed.ec == std::errc() ? std::string(text, printed.ptr) : std::string();
}

}  // namespace

std::string Fixed(double value, int precision) {
  return Charconv(value, std::chars_format::fixed, precision);
}
std::string General(double value, int precision) {
  return Charconv(value, std::chars_format::general, precision);
}
std::string Shortest(float value) { return Charconv(value); }
std::to_chars_result ShortestTo(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::from_chars_result Read(const char* first, const char* last, double& value,
                            std::chars_format format) {
  return std::from_chars(first, last, value, format);
}

#else

std::string Fixed(double value, int precision) { return portable::Fixed(value, precision); }
std::string General(double value, int precision) { return portable::General(value, precision); }
std::string Shortest(float value) { return portable::Shortest(value); }
std::to_chars_result ShortestTo(char* first, char* last, float value) {
  return portable::ShortestTo(first, last, value);
}
std::from_chars_result Read(const char* first, const char* last, double& value,
                            std::chars_format format) {
  return portable::Read(first, last, value, format);
}

#endif

}  // namespace number_text
