/*
 * Tests that WriteWaveHeader turns a PcEntry into a 44-byte WAVE header and that WaveFileName
 * builds the names of written files. Header writes one entry to a temporary file and returns its
 * bytes. The checks cover a fixed example, fields written out unmasked, lengths written as bit
 * patterns, and a read-back through libsndfile of a header followed by samples.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <vector>

#include "macpc/TempFiles.h"
#include "wave/WaveSoundFile.h"

namespace zerl {
namespace {

using testing::B;
using testing::PcEntryOf;
using testing::Slice;

// The record behind the 44-byte example header: its bytes 8 to 23 are format 1, one channel,
// both rates 5622h, block alignment 1, 8 bits.
PcEntry ExampleEntry() {
    PcEntry entry;
    entry.dataLength = 1000;
    // dataOffset and unknown7 hold values that do not appear in the expected header bytes, so
    // writing either one would fail the test.
    entry.dataOffset = 0x1234;  // never reaches the file
    entry.formatLong = 0x00010001;
    entry.sampleRateLow = 0x5622;
    entry.byteRateLow = 0x5622;
    entry.blockAlign = 1;
    entry.bitsPerSample = 8;
    entry.unknown7 = 0x7777;  // nor does this
    return entry;
}

class WaveSoundFileTest : public testing::TempFolder {
  protected:
    rt::Bytes Header(const PcEntry& entry) {
        return Contents(Make("h.wav", [&](rt::BinaryStream& out) {
            // Setting big-endian first shows that the writer picks little-endian for itself and
            // does not rely on the stream's setting.
            out.SetLittleEndian(false);  // the writer sets its own byte order
            WriteWaveHeader(out, entry);
        }));
    }
};

TEST_F(WaveSoundFileTest, HeaderOfTheExampleEntry) {
    EXPECT_EQ(
        Header(ExampleEntry()),
        B({0x52, 0x49, 0x46, 0x46, 0x0C, 0x04, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
           0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x22, 0x56, 0x00, 0x00, 0x22, 0x56,
           0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x64, 0x61, 0x74, 0x61, 0xE8, 0x03, 0x00, 0x00}));
}

TEST_F(WaveSoundFileTest, FormatFieldsGoOutAsStoredWithNothingMasked) {
    PcEntry entry = ExampleEntry();
    // The high half 0xFFFE is written as it is, so the channel bytes come out FE FF.
    entry.formatLong = static_cast<std::int32_t>(0xFFFE0003);  // tag 3, channels -2 as held
    // The high halves go out next to the low ones: rate bytes 22 56 01 00, byte rate 10 B1 02 00.
    entry.sampleRateHigh = 1;
    entry.byteRateLow = 0xB110;
    entry.byteRateHigh = 2;
    entry.blockAlign = -1;  // sign-extended 16-bit values: their low 16 bits are the bytes
    entry.bitsPerSample = -32768;
    EXPECT_EQ(Slice(Header(entry), 20, 16), B({0x03, 0x00, 0xFE, 0xFF, 0x22, 0x56, 0x01, 0x00, 0x10,
                                               0xB1, 0x02, 0x00, 0xFF, 0xFF, 0x00, 0x80}));
}

TEST_F(WaveSoundFileTest, RiffSizeAndDataLengthAreTheLengthsBitPattern) {
    struct Case {
        std::int32_t dataLength;
        rt::Bytes riffSize;
        rt::Bytes data;
    };
    // The RIFF size is 36 + length, wrapped to 32 bits: 0x7FFFFFFF + 36 = 0x80000023, and -1 + 36
    // = 35.
    const std::vector<Case> cases = {
        {0, B({36, 0, 0, 0}), B({0, 0, 0, 0})},
        {1001, B({0x0D, 0x04, 0, 0}), B({0xE9, 0x03, 0, 0})},  // odd: no pad byte anywhere
        {0x7FFFFFFF, B({0x23, 0, 0, 0x80}), B({0xFF, 0xFF, 0xFF, 0x7F})},
        {-1, B({35, 0, 0, 0}), B({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataLength);
        PcEntry entry = ExampleEntry();
        entry.dataLength = c.dataLength;
        const rt::Bytes header = Header(entry);
        ASSERT_EQ(header.size(), 44u);
        EXPECT_EQ(Slice(header, 4, 4), c.riffSize);
        EXPECT_EQ(Slice(header, 40, 4), c.data);
    }
}

TEST(WaveFileName, IsWaveAndTheListsEntryNumber) {
    // The number is padded with zeros to three digits.
    EXPECT_EQ(WaveFileName(0), "Wave000.wav");
    EXPECT_EQ(WaveFileName(7), "Wave007.wav");
    EXPECT_EQ(WaveFileName(42), "Wave042.wav");
    EXPECT_EQ(WaveFileName(322), "Wave322.wav");
    EXPECT_EQ(WaveFileName(400), "Wave400.wav");
}

// libsndfile, which shares none of our code, reads what we write as the entry's own sound.
TEST_F(WaveSoundFileTest, SoundToolsReadTheSamplesBack) {
    struct Case {
        std::int32_t channels, rate, byteRate, blockAlign, bits, length;
        int subtype;
    };
    // The frame count checks length / blockAlign. The third case has 0 bytes, so it gives 0
    // frames.
    const std::vector<Case> cases = {
        {1, 22050, 22050, 1, 8, 1001, SF_FORMAT_PCM_U8},
        {2, 44100, 176400, 4, 16, 4000, SF_FORMAT_PCM_16},
        {1, 11025, 22050, 2, 16, 0, SF_FORMAT_PCM_16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const PcEntry entry =
            PcEntryOf(c.length, c.rate, c.byteRate, c.blockAlign, c.bits, c.channels);
        rt::Bytes samples;
        for (std::int32_t i = 0; i < c.length; ++i) {
            // The byte pattern wraps at 256, so the samples are not a plain counting run.
            samples.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        }
        const auto path = Make("s.wav", [&](rt::BinaryStream& out) {
            WriteWaveHeader(out, entry);
            out.Write(samples);
        });
        EXPECT_EQ(Contents(path).size(), 44u + samples.size());

        SF_INFO info{};
        SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | c.subtype);
        EXPECT_EQ(info.samplerate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.frames, c.length / c.blockAlign);
        // The buffer is 16 bytes bigger than the samples, so any extra bytes the reader returned
        // would make the comparison fail.
        rt::Bytes read(samples.size() + 16, 0);
        const sf_count_t got =
            sf_read_raw(sound, read.data(), static_cast<sf_count_t>(read.size()));
        read.resize(static_cast<std::size_t>(got));
        EXPECT_EQ(read, samples);
        sf_close(sound);
    }
}

}  // namespace
}  // namespace zerl
