#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/ReadResult.h"

namespace rt {

// The sampled-sound header of a 'snd ' resource, big-endian, offsets from its first byte. The
// standard header (encode 0x00) ends after baseFrequency; the extended (0xFF) and the
// compressed (0xFE) ones go on, alike up to the marker chunk.
struct SoundHeaderLayout {
    static constexpr std::uint64_t kSamplePtr = 0;         // u32, 0 in a resource
    static constexpr std::uint64_t kLengthOrChannels = 4;  // u32: length (standard), numChannels
    static constexpr std::uint64_t kSampleRate = 8;        // 16.16 fixed, integer part first
    static constexpr std::uint64_t kLoopStart = 12;        // u32
    static constexpr std::uint64_t kLoopEnd = 16;          // u32
    static constexpr std::uint64_t kEncode = 20;           // u8
    static constexpr std::uint64_t kBaseFrequency = 21;    // u8
    static constexpr std::uint64_t kStandardSize = 22;
    static constexpr std::uint64_t kNumFrames = 22;       // u32, extended and compressed
    static constexpr std::uint64_t kAiffSampleRate = 26;  // 10 bytes, extended and compressed
    static constexpr std::uint64_t kSampleSize = 48;      // u16, extended only
    static constexpr std::uint64_t kExtendedSize = 64;
    static constexpr std::uint64_t kFormat = 40;         // four characters, compressed only
    static constexpr std::uint64_t kCompressionId = 56;  // i16, compressed only
    static constexpr std::uint64_t kCompressedSize = 64;
};

// The header forms by their encode byte.
enum class SoundHeaderForm : std::uint8_t {
    kStandard = 0x00,
    kExtended = 0xFF,
    kCompressed = 0xFE,
};

// Where the sampled-sound header of a 'snd ' resource lies.
struct SoundHeaderPlace {
    std::uint64_t offset = 0;  // from the resource's first byte
    SoundHeaderForm form = SoundHeaderForm::kStandard;
    bool operator==(const SoundHeaderPlace&) const = default;
};

// The sampled-sound header of a 'snd ' resource of format 1 or 2: param2 of its first sound or
// buffer command, where a standard, extended or compressed header lies whole inside the resource.
// Nothing for another format, a resource without such a command, or a command pointing at
// anything else: bytes past the end, a header cut short, another encode.
std::optional<SoundHeaderPlace> FindSoundHeader(std::span<const std::uint8_t> resource);

// Why a 'snd ' resource gives no sound to play.
struct SndRefusal {
    enum class Kind {
        kNoResource,     // there is no 'snd ' resource of that ID (ResourceFork::GetSound)
        kNoSoundHeader,  // FindSoundHeader finds none
        kCompressed,     // what names the compression: "IMA 4:1", "MACE 6:1", "'QDM2'"
        kUnsupported,    // a header no sound is played from; what says why: "its sample rate is 0"
    };
    Kind kind = Kind::kNoSoundHeader;
    std::string what;
};

// A sound made of a 'snd ' resource, or why there is none.
template <typename T>
class SndResult : public Result<T, SndRefusal> {
  public:
    using Result<T, SndRefusal>::Result;
    const SndRefusal& Refusal() const { return this->Why(); }
};

// The PCM of a sampled 'snd ' resource, as it goes to the audio device.
struct SndPcm {
    std::int32_t sampleRate = 0;        // integer part of the header's 16.16 rate
    std::int32_t channels = 0;          // 1 or 2
    std::int32_t bitsPerSample = 0;     // 8 or 16, as stored in the resource
    std::vector<std::int16_t> samples;  // interleaved, signed 16-bit
};

// Decodes a 'snd ' resource whose header FindSoundHeader finds, when that header is a standard
// or an extended one. 8-bit samples are unsigned, 16-bit samples big-endian signed, as the Sound
// Manager reads them.
//
// Every offset and count is checked against the resource's size: a sample count larger than
// the bytes present is cut to those bytes. No header, a compressed one (whose compression the
// refusal names), samples elsewhere in memory, a sample rate of 0, and sample sizes or channel
// counts other than those above are refused with their reason.
SndResult<SndPcm> DecodeSndResource(std::span<const std::uint8_t> resource);

}  // namespace rt
