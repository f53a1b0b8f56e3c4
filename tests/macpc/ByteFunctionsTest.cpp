/*
 * Checks HiByte, LoByte, HiWord and LoWord on two's-complement values. LoByte is bits 0 to 7 and
 * HiByte bits 8 to 15, both 0 to 255. LoWord is bits 0 to 15 unsigned and HiWord bits 16 to 31
 * signed, so 0x12345678 gives 120, 86, 22136 and 4660, and -65537 gives HiWord -2.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "macpc/ByteFunctions.h"

namespace zerl {
namespace {

struct ByteCase {
    std::int32_t x;
    std::int32_t hiByte, hiWord, loByte, loWord;
};

TEST(ByteFunctions, TakeTwosComplementBitsApart) {
    const ByteCase cases[] = {
        {0, 0, 0, 0, 0},
        {1, 0, 0, 1, 1},
        {256, 1, 0, 0, 256},
        {4660, 18, 0, 52, 4660},
        {65536, 0, 1, 0, 0},
        {305419896, 86, 4660, 120, 22136},
        {2147483647, 255, 32767, 255, 65535},
        {-1, 255, -1, 255, 65535},
        {-256, 255, -1, 0, 65280},
        {-32768, 128, -1, 0, 32768},
        {-65536, 0, -1, 0, 0},
        {-65537, 255, -2, 255, 65535},
        {INT32_MIN, 0, -32768, 0, 0},
    };
    for (const ByteCase& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(HiByte(c.x), c.hiByte);
        EXPECT_EQ(HiWord(c.x), c.hiWord);
        EXPECT_EQ(LoByte(c.x), c.loByte);
        EXPECT_EQ(LoWord(c.x), c.loWord);
    }
}

// The window's methods forward to these, and tables of constants may use them.
static_assert(HiWord(-65537) == -2 && LoWord(-1) == 65535);

}  // namespace
}  // namespace zerl
