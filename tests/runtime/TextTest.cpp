/*
 * Tests for the runtime's text helpers: hex and pattern formatting, converting between numbers and
 * text, checking whether text is a number, turning a double into a 32-bit integer, and
 * Unicode-aware upper-casing. Each test runs a table of inputs with their expected results and
 * prints the failing input.
 */
#include <gtest/gtest.h>

#include <limits>

#include "runtime/Text.h"

namespace rt {
namespace {

// Negative values print as their 32-bit two's complement bits, so -1 gives FFFFFFFF. There are no
// leading zeros and no "0x".
TEST(Text, HexIsUpperCaseTwosComplementWithoutPrefix) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {{0, "0"},         {255, "FF"},          {0x20001, "20001"},
                 {-1, "FFFFFFFF"}, {-32768, "FFFF8000"}, {INT32_MIN, "80000000"},
                 {0x2B11, "2B11"}};
    for (const auto& c : cases) EXPECT_EQ(Hex(c.value), c.text) << c.value;
}

// With '#' the integer part is kept and the fraction dropped, so 2.5 gives "2" and -0.4 gives "0"
// with no minus sign. With "000" the text is padded to three digits but never cut, so 1000 stays
// "1000". 1e20 shows that values beyond 32 bits print in full.
TEST(Text, FormatPatterns) {
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {0, "##########", "0"},
        {1042, "##########", "1042"},
        {-42, "##########", "-42"},
        {2147483647.0, "##########", "2147483647"},
        {7, "000", "007"},
        {322, "000", "322"},
        {1000, "000", "1000"},
        {0, "000", "000"},
        {2.5, "#", "2"},
        {-0.4, "#", "0"},
        {1e20, "#", "100000000000000000000"},
        {-4294967296.0, "#", "-4294967296"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.text) << c.value;
}

TEST(Text, StrAndVal) {
    EXPECT_EQ(Str(-5), "-5");
    EXPECT_EQ(Str(323), "323");
    // Val skips leading blanks, reads the number at the start and ignores what follows. Text
    // without a leading number gives 0.
    EXPECT_EQ(Val("  42abc"), 42);
    EXPECT_EQ(Val("-7"), -7);
    EXPECT_EQ(Val("abc"), 0);
    EXPECT_EQ(Val(""), 0);
}

TEST(Text, IsNumberTakesOneDecimalNumberBetweenBlanks) {
    for (const char* number :
         {"0", "12", " 12 ", "\t-3", "+7", "12.5", "12.", ".5", "1e3", "2E-2"}) {
        EXPECT_TRUE(IsNumber(number)) << number;
    }
    // Hex, inf, nan, a lone sign or dot, and an exponent without digits are all rejected. So is
    // 1e999, which overflows a double.
    for (const char* none : {"", "  ", "abc", "x12", "12abc", "12 13", "1 2", "-", ".", "e3", "1e",
                             "1e+", "0x1A", "inf", "nan", "--1", "1e999"}) {
        EXPECT_FALSE(IsNumber(none)) << none;
    }
}

TEST(Text, StrOfADoubleIsTheShortestTextThatReadsBack) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{323.0, "323"},
                 {160.5, "160.5"},
                 {-1.0, "-1"},
                 {0.0, "0"},
                 {0.1, "0.1"},
                 {1e300, "1e+300"},
                 {2147483648.0, "2147483648"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Str(c.value), c.text) << c.value;
        // Reading each text back must give the exact same double, so Str keeps as many digits as
        // that needs and no more.
        EXPECT_EQ(Val(Str(c.value)), c.value) << c.value;
    }
    // Integers keep their own overload.
    EXPECT_EQ(Str(std::int32_t{-2147483647 - 1}), "-2147483648");
}

// Fractions are cut toward zero, so -0.9 gives 0. Values past either end of the int32 range,
// infinities included, clamp to INT32_MAX or INT32_MIN. NaN gives 0.
TEST(Text, DoubleToInt32TruncatesAndSaturates) {
    const struct {
        double value;
        std::int32_t result;
    } cases[] = {
        {160.5, 160},
        {-160.5, -160},
        {-0.9, 0},
        {3160.999, 3160},
        {2147483647.0, INT32_MAX},
        {2147483647.5, INT32_MAX},
        {1e300, INT32_MAX},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {-1e300, INT32_MIN},
        {-std::numeric_limits<double>::infinity(), INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleToInt32(c.value), c.result) << c.value;
}

TEST(Text, UppercaseIsUnicodeAware) {
    EXPECT_EQ(Uppercase("//eof"), "//EOF");
    EXPECT_EQ(Uppercase("//EoF"), "//EOF");
    // ß becomes the two letters SS, so the result can be longer than its input.
    EXPECT_EQ(Uppercase("grüße"), "GRÜSSE");
}

}  // namespace
}  // namespace rt
