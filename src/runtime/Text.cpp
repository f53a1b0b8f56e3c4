/*
 * Turns numbers into text and text into numbers for the runtime, and also upper-cases and quotes
 * text. The functions share no state. Str, StrOfDouble, Hex and most of Format print with
 * std::to_chars, which allocates nothing; only Format's values of 1e18 and above go through
 * snprintf.
 */
#include "runtime/Text.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace rt {

std::string Str(std::int64_t value) {
    return std::to_string(value);
}

std::string StrOfDouble(double value) {
    char text[32];
    // Without a format, to_chars gives the shortest form that reads back exactly; that form is at
    // most 24 characters, so the 32-byte buffer cannot run short.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::int32_t DoubleToInt32(double value) {
    if (std::isnan(value)) return 0;
    // Compared before converting: a cast of a value outside the range is undefined.
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<std::int32_t>(value);
}

// Hex and Format fill every cell of the entry lists, thousands per file: no printf.
std::string Hex(std::int32_t value) {
    char text[8];
    // As unsigned, -1 becomes 4294967295, whose eight hex digits exactly fill the buffer; to_chars
    // writes the letters in lower case.
    char* end = std::to_chars(text, text + sizeof text, static_cast<std::uint32_t>(value), 16).ptr;
    std::string result(text, static_cast<std::size_t>(end - text));
    for (char& c : result) {
        // Only the letters a to f reach 'a' or above; the digits stay as they are.
        if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string Format(double value, std::string_view pattern) {
    std::size_t minimumDigits = 0;
    // Only '0' places count. Every other character of the pattern, '#' included, adds nothing,
    // because the number is whole and otherwise unpadded.
    for (const char c : pattern) {
        if (c == '0') ++minimumDigits;
    }
    if (minimumDigits == 0) minimumDigits = 1;
    // nearbyint rounds in the current mode, by default half to even: 2.5 gives 2 and 3.5 gives 4.
    // Format(7.6, "000") rounds to 8 and pads to "008".
    const double rounded = std::nearbyint(value);
    // -0.4 rounds to -0.0, which is not below zero, so it prints as "0" without a sign.
    const bool negative = rounded < 0;
    const double magnitude = std::fabs(rounded);
    char digits[64];
    std::string text;
    if (magnitude < 1e18) {  // a whole number that a 64-bit integer holds exactly
        text.assign(digits, std::to_chars(digits, digits + sizeof digits,
                                          static_cast<std::uint64_t>(magnitude))
                                .ptr);
    } else {
        // NaN and infinities also fail the comparison above and come here.
        std::snprintf(digits, sizeof digits, "%.0f", magnitude);
        text = digits;
    }
    if (text.size() < minimumDigits) text.insert(0, minimumDigits - text.size(), '0');
    return negative ? "-" + text : text;
}

double Val(std::string_view text) {
    // strtod needs a terminated string, which a string_view need not be.
    const std::string copy(text);
    const char* start = copy.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // No digits, an overflow, or an inf or nan that strtod accepts all give 0: Val(" 12abc") is 12
    // and Val("abc") is 0.
    if (end == start || !std::isfinite(value)) return 0;
    return value;
}

bool IsNumber(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    // Trailing blanks are cut too, so " -3 " is checked as "-3".
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at - start;
    };
    const auto sign = [&] {
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    };
    sign();
    std::size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    // A point alone, as in "." or "-.", has no digits and is no number.
    if (mantissa == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        sign();
        if (digits() == 0) return false;
    }
    // Beyond the range of a double, Val gives 0: no number it could stand for.
    return at == text.size() && std::isfinite(std::strtod(std::string(text).c_str(), nullptr));
}

std::string Uppercase(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toUpper()
        .toStdString();
}

std::string Quoted(const std::filesystem::path& path) {
    // Appended rather than "'" + path.string(): g++ 12 at -O3 sees a bogus overlap in that.
    std::string text = "'";
    text += path.string();
    text += '\'';
    return text;
}

}  // namespace rt
