#include "runtime/SndResource.h"

#include <algorithm>
#include <array>

#include "runtime/ByteReader.h"
#include "runtime/Text.h"

namespace rt {

namespace {

// Resource header (big-endian throughout): format (u16); format 1: data type count (u16) and
// the data types; format 2: reference count (u16); then the command count (u16) and commands.
constexpr std::uint16_t kFormat1 = 1;
constexpr std::uint16_t kFormat2 = 2;
constexpr std::uint64_t kDataFormatSize = 6;  // u16 data type, u32 init options
constexpr std::uint64_t kCommandSize = 8;     // u16 command, u16 param1, u32 param2
constexpr std::uint16_t kSoundCmd = 0x50;
constexpr std::uint16_t kBufferCmd = 0x51;
constexpr std::uint16_t kDataOffsetFlag = 0x8000;  // param2 is an offset into the resource

using Header = SoundHeaderLayout;
using Refused = SndRefusal::Kind;

// The compression IDs that name their compression themselves; the others (fixedCompression -1,
// variableCompression -2) leave it to the format field.
constexpr std::int16_t kMace3CompressionId = 3;
constexpr std::int16_t kMace6CompressionId = 4;

constexpr std::uint32_t FourChars(const char (&code)[5]) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(code[i]);
    return value;
}

struct CompressionName {
    std::uint32_t format;
    const char* name;
};
constexpr std::array<CompressionName, 5> kCompressionNames = {{
    {FourChars("ima4"), "IMA 4:1"},
    {FourChars("MAC3"), "MACE 3:1"},
    {FourChars("MAC6"), "MACE 6:1"},
    {FourChars("ulaw"), "µ-law"},
    {FourChars("alaw"), "A-law"},
}};

std::uint64_t HeaderSize(SoundHeaderForm form) {
    switch (form) {
        case SoundHeaderForm::kStandard:
            return Header::kStandardSize;
        case SoundHeaderForm::kExtended:
            return Header::kExtendedSize;
        case SoundHeaderForm::kCompressed:
            return Header::kCompressedSize;
    }
    return Header::kExtendedSize;
}

// param2 of the first sound or buffer command; nothing for an unknown format or a resource
// without such a command.
std::optional<std::uint64_t> SoundCommandParam(ByteReader& in) {
    if (!in.Has(0, 2)) return std::nullopt;
    std::uint64_t position = 0;
    const std::uint16_t format = in.U16BEAt(0);
    if (format == kFormat1) {
        if (!in.Has(2, 2)) return std::nullopt;
        position = 4 + kDataFormatSize * in.U16BEAt(2);
    } else if (format == kFormat2) {
        position = 4;  // reference count
    } else {
        return std::nullopt;
    }
    if (!in.Has(position, 2)) return std::nullopt;
    const std::uint16_t commandCount = in.U16BEAt(position);
    position += 2;
    for (std::uint16_t i = 0; i < commandCount && in.Has(position, kCommandSize); ++i) {
        // A resource holds no pointers, so param2 is taken as an offset with or without the
        // flag.
        const auto command = static_cast<std::uint16_t>(in.U16BEAt(position) & ~kDataOffsetFlag);
        if (command == kSoundCmd || command == kBufferCmd) return in.U32BEAt(position + 4);
        position += kCommandSize;
    }
    return std::nullopt;
}

// The compression of a compressed header: by its ID where that names one, else by its format,
// shown as its four characters when it is none of the common ones.
std::string NameCompression(ByteReader& in, std::uint64_t header) {
    const std::int16_t id = in.I16BEAt(header + Header::kCompressionId);
    if (id == kMace3CompressionId) return "MACE 3:1";
    if (id == kMace6CompressionId) return "MACE 6:1";
    const std::uint32_t format = in.U32BEAt(header + Header::kFormat);
    for (const CompressionName& known : kCompressionNames) {
        if (known.format == format) return known.name;
    }
    if (format == 0) return "compression ID " + Str(id);
    const std::span<const std::uint8_t> chars = in.BytesAt(header + Header::kFormat, 4);
    if (std::all_of(chars.begin(), chars.end(),
                    [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; })) {
        // Appended to a named string: g++ 12 at -O3 sees a bogus overlap in "'" + string.
        std::string quoted = "'";
        quoted.append(chars.begin(), chars.end());
        quoted += '\'';
        return quoted;
    }
    return "format " + Hex(static_cast<std::int32_t>(format));
}

SndRefusal Unsupported(std::string why) {
    return {Refused::kUnsupported, std::move(why)};
}

std::int16_t FromUnsigned8(std::uint8_t sample) {
    return static_cast<std::int16_t>((sample - 128) * 256);
}

}  // namespace

std::optional<SoundHeaderPlace> FindSoundHeader(std::span<const std::uint8_t> resource) {
    ByteReader in(resource);
    const std::optional<std::uint64_t> offset = SoundCommandParam(in);
    if (!offset || !in.Has(*offset, Header::kStandardSize)) return std::nullopt;
    const auto form = static_cast<SoundHeaderForm>(in.U8At(*offset + Header::kEncode));
    if (form != SoundHeaderForm::kStandard && form != SoundHeaderForm::kExtended &&
        form != SoundHeaderForm::kCompressed) {
        return std::nullopt;
    }
    if (!in.Has(*offset, HeaderSize(form))) return std::nullopt;
    return SoundHeaderPlace{*offset, form};
}

SndResult<SndPcm> DecodeSndResource(std::span<const std::uint8_t> resource) {
    const std::optional<SoundHeaderPlace> place = FindSoundHeader(resource);
    if (!place) return SndRefusal{Refused::kNoSoundHeader, {}};
    ByteReader in(resource);
    const std::uint64_t header = place->offset;
    if (place->form == SoundHeaderForm::kCompressed) {
        return SndRefusal{Refused::kCompressed, NameCompression(in, header)};
    }
    // A non-zero samplePtr is a memory address of the machine that made the sound.
    if (in.U32BEAt(header + Header::kSamplePtr) != 0) {
        return Unsupported("its samples are not inside its resource");
    }

    SndPcm pcm;
    pcm.sampleRate = in.U16BEAt(header + Header::kSampleRate);
    if (pcm.sampleRate == 0) return Unsupported("its sample rate is 0");

    std::uint64_t frames = 0;
    std::uint64_t samplesAt = header + HeaderSize(place->form);
    if (place->form == SoundHeaderForm::kStandard) {
        pcm.channels = 1;
        pcm.bitsPerSample = 8;
        frames = in.U32BEAt(header + Header::kLengthOrChannels);
    } else {
        const std::uint32_t channels = in.U32BEAt(header + Header::kLengthOrChannels);
        const std::uint16_t bits = in.U16BEAt(header + Header::kSampleSize);
        if (channels < 1 || channels > 2) {
            return Unsupported("it has " + Str(std::int64_t{channels}) +
                               " channels, and only sounds of 1 or 2 are played");
        }
        if (bits != 8 && bits != 16) {
            return Unsupported("its samples have " + Str(std::int64_t{bits}) +
                               " bits, and only sounds of 8 or 16 are played");
        }
        pcm.channels = static_cast<std::int32_t>(channels);
        pcm.bitsPerSample = bits;
        frames = in.U32BEAt(header + Header::kNumFrames);
    }

    const std::uint64_t bytesPerSample = static_cast<std::uint64_t>(pcm.bitsPerSample) / 8;
    const std::uint64_t bytesPerFrame = bytesPerSample * static_cast<std::uint64_t>(pcm.channels);
    frames = std::min(frames, (in.Size() - samplesAt) / bytesPerFrame);
    const std::uint64_t count = frames * static_cast<std::uint64_t>(pcm.channels);
    pcm.samples.resize(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = samplesAt + i * bytesPerSample;
        pcm.samples[i] = bytesPerSample == 1 ? FromUnsigned8(in.U8At(at))
                                             : static_cast<std::int16_t>(in.U16BEAt(at));
    }
    return pcm;
}

}  // namespace rt
