#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/SndResource.h"
#include "runtime/Sound.h"

namespace rt {
namespace {

void PutU16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutU32(Bytes& out, std::uint32_t value) {
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Format 1 resource header: one sampled-sound data type and one bufferCmd with the offset flag.
Bytes Format1(std::uint32_t initOptions, std::uint32_t headerOffset = 20,
              std::uint16_t command = 0x8051) {
    Bytes out;
    PutU16(out, 1);  // format
    PutU16(out, 1);  // data type count
    PutU16(out, 5);  // sampled sound
    PutU32(out, initOptions);
    PutU16(out, 1);  // command count
    PutU16(out, command);
    PutU16(out, 0);
    PutU32(out, headerOffset);
    return out;
}

// The 22 bytes both header forms begin with; the second field is length or numChannels.
Bytes HeaderStart(std::uint32_t lengthOrChannels, std::uint32_t rate, std::uint32_t loopEnd,
                  std::uint8_t encode) {
    Bytes out;
    PutU32(out, 0);  // samplePtr
    PutU32(out, lengthOrChannels);
    PutU32(out, rate);
    PutU32(out, 0);  // loopStart
    PutU32(out, loopEnd);
    out.push_back(encode);
    out.push_back(60);  // baseFrequency
    return out;
}

Bytes StandardHeader(std::uint32_t length, std::uint32_t rate, std::uint8_t encode = 0x00) {
    return HeaderStart(length, rate, length, encode);
}

Bytes ExtendedHeader(std::uint32_t channels, std::uint32_t rate, std::uint32_t frames,
                     std::uint16_t bits, std::uint8_t encode = 0xFF) {
    Bytes out = HeaderStart(channels, rate, frames, encode);
    PutU32(out, frames);
    PutU32(out, 0x0000AC44);  // AIFF rate field as this program's images carry it
    out.resize(out.size() + 6 + 12);
    PutU16(out, bits);
    out.resize(out.size() + 2 + 12);
    return out;
}

Bytes Image(Bytes resourceHeader, const Bytes& soundHeader, const Bytes& samples) {
    Append(resourceHeader, soundHeader);
    Append(resourceHeader, samples);
    return resourceHeader;
}

const Bytes kEightBitSamples = {0x00, 0x80, 0xFF, 0x40};
const std::vector<std::int16_t> kEightBitPcm = {-32768, 0, 32512, -16384};
constexpr std::uint32_t k22050 = 0x56220000;

Bytes StandardImage() {
    return Image(Format1(0xA0), StandardHeader(4, k22050), kEightBitSamples);
}

// Two 16-bit stereo frames, big-endian.
const Bytes kSixteenBitSamples = {0x01, 0x02, 0xFF, 0xFE, 0x80, 0x00, 0x7F, 0xFF};
const std::vector<std::int16_t> kSixteenBitPcm = {258, -2, -32768, 32767};

Bytes ExtendedImage() {
    return Image(Format1(0xC0), ExtendedHeader(2, 0xAC440000, 2, 16), kSixteenBitSamples);
}

struct Decoded {
    std::int32_t rate;
    std::int32_t channels;
    std::int32_t bits;
    std::vector<std::int16_t> samples;
};

struct DecodeCase {
    std::string name;
    Bytes resource;
    Decoded expected;
};

Bytes Format2Image() {
    Bytes out;
    PutU16(out, 2);  // format
    PutU16(out, 0);  // reference count
    PutU16(out, 1);  // command count
    PutU16(out, 0x8051);
    PutU16(out, 0);
    PutU32(out, 14);
    return Image(out, StandardHeader(4, k22050), kEightBitSamples);
}

// Two data types and a null command before a soundCmd whose header sits after some padding.
Bytes OffsetHeaderImage() {
    Bytes out;
    PutU16(out, 1);
    PutU16(out, 2);
    PutU16(out, 5);
    PutU32(out, 0x80);
    PutU16(out, 1);
    PutU32(out, 0);
    PutU16(out, 2);
    PutU16(out, 0x0000);  // nullCmd
    PutU16(out, 0);
    PutU32(out, 0);
    PutU16(out, 0x8050);  // soundCmd
    PutU16(out, 0);
    PutU32(out, 48);
    out.resize(48, 0xEE);
    return Image(out, StandardHeader(4, 11025u << 16), kEightBitSamples);
}

TEST(SndResourceTest, DecodesEachHeaderForm) {
    const std::vector<DecodeCase> cases = {
        {"format 1 standard 8-bit mono", StandardImage(), {22050, 1, 8, kEightBitPcm}},
        {"format 1 extended 16-bit stereo", ExtendedImage(), {44100, 2, 16, kSixteenBitPcm}},
        {"extended 8-bit stereo",
         Image(Format1(0xC0), ExtendedHeader(2, k22050, 2, 8), kEightBitSamples),
         {22050, 2, 8, kEightBitPcm}},
        {"extended 16-bit mono",
         Image(Format1(0xC0), ExtendedHeader(1, k22050, 2, 16), {0x12, 0x34, 0xED, 0xCC}),
         {22050, 1, 16, {0x1234, -0x1234}}},
        {"format 2", Format2Image(), {22050, 1, 8, kEightBitPcm}},
        {"header offset 48 after a null command", OffsetHeaderImage(), {11025, 1, 8, kEightBitPcm}},
        {"bufferCmd without the offset flag",
         Image(Format1(0xA0, 20, 0x0051), StandardHeader(4, k22050), kEightBitSamples),
         {22050, 1, 8, kEightBitPcm}},
        {"rate fraction ignored",
         Image(Format1(0xA0), StandardHeader(4, 0x5622FFFF), {}),
         {22050, 1, 8, {}}},
        {"length shorter than the data",
         Image(Format1(0xA0), StandardHeader(2, k22050), kEightBitSamples),
         {22050, 1, 8, {-32768, 0}}},
        {"length larger than the resource (clamped)",
         Image(Format1(0xA0), StandardHeader(1000, k22050), kEightBitSamples),
         {22050, 1, 8, kEightBitPcm}},
        {"numFrames larger than the resource (clamped to whole frames)",
         Image(Format1(0xC0), ExtendedHeader(2, k22050, 0xFFFFFFFF, 16),
               {0x01, 0x02, 0xFF, 0xFE, 0x80, 0x00}),
         {22050, 2, 16, {258, -2}}},
        {"header alone", Image(Format1(0xA0), StandardHeader(0, k22050), {}), {22050, 1, 8, {}}},
        // 0xE0 images carry the 64-byte header too: the samples follow it at byte 84.
        {"init options 0xE0",
         Image(Format1(0xE0), ExtendedHeader(2, k22050, 2, 8), kEightBitSamples),
         {22050, 2, 8, kEightBitPcm}},
        // Images made from PC files hold little-endian data under a two-channel header with
        // half the byte count as frames; read as the header says, as a Mac would.
        {"little-endian 16-bit mono image from a PC file",
         Image(Format1(0xC0), ExtendedHeader(2, k22050, 4, 16),
               {0x34, 0x12, 0xCC, 0xED, 0x01, 0x00, 0xFF, 0xFF}),
         {22050, 2, 16, {0x3412, -0x3313, 0x0100, -1}}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Sound> sound = Sound::FromSndResource(c.resource);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->SampleRate(), c.expected.rate);
        EXPECT_EQ(sound->Channels(), c.expected.channels);
        EXPECT_EQ(sound->BitsPerSample(), c.expected.bits);
        EXPECT_EQ(sound->Samples(), c.expected.samples);
        EXPECT_EQ(sound->Frames(),
                  static_cast<std::int64_t>(c.expected.samples.size()) / c.expected.channels);
    }
}

TEST(SndResourceTest, RejectsWhatCannotBeDecoded) {
    Bytes noCommands = Format1(0xA0);
    noCommands.resize(10);
    PutU16(noCommands, 0);
    Append(noCommands, StandardHeader(4, k22050));

    Bytes nonZeroSamplePtr = StandardImage();
    nonZeroSamplePtr[23] = 0x01;

    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"empty", {}},
        {"format 3",
         [] {
             Bytes b = StandardImage();
             b[1] = 3;
             return b;
         }()},
        {"no buffer command", noCommands},
        {"other command only",
         Image(Format1(0xA0, 20, 0x802C), StandardHeader(4, k22050), kEightBitSamples)},
        {"zero sample rate", Image(Format1(0xA0), StandardHeader(4, 0x0000FFFF), kEightBitSamples)},
        {"compressed header",
         Image(Format1(0xC0), ExtendedHeader(2, k22050, 2, 16, 0xFE), kSixteenBitSamples)},
        {"unknown encode", Image(Format1(0xA0), StandardHeader(4, k22050, 0x01), kEightBitSamples)},
        {"header offset past the end",
         Image(Format1(0xA0, 1000), StandardHeader(4, k22050), kEightBitSamples)},
        {"header offset near 4 GiB",
         Image(Format1(0xA0, 0xFFFFFFF0), StandardHeader(4, k22050), kEightBitSamples)},
        {"no channels", Image(Format1(0xC0), ExtendedHeader(0, k22050, 2, 16), kSixteenBitSamples)},
        {"three channels",
         Image(Format1(0xC0), ExtendedHeader(3, k22050, 2, 16), kSixteenBitSamples)},
        {"12-bit samples",
         Image(Format1(0xC0), ExtendedHeader(2, k22050, 2, 12), kSixteenBitSamples)},
        {"samples elsewhere in memory", nonZeroSamplePtr},
        {"data type count beyond the resource",
         [] {
             Bytes b = StandardImage();
             b[2] = 0xFF;
             b[3] = 0xFF;
             return b;
         }()},
    };
    for (const auto& [name, resource] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Sound::FromSndResource(resource), nullptr);
    }
}

// Every prefix of a valid image: nothing until the whole sound header is there, then as many
// whole frames as the bytes hold.
TEST(SndResourceTest, TruncatedResourcesNeverReadPastTheEnd) {
    struct Form {
        std::string name;
        Bytes image;
        std::size_t headerEnd;
        std::size_t bytesPerFrame;
    };
    const std::vector<Form> forms = {{"standard", StandardImage(), 42, 1},
                                     {"extended", ExtendedImage(), 84, 4}};
    for (const Form& form : forms) {
        for (std::size_t size = 0; size <= form.image.size(); ++size) {
            SCOPED_TRACE(form.name + " cut to " + std::to_string(size));
            // A copy of exactly this size, so AddressSanitizer sees any read past it.
            const Bytes cut(form.image.begin(), form.image.begin() + static_cast<long>(size));
            const std::optional<SndPcm> pcm = DecodeSndResource(cut);
            if (size < form.headerEnd) {
                EXPECT_FALSE(pcm.has_value());
            } else {
                ASSERT_TRUE(pcm.has_value());
                const std::size_t frames = (size - form.headerEnd) / form.bytesPerFrame;
                EXPECT_EQ(pcm->samples.size(), frames * static_cast<std::size_t>(pcm->channels));
            }
        }
    }
}

}  // namespace
}  // namespace rt
