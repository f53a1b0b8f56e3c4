#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace rt {

// Decimal text, with a minus sign for negative values.
std::string Str(std::int64_t value);
// The shortest decimal text that reads back as the same double: 323, 160.5, -1, 1e+300.
std::string StrOfDouble(double value);
// Str of a floating-point number (a template, so that integers keep to the overload above).
template <class T>
requires std::floating_point<T> std::string Str(T value) {
    return StrOfDouble(static_cast<double>(value));
}
// A double as an Int32: truncated toward zero; beyond the Int32 range the nearest limit, and 0
// for not a number.
std::int32_t DoubleToInt32(double value);
// Hexadecimal text in upper case without a prefix; negative values as their 32-bit two's
// complement (-1 gives FFFFFFFF).
std::string Hex(std::int32_t value);
// A number laid out by a pattern of digit places: "0" is a place always shown, "#" a place
// shown only when needed. The number is rounded to a whole number first. "##########" gives
// "0" for 0 and a minus sign for negatives; "000" pads to at least three digits.
std::string Format(double value, std::string_view pattern);
// The number at the start of the text (leading blanks skipped); 0 when there is none.
double Val(std::string_view text);
// Whether the text, blanks around it aside, is one decimal number and nothing else: an optional
// sign, digits with an optional decimal point, an optional exponent ("12", " -3 ", "12.5",
// "1e3") within the range of a double. Empty text, words, "12abc", hexadecimal, "inf", "nan"
// and "1e999" are none.
bool IsNumber(std::string_view text);
// Upper case of UTF-8 text, Unicode-aware.
std::string Uppercase(std::string_view text);
// A path in single quotes, as messages name files: '/x/CC Sounds'.
std::string Quoted(const std::filesystem::path& path);

}  // namespace rt
