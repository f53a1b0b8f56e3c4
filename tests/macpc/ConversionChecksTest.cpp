/*
 * Tests the four checks run on a sound set's entries: each returns an EntryProblem with an entry
 * number and a message, or nothing when every entry passes. FindMacImageProblem tests each Mac
 * image against its sound header size and the file's bounds. FindPcSampleProblem tests a PC file's
 * records and sample bytes against its count. The two offset checks test that the sizes and
 * offsets a writer would produce fit signed 32 bits. ExpectProblem compares one result with an
 * Expect, and TableOf builds the PC tables the last three checks take.
 */
#include <gtest/gtest.h>

#include <vector>

#include "macpc/ConversionChecks.h"

namespace zerl {
namespace {

// An Expect with no entry means the check must find no problem; its text is then unused.
struct Expect {
    std::optional<std::int32_t> entry;  // none: no problem
    std::string text;
};

// Asserting the presence first returns from the helper before *want.entry is read when no problem
// was expected; the streamed text shows what was found, or "no problem".
void ExpectProblem(const std::optional<EntryProblem>& got, const Expect& want) {
    ASSERT_EQ(got.has_value(), want.entry.has_value()) << (got ? got->text : "no problem");
    if (!got) return;
    EXPECT_EQ(got->entry, *want.entry);
    EXPECT_EQ(got->text, want.text);
}

TEST(FindMacImageProblem, EveryImageMustHoldItsHeaderAndLieInsideTheFile) {
    // Data area at 20 in a file of 200 bytes: 180 bytes of images.
    struct Case {
        const char* what;
        std::vector<SoundTableEntry> table;
        std::vector<std::int32_t> headerSizes;
        Expect expect;
    };
    // Positions are the data start 20 plus the offset. An image of 81 bytes at offset 100 ends at
    // 201, one byte past the 200-byte file, and offset INT32_MAX plus 20 wraps in 32 bits to
    // -2147483629.
    const Case cases[] = {
        {"images that fit, the last one up to the end", {{0, 100}, {100, 80}}, {42, 42}, {}},
        {"an image with no samples", {{0, 42}}, {42}, {}},
        {"an empty set", {}, {}, {}},
        {"image shorter than its header",
         {{0, 100}, {100, 80}},
         {42, 112},
         {1, "entry #1: its image has 80 bytes, fewer than its sound header of 112 bytes."}},
        {"negative size",
         {{0, -5}},
         {42},
         {0, "entry #0: its image has -5 bytes, fewer than its sound header of 42 bytes."}},
        {"image reaching past the end",
         {{0, 100}, {100, 81}},
         {42, 42},
         {1, "entry #1: the file ends 1 byte before its image ends."}},
        {"image before the start of the file",
         {{-30, 50}},
         {42},
         {0, "entry #0: its image would begin at byte -10, outside the file of 200 bytes."}},
        {"image beyond the end",
         {{180, 50}},
         {42},
         {0, "entry #0: its image would begin at byte 200, outside the file of 200 bytes."}},
        {"offset wrapping around to a negative position",
         {{INT32_MAX, 50}},
         {42},
         {0,
          "entry #0: its image would begin at byte -2147483629, outside the file of 200 "
          "bytes."}},
        {"the first of two faults is named",
         {{0, 10}, {-100, 50}},
         {42, 42},
         {0, "entry #0: its image has 10 bytes, fewer than its sound header of 42 bytes."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectProblem(FindMacImageProblem(c.table, c.headerSizes, 20, 200), c.expect);
    }
}

// Entry i gets lengths[i] as its dataLength and the given blockAlign; the table is built one slot
// larger than there are lengths, and that slot and all other fields keep their defaults.
PcEntryTable TableOf(const std::vector<std::int32_t>& lengths, std::int32_t blockAlign = 1) {
    PcEntryTable table(static_cast<std::int32_t>(lengths.size()) + 1);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        table[static_cast<std::int32_t>(i)].dataLength = lengths[i];
        table[static_cast<std::int32_t>(i)].blockAlign = blockAlign;
    }
    return table;
}

TEST(FindPcSampleProblem, TheFileMustSupplyWhatItsRecordsPromise) {
    struct Case {
        const char* what;
        std::int32_t count;
        std::vector<std::int32_t> lengths;
        std::int32_t recordsRead;
        std::int64_t sampleBytes;
        Expect expect;
    };
    // Sample bytes are set against the sum of the lengths: 10 + 20 + 30 = 60 against 45 leaves
    // entry #2 15 bytes short, and INT32_MAX twice plus 1 exceeds 2 * INT32_MAX by 1 without
    // wrapping. A negative count passes, and fewer records read than the count names the first
    // record not read.
    const Case cases[] = {
        {"all samples there", 3, {10, 0, 20}, 3, 30, {}},
        {"more bytes than promised", 2, {10, 20}, 2, 1000, {}},
        {"no entries", 0, {}, 0, 0, {}},
        {"negative count", -4, {}, 0, 0, {}},
        {"record cut off",
         3,
         {10, 20, 0},
         2,
         30,
         {2, "entry #2: the file ends inside the table, before the record of this entry."}},
        {"negative length", 3, {10, -1, 5}, 3, 100, {1, "entry #1: its length -1 is negative."}},
        {"samples short",
         3,
         {10, 20, 30},
         3,
         45,
         {2, "entry #2: the file ends 15 bytes before its samples end."}},
        {"lengths beyond 32 bits in sum",
         3,
         {INT32_MAX, INT32_MAX, 1},
         3,
         std::int64_t{INT32_MAX} * 2,
         {2, "entry #2: the file ends 1 byte before its samples end."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectProblem(
            FindPcSampleProblem(c.count, TableOf(c.lengths), c.recordsRead, c.sampleBytes),
            c.expect);
    }
}

TEST(FindPcOffsetOverflow, DataOffsetsMustFitSignedThirtyTwoBits) {
    ExpectProblem(FindPcOffsetOverflow(3, TableOf({1000, 1000, 1000})), {});
    // With two entries the data begin at 72, so entry 1 may start at INT32_MAX at most.
    ExpectProblem(FindPcOffsetOverflow(2, TableOf({INT32_MAX - 72, 5})), {});
    // The data begin at 16 + 28 * 3 = 100, so entry 2 would start at 100 + (INT32_MAX - 100) + 1,
    // one past INT32_MAX.
    ExpectProblem(FindPcOffsetOverflow(3, TableOf({INT32_MAX - 100, 1, 0})),
                  {2,
                   "entry #2: its offset in the PC sound file would be beyond the 2 GB that "
                   "the file's 32-bit offsets reach."});
    ExpectProblem(FindPcOffsetOverflow(0, TableOf({})), {});
}

TEST(FindMacOffsetOverflow, ImageSizesAndOffsetsMustFitSignedThirtyTwoBits) {
    // An image is its samples plus its sound header, which the expected numbers put at 42 bytes
    // for these records at blockAlign 1 and 84 at blockAlign 2. So INT32_MAX - 42 + 42 fits
    // exactly, while INT32_MAX - 42 + 84 = 2147483689 does not.
    ExpectProblem(FindMacOffsetOverflow(2, TableOf({1000, 1000})), {});
    ExpectProblem(FindMacOffsetOverflow(1, TableOf({INT32_MAX - 42})), {});
    ExpectProblem(FindMacOffsetOverflow(1, TableOf({INT32_MAX - 42}, 2)),
                  {0,
                   "entry #0: its image of 2147483689 bytes would be larger than the Mac "
                   "sound file's 32-bit sizes allow."});
    // Two images of 1.5 GB: the second one's offset no longer fits.
    ExpectProblem(FindMacOffsetOverflow(3, TableOf({1500000000, 1500000000, 0})),
                  {2,
                   "entry #2: its offset in the Mac sound file would be beyond the 2 GB that "
                   "the file's 32-bit offsets reach."});
    // Here the two images, 1500000042 and 600000042 bytes, end at 2100000084, within INT32_MAX.
    ExpectProblem(FindMacOffsetOverflow(2, TableOf({1500000000, 600000000})), {});
}

}  // namespace
}  // namespace zerl
