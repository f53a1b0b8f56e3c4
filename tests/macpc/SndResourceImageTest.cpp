/*
 * Checks how a PC record becomes a Mac snd sound header and how an image's fields become a PC
 * record again. MakeSndHeader writes a 42-byte standard header when blockAlign is 1 and an 84-byte
 * extended one otherwise, big-endian, after the bytes ResourceHeader gives for its initOptions
 * value. SoundHeaderKindOf and SamplesStart classify an image by its initOptions word alone.
 * SndImageToPcEntry turns an image size and its read words into a record, a slot size and a mono
 * flag.
 */
#include <gtest/gtest.h>

#include "TempFiles.h"
#include "macpc/SndResourceImage.h"

namespace zerl {
namespace {

using testing::B;
using testing::ResourceHeader;
using testing::Slice;

// 8-bit mono, 100 bytes, rate 0x2B11 (11025) as the PC file stores it (11 2B 00 00).
PcEntry MonoEntry() {
    PcEntry entry;
    entry.dataLength = 100;
    entry.formatLong = 0x10001;
    entry.sampleRateLow = 0x2B11;
    entry.byteRateLow = 0x2B11;
    entry.blockAlign = 1;
    entry.bitsPerSample = 8;
    return entry;
}

// Two bytes a frame, 100 bytes, rate 0x5622 (22050), byte rate 0xAC44 (44100), 8 bits.
PcEntry StereoEntry() {
    PcEntry entry;
    entry.dataLength = 100;
    entry.formatLong = 0x20001;
    entry.sampleRateLow = 0x5622;
    entry.byteRateLow = 0xAC44;
    entry.blockAlign = 2;
    entry.bitsPerSample = 8;
    return entry;
}

rt::Bytes Join(std::initializer_list<rt::Bytes> parts) {
    rt::Bytes all;
    for (const rt::Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(MakeSndHeader, StandardHeaderForBlockAlignOne) {
    // The prefix takes 20 bytes (42 less the 22 listed), so the length sits at 24 and the rate at
    // 28. The 16-bit rate fills the upper half of the 32-bit rate, the lower half is zero, and
    // loopEnd repeats the whole byte length.
    const rt::Bytes expected =
        Join({ResourceHeader(0xA0), B({0x00, 0x00, 0x00, 0x00,  // samplePtr
                                       0x00, 0x00, 0x00, 0x64,  // length
                                       0x2B, 0x11, 0x00, 0x00,  // sampleRate
                                       0x00, 0x00, 0x00, 0x00,  // loopStart
                                       0x00, 0x00, 0x00, 0x64,  // loopEnd
                                       0x00, 0x3C})});          // encode, baseFrequency
    EXPECT_EQ(MakeSndHeader(MonoEntry()), expected);
    EXPECT_EQ(SndHeaderSize(MonoEntry()), 42);
}

rt::Bytes ExpectedExtendedHeader() {
    // numChannels is 2, and loopEnd and numFrames are 100 / 2 = 50. The byte rate sits at byte 46
    // as high then low word, and sampleSize at byte 68 is bitsPerSample, for 84 bytes in all.
    return Join({ResourceHeader(0xC0),
                 B({0x00, 0x00, 0x00, 0x00,  // samplePtr
                    0x00, 0x00, 0x00, 0x02,  // numChannels
                    0x56, 0x22, 0x00, 0x00,  // sampleRate
                    0x00, 0x00, 0x00, 0x00,  // loopStart
                    0x00, 0x00, 0x00, 0x32,  // loopEnd
                    0xFF, 0x3C,              // encode, baseFrequency
                    0x00, 0x00, 0x00, 0x32,  // numFrames
                    0x00, 0x00, 0xAC, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
                 rt::Bytes(12, 0x00),          // markerChunk, instrumentChunks, AESRecording
                 B({0x00, 0x08, 0x00, 0x00}),  // sampleSize, futureUse1
                 rt::Bytes(12, 0x00)});        // futureUse2 to 4
}

TEST(MakeSndHeader, ExtendedHeaderForBlockAlignTwo) {
    EXPECT_EQ(MakeSndHeader(StereoEntry()), ExpectedExtendedHeader());
    EXPECT_EQ(SndHeaderSize(StereoEntry()), 84);
}

TEST(MakeSndHeader, EveryOtherBlockAlignGetsTheSameExtendedHeader) {
    // Only blockAlign exactly 1 selects the standard header. Zero, negatives and 65537, whose low
    // 16 bits are 1, all get the extended one.
    for (const std::int32_t blockAlign : {0, 3, 4, -1, 65536 + 1}) {
        SCOPED_TRACE(blockAlign);
        PcEntry entry = StereoEntry();
        entry.blockAlign = blockAlign;
        EXPECT_EQ(MakeSndHeader(entry), ExpectedExtendedHeader());
        EXPECT_EQ(SndHeaderSize(entry), 84);
    }
}

TEST(MakeSndHeader, FramesAreHalfTheLengthTruncatedTowardZero) {
    struct Case {
        std::int32_t dataLength;
        rt::Bytes length;  // loopEnd and numFrames
    };
    // Frames use C++ integer division: 1001 gives 500, −3 gives −1, and INT32_MIN gives −2^30,
    // written C0 00 00 00.
    const Case cases[] = {
        {1001, B({0x00, 0x00, 0x01, 0xF4})},  // 500
        {-3, B({0xFF, 0xFF, 0xFF, 0xFF})},    // -1
        {INT32_MIN, B({0xC0, 0x00, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataLength);
        PcEntry entry = StereoEntry();
        entry.dataLength = c.dataLength;
        const rt::Bytes header = MakeSndHeader(entry);
        EXPECT_EQ(Slice(header, 36, 4), c.length);
        EXPECT_EQ(Slice(header, 42, 4), c.length);
    }
    PcEntry mono = MonoEntry();
    mono.dataLength = -3;
    // The standard header keeps the length whole in both length and loopEnd, so −3 stays FFFFFFFD.
    EXPECT_EQ(Slice(MakeSndHeader(mono), 24, 4), B({0xFF, 0xFF, 0xFF, 0xFD}));
    EXPECT_EQ(Slice(MakeSndHeader(mono), 36, 4), B({0xFF, 0xFF, 0xFF, 0xFD}));
}

TEST(MakeSndHeader, SixteenBitFieldsTakeTheLowBitsAndRateHalvesKeepTheirPlaces) {
    PcEntry entry = StereoEntry();
    entry.sampleRateLow = 0x15888;  // only 5888 fits
    entry.sampleRateHigh = -1;      // becomes the fraction FFFF
    entry.byteRateLow = 0x1234;
    entry.byteRateHigh = 0x1ABCD;
    entry.bitsPerSample = -16;
    const rt::Bytes header = MakeSndHeader(entry);
    // The rate field takes the low 16 bits of sampleRateLow (5888 from 0x15888) followed by those
    // of sampleRateHigh. At byte 46 the low 16 bits of byteRateHigh come first, then byteRateLow,
    // and bitsPerSample −16 writes as FFF0.
    EXPECT_EQ(Slice(header, 28, 4), B({0x58, 0x88, 0xFF, 0xFF}));
    EXPECT_EQ(Slice(header, 46, 4), B({0xAB, 0xCD, 0x12, 0x34}));
    EXPECT_EQ(Slice(header, 68, 2), B({0xFF, 0xF0}));
}

TEST(SoundHeaderKind, DecidedByInitOptionsAlone) {
    struct Case {
        std::uint32_t initOptions;
        SoundHeaderKind kind;
        std::int32_t samplesStart;
    };
    const Case cases[] = {
        {0xC0, SoundHeaderKind::Extended, 84},  {0xE0, SoundHeaderKind::ExtendedE0, 112},
        {0xA0, SoundHeaderKind::Standard, 42},  {0x80, SoundHeaderKind::Standard, 42},
        {0x00, SoundHeaderKind::Standard, 42},  {0xC1, SoundHeaderKind::Standard, 42},
        {0x1C0, SoundHeaderKind::Standard, 42}, {0xFFFFFFFF, SoundHeaderKind::Standard, 42},
    };
    // Only the exact values C0 and E0 choose extended kinds, so C1 and 1C0 fall back to standard.
    // Samples then start at 84, 112 or 42 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initOptions);
        EXPECT_EQ(SoundHeaderKindOf(c.initOptions), c.kind);
        EXPECT_EQ(SamplesStart(c.kind), c.samplesStart);
    }
}

TEST(SndImageToPcEntry, ExtendedImagesBecomeTwoChannelRecords) {
    SndImageFields fields;
    fields.sampleRateWord = 0x5622;
    fields.aiffRateWord = 0x2B11;
    fields.sampleSizeWord = 16;
    for (const std::uint32_t initOptions : {0xC0u, 0xE0u}) {
        SCOPED_TRACE(initOptions);
        fields.initOptions = initOptions;
        const bool e0 = initOptions == 0xE0;
        // The image size less the header size gives the length: 1084 − 84 = 1000 and 1112 − 112 =
        // 1000. The rate words fill sampleRateLow and byteRateLow, and sampleSizeWord fills
        // bitsPerSample.
        const SndImageSlot slot = SndImageToPcEntry(e0 ? 1112 : 1084, fields);
        PcEntry expected;
        expected.dataLength = 1000;
        expected.formatLong = 0x20001;
        expected.sampleRateLow = 0x5622;
        expected.byteRateLow = 0x2B11;
        expected.blockAlign = 2;
        expected.bitsPerSample = 16;
        EXPECT_EQ(slot.entry, expected);
        EXPECT_EQ(slot.headerSize, e0 ? 112 : 84);
        EXPECT_FALSE(slot.mono);
    }
}

TEST(SndImageToPcEntry, StandardImagesBecomeEightBitMonoWithTheSampleRateAsByteRate) {
    SndImageFields fields;
    fields.initOptions = 0xA0;
    fields.sampleRateWord = 0x5622;
    fields.aiffRateWord = 999;   // not looked at
    fields.sampleSizeWord = 16;  // not looked at
    // 1084 − 42 leaves 1042 sample bytes, and the byte rate is copied from sampleRateWord.
    const SndImageSlot slot = SndImageToPcEntry(1084, fields);
    PcEntry expected;
    expected.dataLength = 1042;
    expected.formatLong = 0x10001;
    expected.sampleRateLow = 0x5622;
    expected.byteRateLow = 0x5622;
    expected.blockAlign = 1;
    expected.bitsPerSample = 8;
    EXPECT_EQ(slot.entry, expected);
    EXPECT_EQ(slot.headerSize, 42);
    EXPECT_TRUE(slot.mono);
}

TEST(SndImageToPcEntry, KeepsSignExtendedWordsAndWrapsTheLength) {
    SndImageFields fields;
    fields.initOptions = 0xC0;
    fields.sampleRateWord = -21436;  // AC44 read as a signed word
    fields.aiffRateWord = -1;
    // The length wraps in 32 bits: INT32_MIN + 10 − 84 becomes INT32_MAX − 73, and 10 − 84 is −74.
    // Negative rate words go into the record unchanged.
    const SndImageSlot slot = SndImageToPcEntry(INT32_MIN + 10, fields);
    EXPECT_EQ(slot.entry.sampleRateLow, -21436);
    EXPECT_EQ(slot.entry.byteRateLow, -1);
    EXPECT_EQ(slot.entry.dataLength, INT32_MAX - 73);  // wrapped, no overflow trap
    EXPECT_EQ(SndImageToPcEntry(10, fields).entry.dataLength, -74);
}

}  // namespace
}  // namespace zerl
