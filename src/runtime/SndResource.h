#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rt {

// The sampled-sound header of a 'snd ' resource, big-endian, offsets from its first byte. The
// standard header (encode 0x00) ends after baseFrequency; the extended one (0xFF) goes on.
struct SoundHeaderLayout {
    static constexpr std::uint64_t kSamplePtr = 0;         // u32, 0 in a resource
    static constexpr std::uint64_t kLengthOrChannels = 4;  // u32: length (standard), numChannels
    static constexpr std::uint64_t kSampleRate = 8;        // 16.16 fixed, integer part first
    static constexpr std::uint64_t kLoopStart = 12;        // u32
    static constexpr std::uint64_t kLoopEnd = 16;          // u32
    static constexpr std::uint64_t kEncode = 20;           // u8
    static constexpr std::uint64_t kBaseFrequency = 21;    // u8
    static constexpr std::uint64_t kStandardSize = 22;
    static constexpr std::uint64_t kNumFrames = 22;       // u32, extended only
    static constexpr std::uint64_t kAiffSampleRate = 26;  // 10 bytes, extended only
    static constexpr std::uint64_t kSampleSize = 48;      // u16, extended only
    static constexpr std::uint64_t kExtendedSize = 64;
};

// The PCM of a sampled 'snd ' resource, as it goes to the audio device.
struct SndPcm {
    std::int32_t sampleRate = 0;        // integer part of the header's 16.16 rate
    std::int32_t channels = 0;          // 1 or 2
    std::int32_t bitsPerSample = 0;     // 8 or 16, as stored in the resource
    std::vector<std::int16_t> samples;  // interleaved, signed 16-bit
};

// Decodes a 'snd ' resource of format 1 or 2 whose first buffer or sound command points to a
// standard (encode 0x00) or extended (encode 0xFF) sampled-sound header. 8-bit samples are
// unsigned, 16-bit samples big-endian signed, as the Sound Manager reads them.
//
// Every offset and count is checked against the resource's size: a sample count larger than
// the bytes present is cut to those bytes. Compressed headers, a missing buffer command, a
// header that does not fit, a sample rate of 0 and sample sizes or channel counts other than
// those above give nothing.
std::optional<SndPcm> DecodeSndResource(std::span<const std::uint8_t> resource);

}  // namespace rt
