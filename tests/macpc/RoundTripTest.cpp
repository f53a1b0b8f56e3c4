// Both conversions done with the format code alone, through the readers and writers the
// window's operations call, on files in a temporary folder.
#include <gtest/gtest.h>

#include <vector>

#include "TempFiles.h"
#include "macpc/MacSoundFile.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "macpc/SoundSetConstants.h"

namespace zerl {
namespace {

class RoundTripTest : public testing::TempFolder {
  protected:
    // Reads the Mac set and turns it into PC records with PcRecordsOf, reporting the mono count
    // through monoCount. Each entry's samples are then streamed from the still-open Mac file by
    // MacImageSamples.
    std::filesystem::path MacToPc(const std::filesystem::path& macPath, const std::string& name,
                                  std::int32_t* monoCount) {
        auto in = Open(macPath);
        const MacSoundSet set = *ReadMacSoundSet(*in);
        EXPECT_EQ(set.problem, std::nullopt);
        const PcEntryTable entries = PcRecordsOf(set);
        *monoCount = set.MonoCount();
        return Make(name, [&](rt::BinaryStream& out) {
            EXPECT_TRUE(
                WritePcSoundFile(out, set.EntryCount(), entries,
                                 [&](std::int32_t i) { return MacImageSamples(*in, set, i); }, {}));
        });
    }

    // Sizes each Mac image from the PC records with MacImageSizes, then lets PcEntryImage build
    // each image from the open PC stream.
    std::filesystem::path PcToMac(const std::filesystem::path& pcPath, const std::string& name) {
        auto in = Open(pcPath);
        const PcSoundSet set = *ReadPcSoundSet(*in);
        EXPECT_EQ(set.problem, std::nullopt);
        const std::int32_t n = set.EntryCount();
        return Make(name, [&](rt::BinaryStream& out) {
            EXPECT_TRUE(WriteMacSoundFile(out, n, MacImageSizes(set.table, n),
                                          [&](std::int32_t i) { return PcEntryImage(*in, set, i); },
                                          false, {}));
        });
    }
};

TEST_F(RoundTripTest, MacFileOfThisProgramsHeadersComesBackByteForByte) {
    // 8-bit mono at 22050 and 44100 (a rate word that is negative when sign-extended), and
    // 16-bit two-channel entries with a byte rate of 44100 and an odd length.
    struct Sound {
        std::int32_t length, rate, byteRate, blockAlign, bits;
    };
    const Sound sounds[] = {{300, 22050, 22050, 1, 8},
                            {0, 11025, 11025, 1, 8},
                            {401, 11025, 44100, 2, 16},
                            {64, 44100, 44100, 1, 8},
                            {1000, 22050, 88200 & 0xFFFF, 4, 16}};
    std::vector<rt::Bytes> images;
    std::vector<std::int32_t> sizes;
    // Each image is a MakeSndHeader header followed by length bytes of a shifting pattern, so any
    // misplaced sample byte changes the comparison.
    for (const Sound& s : sounds) {
        PcEntry entry;
        entry.dataLength = s.length;
        entry.sampleRateLow = s.rate;
        entry.byteRateLow = s.byteRate;
        entry.blockAlign = s.blockAlign;
        entry.bitsPerSample = s.bits;
        rt::Bytes image = MakeSndHeader(entry);
        for (std::int32_t k = 0; k < s.length; ++k) {
            image.push_back(static_cast<std::uint8_t>(k * 7 + s.length));
        }
        sizes.push_back(static_cast<std::int32_t>(image.size()));
        images.push_back(std::move(image));
    }
    const auto mac = Make("CC Sounds", [&](rt::BinaryStream& out) {
        WriteMacSoundFile(
            out, 5, sizes,
            [&](std::int32_t i) { return ImagePieces{images[static_cast<std::size_t>(i)]}; }, false,
            {});
    });

    std::int32_t mono = 0;
    const auto pc = MacToPc(mac, "Sounds.cc2", &mono);
    // The three blockAlign 1 entries count as mono; the other two are not.
    EXPECT_EQ(mono, 3);
    const rt::Bytes pcBytes = Contents(pc);
    // The PC file holds the header, five 28-byte records and the sample bytes alone, without the
    // Mac headers; the empty entry adds nothing.
    ASSERT_EQ(pcBytes.size(), 16u + 5 * 28 + 300 + 401 + 64 + 1000);
    // Entry 2: format 1, two channels, rates 22050 / AC44, block alignment 2, 16 bits.
    EXPECT_EQ(testing::Slice(pcBytes, 16 + 2 * 28 + 8, 16),
              testing::B({1, 0, 2, 0, 0x11, 0x2B, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0}));

    const auto back = PcToMac(pc, "CC Sounds again");
    // Going back must rebuild the same Mac bytes, and converting that result again must give the
    // same PC bytes.
    EXPECT_EQ(Contents(back), Contents(mac));
    std::int32_t monoAgain = 0;
    EXPECT_EQ(Contents(MacToPc(back, "Sounds again.cc2", &monoAgain)), pcBytes);
}

}  // namespace
}  // namespace zerl
