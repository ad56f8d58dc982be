// Floating-point numbers as text in the "C" locale's form, whatever locale
// the game has set: what <charconv> writes and reads. The C++ library of the
// studio's WebAssembly build has no floating-point <charconv>; there the
// same results come from the functions in number_text::portable, written
// with the C library's exact printf and strtod. Both are built everywhere,
// so that the tests hold the portable ones to the library's.
#pragma once

#include <charconv>
#include <string>

namespace number_text {

// As to_chars(value, chars_format::fixed, precision): printf's "%.*f".
std::string Fixed(double value, int precision);
// As to_chars(value, chars_format::general, precision): printf's "%.*g".
std::string General(double value, int precision);
// As to_chars(value): the fewest characters that read back as `value`,
// fixed or scientific, fixed on a tie.
std::string Shortest(float value);
// As to_chars(first, last, value), into a buffer: the shortest text, or
// value_too_large with `last` when it does not fit.
std::to_chars_result ShortestTo(char* first, char* last, float value);
// As from_chars for chars_format::general and chars_format::hex: the
// longest number at `first` (a leading minus, no plus, no blanks, no "0x"),
// `value` left alone on invalid_argument and result_out_of_range.
std::from_chars_result Read(const char* first, const char* last, double& value,
                            std::chars_format format);

namespace portable {
std::string Fixed(double value, int precision);
std::string General(double value, int precision);
std::string Shortest(float value);
std::to_chars_result ShortestTo(char* first, char* last, float value);
std::from_chars_result Read(const char* first, const char* last, double& value,
                            std::chars_format format);
}  // namespace portable

}  // namespace number_text
