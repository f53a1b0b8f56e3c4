// The 'snd ' image of an exported System 7 sound file: its header byte for byte, and the byte
// swap of the samples.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "InjectedFailure.h"
#include "TempDir.h"
#include "macpc/SndResourceImage.h"
#include "macpc/TempFiles.h"
#include "runtime/BinaryStream.h"
#include "sys7/Sys7SndImage.h"

namespace zerl {
namespace {

using Bytes = rt::Bytes;
using testing::PcEntryOf;
using testing::ResourceHeader;

void Be32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The 84 bytes of an extended header image from its field values.
struct Extended {
    std::uint8_t initOptions = 0xE0;
    std::uint32_t sampleRate = 0;  // bytes 28-31
    std::uint32_t frames = 0;      // loopEnd and numFrames
    std::uint32_t aiffRate = 0;    // bytes 46-49
    std::uint16_t sampleSize = 0;  // bytes 68-69

    Bytes Image() const {
        Bytes image = ResourceHeader(initOptions);
        Be32(image, 0);  // samplePtr
        Be32(image, 2);  // numChannels
        Be32(image, sampleRate);
        Be32(image, 0);  // loopStart
        Be32(image, frames);
        image.push_back(0xFF);  // encode
        image.push_back(0x3C);  // baseFrequency
        Be32(image, frames);
        Be32(image, aiffRate);
        image.insert(image.end(), 6 + 12, 0x00);  // rest of the rate field, marker, instrument, AES
        image.push_back(static_cast<std::uint8_t>(sampleSize >> 8));
        image.push_back(static_cast<std::uint8_t>(sampleSize));
        image.insert(image.end(), 2 + 12, 0x00);  // futureUse1 to 4
        return image;
    }
};

TEST(MakeSys7SndHeader, StandardHeaderOfEightBitMono) {
    const Bytes expected = {0x00, 0x01, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0xA0, 0x00,
                            0x01, 0x80, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x56, 0x22, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x3C};
    EXPECT_EQ(MakeSys7SndHeader(PcEntryOf(1000, 0x5622, 0x5622, 1, 8, 1)), expected);
}

TEST(MakeSys7SndHeader, StandardHeaderKeepsTheRateAndLengthBits) {
    // 96 kHz: the high half goes to the fraction unchanged; a negative length as it is.
    Bytes expected = ResourceHeader(0xA0);
    for (std::uint32_t field : {0u, 0xFFFFFFFBu, 0x77000001u, 0u, 0xFFFFFFFBu}) {
        Be32(expected, field);
    }
    expected.push_back(0x00);
    expected.push_back(0x3C);
    EXPECT_EQ(MakeSys7SndHeader(PcEntryOf(-5, 96000, 96000, 1, 8, 1)), expected);
}

TEST(MakeSys7SndHeader, ExtendedHeaders) {
    const std::vector<std::pair<std::string, std::pair<PcEntry, Extended>>> cases = {
        // The odd byte is not counted; the byte rate fills the AIFF rate field.
        {"blockAlign 2",
         {PcEntryOf(1001, 0x5622, 0xAC44, 2, 8), {0xC0, 0x56220000, 500, 0xAC44, 8}}},
        {"blockAlign 2 of one channel",
         {PcEntryOf(1000, 0x5622, 0xAC44, 2, 16, 1), {0xC0, 0x56220000, 500, 0xAC44, 16}}},
        {"blockAlign 2, negative length truncated toward zero",
         {PcEntryOf(-5, 0x5622, 0xAC44, 2, 8), {0xC0, 0x56220000, 0xFFFFFFFE, 0xAC44, 8}}},
        // Any other blockAlign: init options E0, length / blockAlign, the sample rate.
        {"blockAlign 4",
         {PcEntryOf(4000, 0xAC44, 0x2B110, 4, 16), {0xE0, 0xAC440000, 1000, 0xAC44, 16}}},
        {"blockAlign 0 divides nothing",
         {PcEntryOf(4000, 0xAC44, 0x2B110, 0, 16), {0xE0, 0xAC440000, 0, 0xAC44, 16}}},
        {"blockAlign -1 (FFFFh)",
         {PcEntryOf(10, 0x5622, 0x5622, -1, 8), {0xE0, 0x56220000, 0xFFFFFFF6, 0x5622, 8}}},
        {"blockAlign 3, negative length",
         {PcEntryOf(-7, 8000, 8000, 3, 8), {0xE0, 0x1F400000, 0xFFFFFFFE, 8000, 8}}},
        {"96 kHz, blockAlign 4",
         {PcEntryOf(400, 96000, 384000, 4, 16), {0xE0, 0x77000001, 100, 96000, 16}}},
        {"96 kHz, blockAlign 2",
         {PcEntryOf(400, 96000, 192000, 2, 16), {0xC0, 0x77000001, 200, 192000, 16}}},
        {"negative bits per sample",
         {PcEntryOf(8, 8000, 8000, 4, -2), {0xE0, 0x1F400000, 2, 8000, 0xFFFE}}},
        // A record the reader never reached.
        {"every value 0", {PcEntry{}, {0xE0, 0, 0, 0, 0}}},
        // -2^31 / -1 does not fit: it wraps.
        {"most negative length, blockAlign -1",
         {PcEntryOf(INT32_MIN, 0x5622, 0x5622, -1, 8), {0xE0, 0x56220000, 0x80000000, 0x5622, 8}}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MakeSys7SndHeader(c.first), c.second.Image());
    }
}

// A block alignment of 1 or 2 gives the conversion's header: the standard one for 1, the
// extended one with init options C0, half the length as frames and the byte rate in the AIFF
// rate field for 2.
TEST(MakeSys7SndHeader, BlockAlignOneAndTwoGiveTheConversionsLayout) {
    for (const std::int32_t blockAlign : {1, 2}) {
        for (const std::int32_t length : {0, 1, 1001, -5, INT32_MAX, INT32_MIN}) {
            for (const std::int32_t rate : {0x5622, 96000, -1}) {
                const std::int32_t byteRate = rate * 2 + 3;
                // The 16.16 rate field: the rate's low half, then its high half.
                const std::uint32_t rateField = (static_cast<std::uint32_t>(rate) << 16) |
                                                (static_cast<std::uint32_t>(rate) >> 16);
                Bytes expected;
                if (blockAlign == 1) {
                    expected = ResourceHeader(0xA0);
                    for (const std::uint32_t field :
                         {0u, static_cast<std::uint32_t>(length), rateField, 0u,
                          static_cast<std::uint32_t>(length)}) {
                        Be32(expected, field);
                    }
                    expected.push_back(0x00);  // encode
                    expected.push_back(0x3C);  // baseFrequency
                } else {
                    expected = Extended{0xC0, rateField, static_cast<std::uint32_t>(length / 2),
                                        static_cast<std::uint32_t>(byteRate), 16}
                                   .Image();
                }
                const PcEntry entry = PcEntryOf(length, rate, byteRate, blockAlign, 16);
                EXPECT_EQ(MakeSys7SndHeader(entry), expected)
                    << blockAlign << " " << length << " " << rate;
            }
        }
    }
}

TEST(Sys7FrameCount, DividesTowardZeroAndNeverTraps) {
    const std::vector<std::vector<std::int32_t>> cases = {
        // dataLength, blockAlign, frames
        {4000, 4, 1000},
        {1001, 2, 500},
        {-5, 2, -2},
        {10, -1, -10},
        {7, 0, 0},
        {INT32_MIN, 0, 0},
        {INT32_MIN, -1, INT32_MIN},
        {INT32_MAX, -1, -INT32_MAX},
        {INT32_MIN, 1, INT32_MIN},
        {-32768, -32768, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sys7FrameCount(c[0], c[1]), c[2]) << c[0] << " / " << c[1];
    }
}

TEST(SwapSampleBytes, ExchangesEveryPairAndReportsEachPair) {
    struct Case {
        Bytes in, out;
        std::vector<std::int32_t> byteNumbers;
    };
    const std::vector<Case> cases = {
        {{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}, {1, 3, 5}},
        {{1, 2, 3, 4}, {2, 1, 4, 3}, {1, 3}},
        {{9}, {9}, {1}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> numbers;
        Bytes out = c.in;
        SwapSampleBytes(out, [&](std::int32_t byteNumber, std::int32_t count) {
            numbers.push_back(byteNumber);
            EXPECT_EQ(count, static_cast<std::int32_t>(c.in.size()));
        });
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(numbers, c.byteNumbers);
    }
}

// The samples are read in pieces behind the header: entries larger than a piece, one that ends
// within the file, and a file that ends before the entry does.
TEST(ReadSys7SndData, HeaderThenTheSamplesAsReadOrSwapped) {
    const TempDir dir;
    const auto path = dir.Path() / "samples";
    Bytes file(700001);
    for (std::size_t k = 0; k < file.size(); ++k)
        file[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));

    struct Case {
        std::int64_t start;
        std::int32_t dataLength;
        std::int64_t missing;
    };
    for (const Case c : {Case{0, 5, 0}, Case{3, 600001, 0}, Case{1, 700000, 0}, Case{100, 0, 0},
                         Case{699990, 20, 9}, Case{700001, 4, 4}}) {
        for (const bool swap : {false, true}) {
            SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.dataLength) +
                         (swap ? " swapped" : ""));
            const PcEntry entry = PcEntryOf(c.dataLength, 0x5622, 0xAC44, 2, 16);
            const auto in = rt::BinaryStream::OpenForReading(path);
            ASSERT_TRUE(in);
            in->SetPosition(c.start);
            int calls = 0;
            const SwapProgress count = [&](std::int32_t, std::int32_t) { ++calls; };
            const auto snd = ReadSys7SndData(entry, *in, swap, count);
            ASSERT_TRUE(snd) << snd.Reason();

            Bytes samples(file.begin() + c.start,
                          file.begin() + c.start + c.dataLength - c.missing);
            if (swap) {
                for (std::size_t k = 0; k + 1 < samples.size(); k += 2) {
                    std::swap(samples[k], samples[k + 1]);
                }
            }
            Bytes expected = MakeSndHeader(entry);
            expected.insert(expected.end(), samples.begin(), samples.end());
            EXPECT_EQ(snd->missing, c.missing);
            EXPECT_TRUE(snd->data == expected);
            EXPECT_EQ(calls, swap ? static_cast<int>((samples.size() + 1) / 2) : 0);
            EXPECT_EQ(in->Position(), c.start + c.dataLength - c.missing);
        }
    }
}

// A read the system fails is no early end of the file: the reader gives the read error, which
// names the file, and no data with samples missing. The entry is read in pieces: the first
// piece's read fails, or a later one's.
TEST(ReadSys7SndData, AFailedReadGivesTheReadErrorInsteadOfTheData) {
    if (!kInjectionWorks) GTEST_SKIP() << "no injection on this machine";
    const TempDir dir;
    const auto path = dir.Path() / "samples";
    std::ofstream(path, std::ios::binary) << std::string(700000, 'x');
    for (const int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        const InjectedRun run = RunWithInjectedFailure({path, FailedCall::kRead, EIO, nth}, [&] {
            const auto in = rt::BinaryStream::OpenForReading(path);
            if (!in) return std::string("not opened");
            const auto snd =
                ReadSys7SndData(PcEntryOf(600000, 0x5622, 0x5622, 1, 8), *in, false, {});
            return snd ? "data with " + std::to_string(snd->missing) + " bytes missing"
                       : snd.Reason();
        });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, "Cannot read '" + path.string() + "': Input/output error.");
    }
}

}  // namespace
}  // namespace zerl
