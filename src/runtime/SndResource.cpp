#include "runtime/SndResource.h"

#include <algorithm>

#include "runtime/ByteReader.h"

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
constexpr std::uint64_t kStandardHeaderSize = Header::kStandardSize;
constexpr std::uint64_t kExtendedHeaderSize = Header::kExtendedSize;
constexpr std::uint8_t kStandardEncode = 0x00;
constexpr std::uint8_t kExtendedEncode = 0xFF;

// Where the sampled-sound header begins: param2 of the first sound or buffer command; nothing
// for an unknown format or a resource without such a command.
std::optional<std::uint64_t> FindSoundHeader(ByteReader& in) {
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
        // flag; the header itself is checked against the resource's size afterwards.
        const auto command = static_cast<std::uint16_t>(in.U16BEAt(position) & ~kDataOffsetFlag);
        if (command == kSoundCmd || command == kBufferCmd) return in.U32BEAt(position + 4);
        position += kCommandSize;
    }
    return std::nullopt;
}

std::int16_t FromUnsigned8(std::uint8_t sample) {
    return static_cast<std::int16_t>((sample - 128) * 256);
}

}  // namespace

std::optional<SndPcm> DecodeSndResource(std::span<const std::uint8_t> resource) {
    ByteReader in(resource);
    const std::optional<std::uint64_t> found = FindSoundHeader(in);
    if (!found) return std::nullopt;
    const std::uint64_t header = *found;
    if (!in.Has(header, kStandardHeaderSize)) return std::nullopt;
    // A non-zero samplePtr is a memory address of the machine that made the sound.
    if (in.U32BEAt(header + Header::kSamplePtr) != 0) return std::nullopt;

    SndPcm pcm;
    pcm.sampleRate = in.U16BEAt(header + Header::kSampleRate);
    if (pcm.sampleRate == 0) return std::nullopt;

    std::uint64_t frames = 0;
    std::uint64_t samplesAt = 0;
    const std::uint8_t encode = in.U8At(header + Header::kEncode);
    if (encode == kStandardEncode) {
        pcm.channels = 1;
        pcm.bitsPerSample = 8;
        frames = in.U32BEAt(header + Header::kLengthOrChannels);
        samplesAt = header + kStandardHeaderSize;
    } else if (encode == kExtendedEncode) {
        if (!in.Has(header, kExtendedHeaderSize)) return std::nullopt;
        const std::uint32_t channels = in.U32BEAt(header + Header::kLengthOrChannels);
        const std::uint16_t bits = in.U16BEAt(header + Header::kSampleSize);
        if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return std::nullopt;
        pcm.channels = static_cast<std::int32_t>(channels);
        pcm.bitsPerSample = bits;
        frames = in.U32BEAt(header + Header::kNumFrames);
        samplesAt = header + kExtendedHeaderSize;
    } else {
        return std::nullopt;  // compressed (0xFE) or unknown
    }

    const std::uint64_t bytesPerSample = static_cast<std::uint64_t>(pcm.bitsPerSample) / 8;
    const std::uint64_t bytesPerFrame = bytesPerSample * static_cast<std::uint64_t>(pcm.channels);
    frames = std::min(frames, (in.Has(samplesAt, 0) ? in.Size() - samplesAt : 0) / bytesPerFrame);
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
