#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Ima4Snd.h"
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
    out.resize(out.size() + 6 + 12, 0);
    PutU16(out, bits);
    out.resize(out.size() + 2 + 12, 0);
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
        const auto made = Sound::FromSndResource(c.resource);
        ASSERT_TRUE(made);
        const std::shared_ptr<Sound>& sound = *made;
        EXPECT_EQ(sound->SampleRate(), c.expected.rate);
        EXPECT_EQ(sound->Channels(), c.expected.channels);
        EXPECT_EQ(sound->BitsPerSample(), c.expected.bits);
        EXPECT_EQ(sound->Samples(), c.expected.samples);
        EXPECT_EQ(sound->Frames(),
                  static_cast<std::int64_t>(c.expected.samples.size()) / c.expected.channels);
    }
}

TEST(SndResourceTest, RefusesWhatCannotBeDecodedSayingWhy) {
    Bytes noCommands = Format1(0xA0);
    noCommands.resize(10);
    PutU16(noCommands, 0);
    Append(noCommands, StandardHeader(4, k22050));

    Bytes nonZeroSamplePtr = StandardImage();
    nonZeroSamplePtr[23] = 0x01;

    using Kind = SndRefusal::Kind;
    const struct {
        std::string name;
        Bytes resource;
        Kind kind;
        std::string what;
    } cases[] = {
        {"empty", {}, Kind::kNoSoundHeader, ""},
        {"format 3",
         [] {
             Bytes b = StandardImage();
             b[1] = 3;
             return b;
         }(),
         Kind::kNoSoundHeader, ""},
        {"no buffer command", noCommands, Kind::kNoSoundHeader, ""},
        {"other command only",
         Image(Format1(0xA0, 20, 0x802C), StandardHeader(4, k22050), kEightBitSamples),
         Kind::kNoSoundHeader, ""},
        {"zero sample rate", Image(Format1(0xA0), StandardHeader(4, 0x0000FFFF), kEightBitSamples),
         Kind::kUnsupported, "its sample rate is 0"},
        // The extended header's zeros where the compressed one keeps its format and ID.
        {"compressed header",
         Image(Format1(0xC0), ExtendedHeader(2, k22050, 2, 16, 0xFE), kSixteenBitSamples),
         Kind::kCompressed, "compression ID 0"},
        {"unknown encode", Image(Format1(0xA0), StandardHeader(4, k22050, 0x01), kEightBitSamples),
         Kind::kNoSoundHeader, ""},
        {"header offset past the end",
         Image(Format1(0xA0, 1000), StandardHeader(4, k22050), kEightBitSamples),
         Kind::kNoSoundHeader, ""},
        {"header offset near 4 GiB",
         Image(Format1(0xA0, 0xFFFFFFF0), StandardHeader(4, k22050), kEightBitSamples),
         Kind::kNoSoundHeader, ""},
        {"no channels", Image(Format1(0xC0), ExtendedHeader(0, k22050, 2, 16), kSixteenBitSamples),
         Kind::kUnsupported, "it has 0 channels, and only sounds of 1 or 2 are played"},
        {"three channels",
         Image(Format1(0xC0), ExtendedHeader(3, k22050, 2, 16), kSixteenBitSamples),
         Kind::kUnsupported, "it has 3 channels, and only sounds of 1 or 2 are played"},
        {"12-bit samples",
         Image(Format1(0xC0), ExtendedHeader(2, k22050, 2, 12), kSixteenBitSamples),
         Kind::kUnsupported, "its samples have 12 bits, and only sounds of 8 or 16 are played"},
        {"samples elsewhere in memory", nonZeroSamplePtr, Kind::kUnsupported,
         "its samples are not inside its resource"},
        {"data type count beyond the resource",
         [] {
             Bytes b = StandardImage();
             b[2] = 0xFF;
             b[3] = 0xFF;
             return b;
         }(),
         Kind::kNoSoundHeader, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = Sound::FromSndResource(c.resource);
        ASSERT_FALSE(sound);
        EXPECT_EQ(sound.Refusal().kind, c.kind);
        EXPECT_EQ(sound.Refusal().what, c.what);
        // A header is found exactly where the refusal is not for the want of one.
        EXPECT_EQ(FindSoundHeader(c.resource).has_value(), c.kind != Kind::kNoSoundHeader);
    }
}

// A format 2 resource: reference count, then the commands.
Bytes Format2(std::uint16_t commandCount, std::uint16_t command = 0x8051,
              std::uint32_t headerOffset = 14) {
    Bytes out;
    PutU16(out, 2);
    PutU16(out, 0);
    PutU16(out, commandCount);
    for (std::uint16_t i = 0; i < commandCount; ++i) {
        PutU16(out, command);
        PutU16(out, 0);
        PutU32(out, headerOffset);
    }
    return out;
}

// A mono compressed sound of that format and compression ID, one frame of 34 bytes.
Bytes CompressedImage(const char (&format)[5], std::int16_t compressionId) {
    const ima4snd::Bytes image = ima4snd::CompressedSndResource(format, compressionId, 1, 22050, 1,
                                                                ima4snd::Bytes(34, 0x11));
    return Bytes(image.begin(), image.end());
}

TEST(SndResourceTest, FindsTheSoundHeaderOfTheFirstSoundOrBufferCommand) {
    using Form = SoundHeaderForm;
    // A soundCmd pointing at an unknown encode, then a bufferCmd pointing at a good header: the
    // first one decides.
    Bytes firstCommandBad;
    PutU16(firstCommandBad, 2);
    PutU16(firstCommandBad, 0);
    PutU16(firstCommandBad, 2);
    for (const std::uint32_t offset : {44u, 22u}) {
        PutU16(firstCommandBad, 0x8050);
        PutU16(firstCommandBad, 0);
        PutU32(firstCommandBad, offset);
    }
    Append(firstCommandBad, StandardHeader(4, k22050));
    Append(firstCommandBad, StandardHeader(4, k22050, 0x01));

    const Bytes compressed = CompressedImage("ima4", -2);
    const struct {
        std::string name;
        Bytes resource;
        std::optional<SoundHeaderPlace> expected;
    } cases[] = {
        {"standard", StandardImage(), SoundHeaderPlace{20, Form::kStandard}},
        {"extended", ExtendedImage(), SoundHeaderPlace{20, Form::kExtended}},
        {"compressed", compressed, SoundHeaderPlace{20, Form::kCompressed}},
        {"compressed header alone", Bytes(compressed.begin(), compressed.begin() + 84),
         SoundHeaderPlace{20, Form::kCompressed}},
        {"format 2", Format2Image(), SoundHeaderPlace{14, Form::kStandard}},
        {"after a null command and padding", OffsetHeaderImage(),
         SoundHeaderPlace{48, Form::kStandard}},
        {"standard header alone at the end", Image(Format1(0xA0), StandardHeader(0, 0), {}),
         SoundHeaderPlace{20, Form::kStandard}},
        // None found: the resource is refused as holding no sound.
        {"too short", Bytes{0x00}, std::nullopt},
        {"resource header only", Format1(0xA0), std::nullopt},
        {"command pointing outside",
         Image(Format1(0xA0, 43), StandardHeader(4, k22050), kEightBitSamples), std::nullopt},
        {"standard header one byte short",
         [] {
             Bytes b = Image(Format1(0xA0), StandardHeader(0, k22050), {});
             b.pop_back();
             return b;
         }(),
         std::nullopt},
        {"extended header cut short",
         [] {
             Bytes b = ExtendedImage();
             b.resize(83);
             return b;
         }(),
         std::nullopt},
        {"compressed header cut short", Bytes(compressed.begin(), compressed.begin() + 83),
         std::nullopt},
        {"format 2 without commands", Format2(0), std::nullopt},
        {"format 2 whose command points at its own end", Format2(1), std::nullopt},
        {"format 2 with a command of another kind only",
         [] {
             Bytes b = Format2(1, 0x802C);
             Append(b, StandardHeader(4, k22050));
             return b;
         }(),
         std::nullopt},
        {"first command at an unknown encode", firstCommandBad, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly its size, so AddressSanitizer sees any read past it.
        const Bytes resource = c.resource;
        EXPECT_EQ(FindSoundHeader(resource), c.expected);
    }
}

TEST(SndResourceTest, NamesTheCompressionOfACompressedHeader) {
    const struct {
        char format[5];
        std::int16_t compressionId;
        std::string name;
    } cases[] = {
        {"ima4", -2, "IMA 4:1"},
        {"ima4", -1, "IMA 4:1"},
        {"MAC3", -1, "MACE 3:1"},
        {"MAC6", -1, "MACE 6:1"},
        // Old MACE sounds name their compression by its ID alone.
        {"\0\0\0\0", 3, "MACE 3:1"},
        {"\0\0\0\0", 4, "MACE 6:1"},
        {"ulaw", -2, "µ-law"},
        {"alaw", -2, "A-law"},
        {"QDM2", -2, "'QDM2'"},
        {"\0\0\0\0", -1, "compression ID -1"},
        {"\x01\x02\x03\x04", -2, "format 1020304"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pcm = DecodeSndResource(CompressedImage(c.format, c.compressionId));
        ASSERT_FALSE(pcm);
        EXPECT_EQ(pcm.Refusal().kind, SndRefusal::Kind::kCompressed);
        EXPECT_EQ(pcm.Refusal().what, c.name);
    }
}

// An AIFF-C file of the packets, 'ima4' compressed.
Bytes AifcOfPackets(const Bytes& packets, std::size_t channels, std::uint32_t rate) {
    Bytes comm;
    PutU16(comm, static_cast<std::uint32_t>(channels));
    PutU32(comm, static_cast<std::uint32_t>(packets.size() / (34 * channels)));
    PutU16(comm, 16);
    const auto extended = ima4snd::Extended80(rate);
    comm.insert(comm.end(), extended.begin(), extended.end());
    for (const char c : std::string("ima4")) comm.push_back(static_cast<std::uint8_t>(c));
    comm.push_back(0);  // empty compression name, padded to an even size
    comm.push_back(0);
    Bytes chunks;
    const auto chunk = [&](const char* id, const Bytes& body) {
        for (int i = 0; i < 4; ++i) chunks.push_back(static_cast<std::uint8_t>(id[i]));
        PutU32(chunks, static_cast<std::uint32_t>(body.size()));
        Append(chunks, body);
    };
    chunk("FVER", {0xA2, 0x80, 0x51, 0x40});
    chunk("COMM", comm);
    Bytes ssnd(8, 0);  // offset and block size
    Append(ssnd, packets);
    chunk("SSND", ssnd);
    Bytes file = {'F', 'O', 'R', 'M'};
    PutU32(file, static_cast<std::uint32_t>(4 + chunks.size()));
    Append(file, {'A', 'I', 'F', 'C'});
    Append(file, chunks);
    return file;
}

// What libsndfile decodes of a file in memory.
struct Virtual {
    const Bytes& bytes;
    sf_count_t at = 0;
};

std::vector<std::int16_t> DecodedByLibsndfile(const Bytes& file, SF_INFO& info) {
    Virtual data{file};
    SF_VIRTUAL_IO io{
        [](void* user) {
            return static_cast<sf_count_t>(static_cast<Virtual*>(user)->bytes.size());
        },
        [](sf_count_t offset, int whence, void* user) {
            auto* v = static_cast<Virtual*>(user);
            const sf_count_t base = whence == SEEK_CUR   ? v->at
                                    : whence == SEEK_END ? static_cast<sf_count_t>(v->bytes.size())
                                                         : 0;
            v->at = base + offset;
            return v->at;
        },
        [](void* into, sf_count_t count, void* user) {
            auto* v = static_cast<Virtual*>(user);
            const auto size = static_cast<sf_count_t>(v->bytes.size());
            const sf_count_t got = std::max<sf_count_t>(0, std::min(count, size - v->at));
            std::copy_n(v->bytes.begin() + v->at, got, static_cast<std::uint8_t*>(into));
            v->at += got;
            return got;
        },
        nullptr,
        [](void* user) { return static_cast<Virtual*>(user)->at; },
    };
    SNDFILE* in = sf_open_virtual(&io, SFM_READ, &info, &data);
    if (in == nullptr) {
        ADD_FAILURE() << "libsndfile: " << sf_strerror(nullptr);
        return {};
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames * info.channels));
    samples.resize(
        static_cast<std::size_t>(sf_readf_short(in, samples.data(), info.frames) * info.channels));
    sf_close(in);
    return samples;
}

// The IMA 4:1 sound the tests import, as Mac tools write it: a sine in 20 packets per channel.
// The tests' own reader decodes it close to the sine, and libsndfile, given the same packets in
// an AIFF-C file, decodes them to the same samples, so the fixture is a sound. The program
// finds its header and names its compression.
TEST(SndResourceTest, TheIma4FixtureIsASoundThatAnIndependentReaderDecodes) {
    constexpr std::size_t kFrames = 20 * ima4snd::kPacketSamples;
    const struct {
        std::size_t channels;
        std::uint32_t rate;
    } cases[] = {{1, 22050}, {2, 44100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels");
        const std::vector<std::int16_t> source = ima4snd::Sine(kFrames, c.channels, 200.0, 12000);
        const ima4snd::Bytes made = ima4snd::Ima4SndResource(source, c.channels, c.rate);
        const Bytes resource(made.begin(), made.end());
        ASSERT_EQ(resource.size(), 84 + 20 * 34 * c.channels);

        const ima4snd::Ima4Sound read = ima4snd::ReadIma4Snd(resource);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.headerOffset, 20u);
        EXPECT_EQ(read.channels, c.channels);
        EXPECT_EQ(read.rate, c.rate);
        EXPECT_EQ(read.format, "ima4");
        EXPECT_EQ(read.compressionId, -2);
        EXPECT_EQ(read.packets, 20u);
        ASSERT_EQ(read.samples.size(), source.size());
        // Within a hundredth of the amplitude; a misplaced nibble or packet would be far off.
        int worst = 0;
        for (std::size_t i = 0; i < source.size(); ++i) {
            worst = std::max(worst, std::abs(read.samples[i] - source[i]));
        }
        EXPECT_LT(worst, 120);

        const Bytes packets(resource.begin() + 84, resource.end());
        SF_INFO info{};
        EXPECT_EQ(DecodedByLibsndfile(AifcOfPackets(packets, c.channels, c.rate), info),
                  read.samples);
        EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM);
        EXPECT_EQ(info.samplerate, static_cast<int>(c.rate));

        // The program finds the header and names the compression, and decodes none of it.
        EXPECT_EQ(FindSoundHeader(resource), (SoundHeaderPlace{20, SoundHeaderForm::kCompressed}));
        const auto sound = Sound::FromSndResource(resource);
        ASSERT_FALSE(sound);
        EXPECT_EQ(sound.Refusal().kind, SndRefusal::Kind::kCompressed);
        EXPECT_EQ(sound.Refusal().what, "IMA 4:1");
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
            const auto pcm = DecodeSndResource(cut);
            if (size < form.headerEnd) {
                EXPECT_FALSE(pcm);
            } else {
                ASSERT_TRUE(pcm);
                const std::size_t frames = (size - form.headerEnd) / form.bytesPerFrame;
                EXPECT_EQ(pcm->samples.size(), frames * static_cast<std::size_t>(pcm->channels));
            }
        }
    }
}

}  // namespace
}  // namespace rt
