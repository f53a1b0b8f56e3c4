/*
 * Checks ByteReader over a fixed six-byte buffer. It covers every fixed-width read in big- and
 * little-endian order, signed and unsigned, and reads at a given offset that leave the position
 * alone. A read that would pass the end, or whose offset and length wrap, gives 0 or nothing and
 * keeps the position. It also marks the reader failed for good, though later reads that fit still
 * return their bytes. Reads that end exactly at the end succeed, and a sub-reader over a slice has
 * its own end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/ByteReader.h"

namespace rt {
namespace {

// Bytes 0 and 3 have their top bit set, so I16BE, I32BE and I32LE come out negative, while I16LE,
// whose high byte is 0x02, stays positive.
const std::vector<std::uint8_t> kBytes = {0x81, 0x02, 0x03, 0x84, 0x05, 0x06};
// An offset or length near this value makes offset plus length wrap past zero, which the reader
// must refuse rather than read at the wrapped position.
constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

TEST(ByteReaderTest, NumbersInBothByteOrders) {
    struct Case {
        const char* what;
        // Returning std::int64_t lets one table hold unsigned 32-bit values above 2^31 and
        // negative signed ones alike.
        std::int64_t (*read)(ByteReader&);
        std::int64_t value;
        std::uint64_t width;
    };
    const Case cases[] = {
        {"U8", [](ByteReader& in) -> std::int64_t { return in.U8(); }, 0x81, 1},
        {"U16BE", [](ByteReader& in) -> std::int64_t { return in.U16BE(); }, 0x8102, 2},
        {"U24BE", [](ByteReader& in) -> std::int64_t { return in.U24BE(); }, 0x810203, 3},
        {"U32BE", [](ByteReader& in) -> std::int64_t { return in.U32BE(); }, 0x81020384, 4},
        {"U16LE", [](ByteReader& in) -> std::int64_t { return in.U16LE(); }, 0x0281, 2},
        {"U32LE", [](ByteReader& in) -> std::int64_t { return in.U32LE(); }, 0x84030281, 4},
        {"I16BE", [](ByteReader& in) -> std::int64_t { return in.I16BE(); }, 0x8102 - 0x10000, 2},
        {"I32BE", [](ByteReader& in) -> std::int64_t { return in.I32BE(); },
         0x81020384 - 0x100000000, 4},
        {"I16LE", [](ByteReader& in) -> std::int64_t { return in.I16LE(); }, 0x0281, 2},
        {"I32LE", [](ByteReader& in) -> std::int64_t { return in.I32LE(); },
         0x84030281 - 0x100000000, 4},
    };
    // Each case gets a fresh reader at position 0, and width is where one read must leave it.
    for (const auto& [what, read, value, width] : cases) {
        ByteReader in(kBytes);
        EXPECT_EQ(read(in), value) << what;
        EXPECT_EQ(in.Position(), width) << what;
        EXPECT_TRUE(in.Ok()) << what;
    }
    ByteReader in(kBytes);
    // 0x8102 with its top bit set reads as 0x8102 - 0x10000 = -32510, and the position stays at 0.
    EXPECT_EQ(in.I16BEAt(0), -32510);
    // Since the offset read did not move it, this reads 81 02 03 84 least significant first and
    // moves to 4.
    EXPECT_EQ(in.I32LE(), static_cast<std::int32_t>(0x84030281));
    EXPECT_EQ(in.U16BEAt(4), 0x0506);
    // Bytes 3 to 5 end exactly at the buffer's end, so this read fits.
    EXPECT_EQ(in.U24BEAt(3), 0x840506u);
    EXPECT_EQ(in.U32LEAt(2), 0x06058403u);
    EXPECT_EQ(in.U16LEAt(4), 0x0605);
    EXPECT_EQ(in.Position(), 4u);  // reads at an offset leave the position
    EXPECT_TRUE(in.Ok());
}

// Each read that would pass the end: it gives 0 or nothing, the position stays, and the reader
// stays failed for good, whatever a later read does.
TEST(ByteReaderTest, ReadsPastTheEndFailAndTheFailureSticks) {
    struct Case {
        const char* what;
        std::uint64_t start;
        bool (*read)(ByteReader&);  // true when the read gave what a failure gives
    };
    // Each start leaves one byte too few, e.g. U16BE at 5 needs bytes 5 and 6 of a six-byte
    // buffer; the last five cases overflow or sit at the end.
    const Case cases[] = {
        {"U8 at the end", 6, [](ByteReader& in) { return in.U8() == 0; }},
        {"U16BE cut", 5, [](ByteReader& in) { return in.U16BE() == 0; }},
        {"U24BE cut", 4, [](ByteReader& in) { return in.U24BE() == 0; }},
        {"U32BE cut", 3, [](ByteReader& in) { return in.U32BE() == 0; }},
        {"U32LE cut", 3, [](ByteReader& in) { return in.U32LE() == 0; }},
        {"Take beyond", 2, [](ByteReader& in) { return in.Take(5).empty(); }},
        {"Skip beyond", 2, [](ByteReader& in) { return !in.Skip(5); }},
        {"Skip huge", 2, [](ByteReader& in) { return !in.Skip(kHuge); }},
        {"Seek beyond", 2, [](ByteReader& in) { return !in.Seek(7); }},
        {"U32BEAt huge offset", 0, [](ByteReader& in) { return in.U32BEAt(kHuge - 1) == 0; }},
        {"U16LEAt last byte", 0, [](ByteReader& in) { return in.U16LEAt(5) == 0; }},
        {"U8At at the end", 0, [](ByteReader& in) { return in.U8At(6) == 0; }},
        {"BytesAt wrapping", 0, [](ByteReader& in) { return in.BytesAt(2, kHuge).empty(); }},
        {"Sub wrapping", 0,
         [](ByteReader& in) {
             // A sub-reader out of range is empty and failed, and the Ok check below shows it also
             // marks the parent failed.
             const ByteReader sub = in.Sub(kHuge, 2);
             return !sub.Ok() && sub.Size() == 0;
         }},
    };
    for (const auto& [what, start, read] : cases) {
        ByteReader in(kBytes);
        // Seeking to 6, the buffer's size, is allowed, so every start here must succeed.
        ASSERT_TRUE(in.Seek(start)) << what;
        EXPECT_TRUE(read(in)) << what;
        EXPECT_EQ(in.Position(), start) << what;
        EXPECT_FALSE(in.Ok()) << what;
        // This seek succeeds but does not clear the failure.
        in.Seek(0);
        EXPECT_EQ(in.U8(), 0x81) << what;  // later reads that fit still read
        EXPECT_FALSE(in.Ok()) << what;
    }
}

TEST(ByteReaderTest, ReadsThatEndAtTheEndSucceed) {
    ByteReader in(kBytes);
    EXPECT_TRUE(in.Has(6));
    EXPECT_FALSE(in.Has(7));
    EXPECT_TRUE(in.Has(6, 0));
    EXPECT_FALSE(in.Has(7, 0));
    // Offset plus length would wrap here, and Has must say no rather than compare the wrapped sum.
    EXPECT_FALSE(in.Has(1, kHuge));
    EXPECT_TRUE(in.Skip(2));
    EXPECT_EQ(in.U32BE(), 0x03840506u);
    EXPECT_EQ(in.Remaining(), 0u);
    // Taking nothing at the end is not a failure, as Ok below confirms.
    EXPECT_TRUE(in.Take(0).empty());
    EXPECT_TRUE(in.Seek(6));
    EXPECT_TRUE(in.Ok());

    // A sub-reader is cut from absolute offsets, not from the current position 6, so it holds
    // bytes 2 to 4.
    ByteReader sub = in.Sub(2, 3);
    EXPECT_EQ(sub.Size(), 3u);
    EXPECT_EQ(sub.U24BE(), 0x038405u);
    EXPECT_EQ(sub.U8(), 0);  // the sub-reader ends where its bytes end
    EXPECT_FALSE(sub.Ok());
    EXPECT_TRUE(in.Ok());  // its failure is its own

    ByteReader empty;
    EXPECT_EQ(empty.U8(), 0);
    EXPECT_FALSE(empty.Ok());
}

}  // namespace
}  // namespace rt
