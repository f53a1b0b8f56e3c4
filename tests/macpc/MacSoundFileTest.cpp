/*
 * Exercises the Mac sound file. Its layout is a big-endian 32-bit entry count, then one 8-byte
 * record of image offset and image size per entry, then the images back to back from the data
 * start at 4 + 8 * count, optionally followed by a trailer. WriteMacSoundFile builds such files
 * from byte pieces given per image. ReadMacSoundTable reads the count and records;
 * ReadSndImageFields and ImageSamplesPiece find an image's header words and samples by its offset;
 * ReadMacSoundSet combines these into images that PcRecordsOf turns into PC records.
 * SeekFirstMacImage and ReadNextMacImage instead take the images one after another in table order,
 * ignoring the offsets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFiles.h"
#include "macpc/EntryProblem.h"
#include "macpc/MacSoundFile.h"
#include "macpc/SoundSetConstants.h"

namespace zerl {
namespace {

using testing::B;
using testing::Slice;

// What the file holds of a samples piece: the bytes a writer would copy, as far as they go.
rt::Bytes Samples(rt::BinaryStream& in, const std::optional<DataPiece>& piece) {
    // No piece, or a piece from another stream, yields nothing, so a test comparing bytes also
    // checks that the piece refers to this file.
    if (!piece || piece->source != &in) return {};
    in.SetPosition(piece->position);
    return in.Read(piece->count);
}

class MacSoundFileTest : public testing::TempFolder {
  protected:
    // Writes images of the given sizes, image i filled with the byte i + 1.
    std::filesystem::path WriteFile(const std::string& name, const std::vector<std::int32_t>& sizes,
                                    bool trailer) {
        // The EXPECT fails the test when the writer reports failure, so every file made here was
        // also written without error.
        return Make(name, [&](rt::BinaryStream& out) {
            EXPECT_TRUE(WriteMacSoundFile(
                out, static_cast<std::int32_t>(sizes.size()), sizes,
                [&](std::int32_t i) {
                    return ImagePieces{
                        rt::Bytes(static_cast<std::size_t>(sizes[static_cast<std::size_t>(i)]),
                                  static_cast<std::uint8_t>(i + 1))};
                },
                trailer, {}));
        });
    }
};

TEST_F(MacSoundFileTest, EmptySetIsTheCountAloneOrWithTheTrailer) {
    // A zero count is four zero bytes; the trailer adds kSoundFileTrailerSize bytes, all zero
    // here.
    EXPECT_EQ(Contents(WriteFile("empty", {}, false)), B({0, 0, 0, 0}));
    rt::Bytes withTrailer(4 + kSoundFileTrailerSize, 0x00);
    EXPECT_EQ(Contents(WriteFile("trailer", {}, true)), withTrailer);
}

TEST_F(MacSoundFileTest, TwoImagesBackToBackAfterTheirTable) {
    const rt::Bytes file = Contents(WriteFile("two", {100, 60}, false));
    // 180 bytes: the 4-byte count, two 8-byte records (offset 0 size 100, offset 100 size 60),
    // then 100 + 60 image bytes.
    ASSERT_EQ(file.size(), 180u);
    EXPECT_EQ(Slice(file, 0, 20),
              B({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0, 60}));
    EXPECT_EQ(Slice(file, 20, 100), rt::Bytes(100, 1));
    EXPECT_EQ(Slice(file, 120, 60), rt::Bytes(60, 2));

    const rt::Bytes withTrailer = Contents(WriteFile("two+trailer", {100, 60}, true));
    // The trailer's 646 zero bytes follow the last image, and the first 180 bytes stay as they are
    // without it.
    ASSERT_EQ(withTrailer.size(), 826u);
    EXPECT_EQ(Slice(withTrailer, 0, 180), file);
    EXPECT_EQ(Slice(withTrailer, 180, 646), rt::Bytes(646, 0));
}

TEST_F(MacSoundFileTest, FullSetTableAndDataArea) {
    std::vector<std::int32_t> sizes(kCC2EntryCount);
    // Sizes run 0 to 4 and repeat, zeros included. The count written is 0x143 = 323, which puts
    // the data start at 4 + 8 * 323 = 2588, and the records read back must equal MakeSoundTable's.
    for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = static_cast<std::int32_t>(i % 5);
    const auto path = WriteFile("full", sizes, false);
    auto in = Open(path);
    EXPECT_EQ(Slice(Contents(path), 0, 4), B({0x00, 0x00, 0x01, 0x43}));
    const MacSoundTable table = *ReadMacSoundTable(*in);
    ASSERT_EQ(table.entryCount, kCC2EntryCount);
    EXPECT_EQ(table.recordsRead, kCC2EntryCount);
    EXPECT_EQ(table.dataStart, 2588);
    EXPECT_EQ(table.records, MakeSoundTable(sizes));
}

TEST(MakeSoundTable, OffsetsAreTheRunningSumOfTheSizes) {
    // Each offset is the sum of the sizes before it, added in 32 bits: 160 + INT32_MAX wraps to
    // INT32_MIN + 159, and a size of 0 leaves the next offset unchanged.
    const std::vector<std::int32_t> sizes = {0, 100, 0, 60, INT32_MAX, 5};
    const std::vector<SoundTableEntry> expected = {
        {0, 0}, {0, 100}, {100, 0}, {100, 60}, {160, INT32_MAX}, {INT32_MIN + 159, 5}};
    EXPECT_EQ(MakeSoundTable(sizes), expected);
}

TEST_F(MacSoundFileTest, ImagePiecesAreWrittenInOrderAfterTheTable) {
    std::vector<std::string> calls;
    const std::vector<std::int32_t> sizes = {3, 2};
    // The last callback runs before each image's pieces are requested, with the output at that
    // image's position. That is 20 after the table, then 23 after image 0's three bytes; the empty
    // piece adds nothing.
    const auto path = Make("pieces", [&](rt::BinaryStream& out) {
        WriteMacSoundFile(
            out, 2, sizes,
            [&](std::int32_t i) {
                calls.push_back("image " + std::to_string(i));
                return i == 0 ? ImagePieces{B({1, 2}), B({}), B({3})} : ImagePieces{B({4, 5})};
            },
            false,
            [&](std::int32_t i) {
                EXPECT_EQ(out.Position(), 20 + (i == 0 ? 0 : 3));
                calls.push_back("before " + std::to_string(i));
            });
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"before 0", "image 0", "before 1", "image 1"}));
    EXPECT_EQ(Slice(Contents(path), 20, 10), B({1, 2, 3, 4, 5}));
}

TEST_F(MacSoundFileTest, NegativeCountIsWrittenAloneAndSizesBeyondTheSpanAreZero) {
    // A negative count is written as its 32 bits, FF FF FF FE for -2, with no records. With count
    // 2 and a single size, the second record gets offset 7 and size 0.
    EXPECT_EQ(Contents(Make("negative",
                            [](rt::BinaryStream& out) {
                                WriteMacSoundFile(out, -2, {},
                                                  [](std::int32_t) { return ImagePieces{}; }, false,
                                                  {});
                            })),
              B({0xFF, 0xFF, 0xFF, 0xFE}));
    const std::vector<std::int32_t> sizes = {7};
    EXPECT_EQ(Contents(Make("short-span",
                            [&](rt::BinaryStream& out) {
                                WriteMacSoundFile(out, 2, sizes,
                                                  [](std::int32_t) { return ImagePieces{}; }, false,
                                                  {});
                            })),
              B({0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 0}));
}

TEST(MacImagePosition, ComputedInSignedThirtyTwoBits) {
    // The position is data start + offset + the distance into the image, 20 + 100 + 6 = 126, taken
    // in signed 32 bits, so 20 + INT32_MAX + 6 wraps to INT32_MIN + 25.
    EXPECT_EQ(MacImagePosition(20, 100, 6), 126);
    EXPECT_EQ(MacImagePosition(20, -30, 0), -10);
    EXPECT_EQ(MacImagePosition(20, INT32_MAX, 6), std::int64_t{INT32_MIN} + 25);
    // Only the low 32 bits of the data area's start count.
    EXPECT_EQ(MacImagePosition((std::int64_t{1} << 32) + 20, 0, 0), 20);
}

// An image as the game's file may hold it: resource header, header fields at 28, 48, 68.
rt::Bytes Image(std::uint32_t initOptions, int rateHi, int rateLo, int aiffHi, int aiffLo,
                int size16, std::size_t total) {
    // Every byte not set below stays 0x55, which is what a Standard image's samples then consist
    // of; initOptions goes big-endian into bytes 6 to 9.
    rt::Bytes image(total, 0x55);
    image[6] = static_cast<std::uint8_t>(initOptions >> 24);
    image[7] = static_cast<std::uint8_t>(initOptions >> 16);
    image[8] = static_cast<std::uint8_t>(initOptions >> 8);
    image[9] = static_cast<std::uint8_t>(initOptions);
    image[28] = static_cast<std::uint8_t>(rateHi);
    image[29] = static_cast<std::uint8_t>(rateLo);
    // Images of 69 bytes or fewer, such as the 46-byte standard one, keep 0x55 where these fields
    // would be.
    if (total > 69) {
        image[48] = static_cast<std::uint8_t>(aiffHi);
        image[49] = static_cast<std::uint8_t>(aiffLo);
        image[68] = 0;
        image[69] = static_cast<std::uint8_t>(size16);
    }
    return image;
}

// Two entries whose offsets are not the running sum: an 'E0' image of 16 bits with the samples
// 112 to 119, then a standard one with four samples 0x55, standing in the file the other way
// round.
rt::Bytes ImagesTheOtherWayRound() {
    // 120 bytes, of which the set test below finds the first 112 to be the header; the samples 112
    // to 119 follow it.
    rt::Bytes e0 = Image(0xE0, 0xAC, 0x44, 0x56, 0x22, 16, 120);
    for (std::size_t k = 112; k < 120; ++k) e0[k] = static_cast<std::uint8_t>(k);
    const rt::Bytes standard = Image(0xA0, 0x56, 0x22, 0, 0, 0, 46);
    // Records (46, 120) for entry 0 and (0, 46) for entry 1: entry 0 is stored after entry 1, at
    // 20 + 46 = 66.
    rt::Bytes file = B({0, 0, 0, 2, 0, 0, 0, 46, 0, 0, 0, 120, 0, 0, 0, 0, 0, 0, 0, 46});
    file.insert(file.end(), standard.begin(), standard.end());
    file.insert(file.end(), e0.begin(), e0.end());
    return file;
}

TEST_F(MacSoundFileTest, ReadsHeaderFieldsAndSamplesByOffset) {
    auto in = Open(MakeRaw("by-offset", ImagesTheOtherWayRound()));
    const MacSoundTable read = *ReadMacSoundTable(*in);
    ASSERT_EQ(read.entryCount, 2);
    const std::vector<SoundTableEntry>& table = read.records;
    const std::int64_t dataStart = read.dataStart;
    ASSERT_EQ(dataStart, 20);

    // Entry 0's fields are read at 20 + 46; the rate word 0xAC44 comes back as -21436 because it
    // is taken signed.
    const SndImageFields first = *ReadSndImageFields(*in, dataStart, table[0].imageOffset);
    EXPECT_EQ(first.initOptions, 0xE0u);
    EXPECT_EQ(first.sampleRateWord, -21436);  // sign-extended, unmasked
    EXPECT_EQ(first.aiffRateWord, 0x5622);
    EXPECT_EQ(first.sampleSizeWord, 16);
    // The slot gives a 112-byte header and 8 bytes of samples, so the piece starts at 20 + 46 +
    // 112 = 178.
    const SndImageSlot slot = SndImageToPcEntry(table[0].imageSize, first);
    EXPECT_EQ(Samples(*in, ImageSamplesPiece(*in, dataStart, table[0].imageOffset, slot.headerSize,
                                             slot.entry.dataLength)),
              B({112, 113, 114, 115, 116, 117, 118, 119}));

    const SndImageFields second = *ReadSndImageFields(*in, dataStart, table[1].imageOffset);
    EXPECT_EQ(SoundHeaderKindOf(second.initOptions), SoundHeaderKind::Standard);
    EXPECT_EQ(second.sampleRateWord, 22050);
    // Offset 0, a 42-byte header and 4 samples: bytes 62 to 65, the end of the 46-byte standard
    // image.
    EXPECT_EQ(Samples(*in, ImageSamplesPiece(*in, dataStart, 0, 42, 4)),
              B({0x55, 0x55, 0x55, 0x55}));
}

TEST_F(MacSoundFileTest, SamplesAtOrPastTheEndGiveNothingAndCutShortAskForAllTheyPromise) {
    // One record (0, 50), then the three bytes 9, 8, 7 at 12 to 14 of a 15-byte file; the piece
    // below starts at 12 + 0 + 1 = 13.
    const auto path = MakeRaw("tiny", B({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 50, 9, 8, 7}));
    auto in = Open(path);
    // Cut short: the piece still asks for all ten bytes (the writer fails on the missing ones),
    // of which the file holds two.
    const auto cut = ImageSamplesPiece(*in, 12, 0, 1, 10);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->position, 13);
    EXPECT_EQ(cut->count, 10);
    EXPECT_EQ(Samples(*in, cut), B({8, 7}));
    // A header of 3 puts the samples at 15, the end of the file, and an offset of 100 puts them
    // beyond it: neither gives a piece.
    EXPECT_FALSE(ImageSamplesPiece(*in, 12, 0, 3, 10));
    EXPECT_FALSE(ImageSamplesPiece(*in, 12, 100, 42, 10));
    // Header words beyond the end read as zeros, making the image Standard.
    const SndImageFields fields = *ReadSndImageFields(*in, 12, 0);
    EXPECT_EQ(fields.initOptions, 0u);
    EXPECT_EQ(fields.sampleRateWord, 0);
}

TEST_F(MacSoundFileTest, TableReaderTakesTheRecordsTheFileHoldsAndStopsBeyondItsLimit) {
    // Two records of three: (0, 46), then four bytes of (46, 120).
    const rt::Bytes cut = B({0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 46, 0, 0, 0, 46, 0, 0, 0, 120});
    struct Case {
        std::size_t length;
        std::int32_t recordsRead;
        std::vector<SoundTableEntry> records;
    };
    // Each length cuts the same three-entry table. 20 bytes hold two full records; 16 hold the
    // second's offset but not its size, yet it counts as read; 12 hold one record and 4 only the
    // count. Records not read stay (0, 0).
    const Case cases[] = {
        {20, 2, {{0, 46}, {46, 120}, {0, 0}}},
        {16, 2, {{0, 46}, {46, 0}, {0, 0}}},  // cut short: its missing bytes read as zeros
        {12, 1, {{0, 46}, {0, 0}, {0, 0}}},
        {4, 0, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        auto in = Open(MakeRaw("table-" + std::to_string(c.length), Slice(cut, 0, c.length)));
        const MacSoundTable table = *ReadMacSoundTable(*in);
        EXPECT_EQ(table.entryCount, 3) << c.length;
        EXPECT_EQ(table.recordsRead, c.recordsRead) << c.length;
        EXPECT_EQ(table.records, c.records) << c.length;
        EXPECT_EQ(table.dataStart, 28) << c.length;  // after all three records, read or not
        EXPECT_FALSE(table.tooManyEntries) << c.length;
    }

    // Each count is written as a file holding the count alone.
    for (const std::int32_t count : {-5, 0, kMaxSoundEntries, kMaxSoundEntries + 1}) {
        rt::Bytes file;
        for (const int shift : {24, 16, 8, 0})
            file.push_back(static_cast<std::uint8_t>(count >> shift));
        auto in = Open(MakeRaw("count", file));
        const MacSoundTable table = *ReadMacSoundTable(*in);
        EXPECT_EQ(table.entryCount, count);
        // Above kMaxSoundEntries the reader sets tooManyEntries and keeps no records; a negative
        // count keeps none either. Only a count from 1 to kMaxSoundEntries moves the data start
        // past its records.
        EXPECT_EQ(table.tooManyEntries, count > kMaxSoundEntries) << count;
        EXPECT_EQ(table.records.size(),
                  count > kMaxSoundEntries ? 0u : std::size_t(std::max(count, 0)))
            << count;
        EXPECT_EQ(table.recordsRead, 0) << count;
        EXPECT_EQ(table.dataStart, count > 0 && count <= kMaxSoundEntries ? 4 + 8 * count : 4)
            << count;
    }
}

TEST_F(MacSoundFileTest, SetReaderGivesEachImageAsItsPcRecordAndItsSamples) {
    const rt::Bytes bytes = ImagesTheOtherWayRound();
    auto in = Open(MakeRaw("set", bytes));
    // Entry 0's initOptions 0xE0 makes it ExtendedE0 with a 112-byte header and entry 1's 0xA0
    // makes it Standard; of the two, MonoCount finds one.
    const MacSoundSet set = *ReadMacSoundSet(*in);
    ASSERT_EQ(set.EntryCount(), 2);
    EXPECT_EQ(set.problem, std::nullopt);
    ASSERT_EQ(set.images.size(), 2u);
    EXPECT_EQ(set.images[0].kind, SoundHeaderKind::ExtendedE0);
    EXPECT_EQ(set.images[0].headerSize, 112);
    EXPECT_EQ(set.images[1].kind, SoundHeaderKind::Standard);
    EXPECT_EQ(set.MonoCount(), 1);

    // The PC table has kMaxSoundEntries + 1 slots, not only two. The second field holds the data
    // offset: 16 + 2 * 28 = 72 for entry 0, then 72 + 8 for entry 1, after entry 0's 8 sample
    // bytes. The e0 image's signed rate word -21436 is carried over unchanged.
    const PcEntryTable records = PcRecordsOf(set);
    EXPECT_EQ(records.SlotCount(), kMaxSoundEntries + 1);
    EXPECT_EQ(records[0], (PcEntry{8, 16 + 2 * 28, 0x20001, -21436, 0, 0x5622, 0, 2, 16, 0}));
    EXPECT_EQ(records[1], (PcEntry{4, 16 + 2 * 28 + 8, 0x10001, 22050, 0, 22050, 0, 1, 8, 0}));
    EXPECT_EQ(Samples(*in, MacImageSamples(*in, set, 0)),
              B({112, 113, 114, 115, 116, 117, 118, 119}));
    EXPECT_EQ(Samples(*in, MacImageSamples(*in, set, 1)), B({0x55, 0x55, 0x55, 0x55}));

    // The same file without its last byte: the second image reaches past its end.
    auto cut = Open(MakeRaw("set-cut", Slice(bytes, 0, bytes.size() - 1)));
    // The image cut short is entry 0, which stands last in the file although it comes first in the
    // table.
    EXPECT_EQ(ReadMacSoundSet(*cut)->problem,
              (EntryProblem{0, "entry #0: the file ends 1 byte before its image ends."}));
}

TEST_F(MacSoundFileTest, ImagesInTableOrderBeginRightAfterTheTableWhenTheFileGoesOn) {
    // Three records, of which the file may hold only some, then the images.
    const rt::Bytes file = B({0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1,
                              0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 7, 8, 9});
    struct Case {
        std::size_t length;
        bool images;
    };
    // The table ends at 28. Lengths 31 and 29 leave image bytes after it and 28 leaves none; 20
    // and 4 do not even hold the whole table. Yet the stream is left at 28 in every case.
    const Case cases[] = {{31, true}, {29, true}, {28, false}, {20, false}, {4, false}};
    for (const Case& c : cases) {
        auto in = Open(MakeRaw("first-" + std::to_string(c.length), Slice(file, 0, c.length)));
        const MacSoundTable table = *ReadMacSoundTable(*in);
        EXPECT_EQ(SeekFirstMacImage(*in, table), c.images) << c.length;
        EXPECT_EQ(in->Position(), 28) << c.length;
    }
}

TEST_F(MacSoundFileTest, NextImageInTableOrderIsReadBackToBackAndItsSizeCheckedFirst) {
    // The table's offsets point anywhere: the images are taken one after the other.
    const rt::Bytes file =
        B({0, 0, 0, 2, 0, 0, 0, 99, 0, 0, 0, 3, 255, 255, 255, 0, 0, 0, 0, 2, 1, 1, 1, 2, 2, 3, 3});
    // The first record's offset 99 and the second's FF FF FF 00 are never used; the image bytes 1
    // 1 1 2 2 3 3 run from 20 to the end of the file at 27.
    auto in = Open(MakeRaw("in-order", file));
    ASSERT_TRUE(SeekFirstMacImage(*in, *ReadMacSoundTable(*in)));
    struct Step {
        std::int32_t size;
        bool admit;
        NextImage kind;
        rt::Bytes bytes;
        std::int64_t positionAfter;
        std::vector<std::int32_t> asked;  // the sizes admit was asked about
    };
    // The steps run on one stream. A size of 0 still asks admit and gives an empty image, and a
    // negative size fails before admit is asked. A refusal leaves the position where it was. A
    // size of 5 with two bytes left is cut short without asking and moves past them. At the end of
    // the file, even 0 or -1 gives kEndOfFile.
    const Step steps[] = {
        {3, true, NextImage::kImage, B({1, 1, 1}), 23, {3}},
        {0, true, NextImage::kImage, {}, 23, {0}},
        {-1, true, NextImage::kNegativeSize, {}, 23, {}},
        {2, false, NextImage::kRefused, {}, 23, {2}},
        {2, true, NextImage::kImage, B({2, 2}), 25, {2}},
        {5, true, NextImage::kCutShort, {}, 27, {}},
        {0, true, NextImage::kEndOfFile, {}, 27, {}},
        {-1, true, NextImage::kEndOfFile, {}, 27, {}},
    };
    int number = 0;
    for (const Step& step : steps) {
        std::vector<std::int32_t> asked;
        const NextMacImage image = ReadNextMacImage(*in, step.size, [&](std::int32_t size) {
            asked.push_back(size);
            return step.admit;
        });
        EXPECT_EQ(image.kind, step.kind) << "step " << number;
        EXPECT_EQ(image.bytes, step.bytes) << "step " << number;
        EXPECT_EQ(in->Position(), step.positionAfter) << "step " << number;
        EXPECT_EQ(asked, step.asked) << "step " << number;
        ++number;
    }
}

TEST_F(MacSoundFileTest, AnImageLargerThanMemoryIsRefusedOrPassedOverUnread) {
    // One record of the largest size; the file holds it (sparse) or 1000 bytes of it.
    const rt::Bytes head = B({0, 0, 0, 1, 0, 0, 0, 0, 127, 255, 255, 255});
    for (const std::uintmax_t held : {std::uintmax_t{INT32_MAX}, std::uintmax_t{1000}}) {
        const auto path = MakeRaw("huge-" + std::to_string(held), head);
        std::filesystem::resize_file(path, head.size() + held);
        auto in = Open(path);
        ASSERT_TRUE(SeekFirstMacImage(*in, *ReadMacSoundTable(*in)));
        std::vector<std::int32_t> asked;
        const NextMacImage image = ReadNextMacImage(*in, INT32_MAX, [&](std::int32_t size) {
            asked.push_back(size);
            return false;
        });
        // With the whole image held, admit is asked and refuses it, leaving the position at 12.
        // With only 1000 bytes, admit is not asked and the stream ends up at 12 + 1000, the end of
        // the file.
        const bool whole = held == std::uintmax_t{INT32_MAX};
        EXPECT_EQ(image.kind, whole ? NextImage::kRefused : NextImage::kCutShort) << held;
        EXPECT_EQ(asked, whole ? std::vector<std::int32_t>{INT32_MAX} : std::vector<std::int32_t>{})
            << held;
        EXPECT_EQ(in->Position(), whole ? 12 : 1012) << held;
    }
}

TEST_F(MacSoundFileTest, AnImageTheFileLosesWhileItIsReadIsCutShort) {
    // Larger than the stream's buffer, so that the read goes to the file.
    const std::int32_t size = 200'000;
    // One record (0, 200000); its image follows the 12 bytes of count and record.
    rt::Bytes file = B({0, 0, 0, 1, 0, 0, 0, 0, 0, 3, 13, 64});
    file.resize(file.size() + size, 0x5A);
    const auto path = MakeRaw("shrinking", file);
    auto in = Open(path);
    ASSERT_TRUE(SeekFirstMacImage(*in, *ReadMacSoundTable(*in)));
    // Admit shrinks the file to 112 bytes while the image is being read, so far fewer bytes remain
    // than admitted. The image then comes back cut short with no bytes at all.
    const NextMacImage image = ReadNextMacImage(*in, size, [&](std::int32_t) {
        std::filesystem::resize_file(path, 12 + 100);
        return true;
    });
    EXPECT_EQ(image.kind, NextImage::kCutShort);
    EXPECT_TRUE(image.bytes.empty());
}

TEST(MacImageSizes, AreTheSamplesAndTheSoundHeaderOfEachRecord) {
    PcEntryTable table(3);
    table[0] = {100, 0, 0x10001, 22050, 0, 22050, 0, 1, 8, 0};
    table[1] = {100, 0, 0x20001, 22050, 0, 44100, 0, 2, 16, 0};
    table[2] = {INT32_MAX, 0, 0x20001, 22050, 0, 44100, 0, 4, 16, 0};
    // Each size is the record's sample bytes plus a header, 42 for the first record and 84 for the
    // other two. So 100 + 42 = 142 and 100 + 84 = 184, and INT32_MAX + 84 wraps in 32 bits to
    // INT32_MIN + 83.
    EXPECT_EQ(MacImageSizes(table, 3), (std::vector<std::int32_t>{142, 184, INT32_MIN + 83}));
    EXPECT_EQ(MacImageSizes(table, 5).size(), 3u);  // no record beyond the table
    // A negative count gives no sizes.
    EXPECT_TRUE(MacImageSizes(table, -1).empty());
}

}  // namespace
}  // namespace zerl
