#include <gtest/gtest.h>

#include <string>

#include "runtime/MacRoman.h"

namespace rt {
namespace {

struct Pair {
    const char* macRoman;
    const char* utf8;
};

// Hand-picked from Apple's table: accented letters, typography, the euro sign that replaced the
// currency sign, the ligatures and the Apple logo in the private use area.
constexpr Pair kPairs[] = {
    {"", ""},
    {"snd ", "snd "},
    {"\x8E", "\xC3\xA9"},                          // é
    {"\x80\x81\x82", "\xC3\x84\xC3\x85\xC3\x87"},  // ÄÅÇ
    {"\xA7", "\xC3\x9F"},                          // ß
    {"\xAA", "\xE2\x84\xA2"},                      // ™
    {"\xCA", "\xC2\xA0"},                          // no-break space
    {"\xD2\xD3", "\xE2\x80\x9C\xE2\x80\x9D"},      // “”
    {"\xDB", "\xE2\x82\xAC"},                      // €
    {"\xDE", "\xEF\xAC\x81"},                      // ﬁ
    {"\xF0", "\xEF\xA3\xBF"},                      // Apple logo
    {"\xFF", "\xCB\x87"},                          // ˇ
    {"Gr\x9F\xA7"
     "e \x85l",
     "Gr\xC3\xBC\xC3\x9F"
     "e \xC3\x96l"},
};

TEST(MacRomanTest, ConvertsBothWays) {
    for (const Pair& pair : kPairs) {
        EXPECT_EQ(MacRomanToUtf8(pair.macRoman), pair.utf8) << pair.utf8;
        EXPECT_EQ(Utf8ToMacRoman(pair.utf8), pair.macRoman) << pair.utf8;
    }
}

TEST(MacRomanTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = MacRomanToUtf8(all);
    EXPECT_EQ(Utf8ToMacRoman(utf8), all);
    // 128 ASCII bytes, then 128 characters of two or three bytes each.
    EXPECT_GT(utf8.size(), 128u + 2u * 128u);
}

TEST(MacRomanTest, UnmappableAndMalformedBecomeOneQuestionMarkEach) {
    const Pair cases[] = {
        {"??", "\xE6\x97\xA5\xE6\x9C\xAC"},  // two CJK characters
        {"a?b",
         "a\xF0\x9F\x98\x80"
         "b"},              // an emoji, four bytes
        {"?", "\xC2\xA4"},  // the old currency sign lost its byte to the euro
        {"x?y", "x\xFFy"},  // not UTF-8 at all
        {"?A",
         "\xC3"
         "A"},                  // lead byte without its continuation
        {"?", "\xE2\x82"},      // cut off at the end
        {"?", "\xC0\xAF"},      // overlong '/'
        {"?", "\xED\xA0\x80"},  // a surrogate
    };
    for (const Pair& c : cases) {
        EXPECT_EQ(Utf8ToMacRoman(c.utf8), c.macRoman) << c.macRoman;
    }
}

}  // namespace
}  // namespace rt
