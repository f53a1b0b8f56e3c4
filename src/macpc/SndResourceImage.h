#pragma once

#include <cstdint>

#include "macpc/PcSoundFile.h"
#include "runtime/Bytes.h"
#include "runtime/SndResource.h"

namespace zerl {

// Where fields lie in an image: the resource header's init options, then the sampled-sound
// header's fields (rt::SoundHeaderLayout) from the header's place.
inline constexpr std::int32_t kImageInitOptionsByte = 6;  // u32
inline constexpr std::int32_t kImageSoundHeaderByte = 20;
constexpr std::int32_t ImageByte(std::uint64_t soundHeaderField) {
    return kImageSoundHeaderByte + static_cast<std::int32_t>(soundHeaderField);
}
inline constexpr std::int32_t kImageSampleRateByte =  // integer part of sampleRate
    ImageByte(rt::SoundHeaderLayout::kSampleRate);
inline constexpr std::int32_t kImageLoopEndByte = ImageByte(rt::SoundHeaderLayout::kLoopEnd);
inline constexpr std::int32_t kImageNumFramesByte = ImageByte(rt::SoundHeaderLayout::kNumFrames);
inline constexpr std::int32_t kImageAiffRateByte =  // first four of AIFFSampleRate's ten bytes
    ImageByte(rt::SoundHeaderLayout::kAiffSampleRate);
inline constexpr std::int32_t kImageAiffRateWordByte = kImageAiffRateByte + 2;  // second word
inline constexpr std::int32_t kImageSampleSizeByte = ImageByte(rt::SoundHeaderLayout::kSampleSize);

// One 'snd ' format-1 resource, big-endian: a 20-byte resource header with one buffer command,
// a standard (22-byte) or extended (64-byte) sampled-sound header, then the samples.
inline constexpr std::int32_t kStandardSndHeaderSize =
    ImageByte(rt::SoundHeaderLayout::kStandardSize);
inline constexpr std::int32_t kExtendedSndHeaderSize =
    ImageByte(rt::SoundHeaderLayout::kExtendedSize);
// 'E0' images keep 28 more bytes before their samples.
inline constexpr std::int32_t kExtendedE0SndHeaderSize = 112;

inline constexpr std::uint32_t kInitOptionsStandard = 0xA0;
inline constexpr std::uint32_t kInitOptionsExtended = 0xC0;
inline constexpr std::uint32_t kInitOptionsExtendedE0 = 0xE0;

// How an image is read, decided by its initOptions alone.
enum class SoundHeaderKind { Standard, Extended, ExtendedE0 };

// Exactly 0xC0 is Extended, exactly 0xE0 ExtendedE0, any other value Standard.
SoundHeaderKind SoundHeaderKindOf(std::uint32_t initOptions);

// The image byte where the samples begin: 42, 84 or 112.
std::int32_t SamplesStart(SoundHeaderKind kind);

// 42 when blockAlign is 1 (8-bit mono, standard header), else 84.
std::int32_t SndHeaderSize(const PcEntry& entry);

// The first 42 or 84 bytes of an entry's image; the caller appends dataLength sample bytes.
// Never fails, whatever the slot holds.
rt::Bytes MakeSndHeader(const PcEntry& entry);

// The header words of a Mac image, as the caller read them big-endian (16-bit words
// sign-extended, unmasked).
struct SndImageFields {
    std::uint32_t initOptions = 0;    // image byte 6
    std::int32_t sampleRateWord = 0;  // image byte 28
    std::int32_t aiffRateWord = 0;    // image byte 48
    std::int32_t sampleSizeWord = 0;  // image byte 68
};

// What a Mac image gives its PC record.
struct SndImageSlot {
    SoundHeaderKind kind = SoundHeaderKind::Standard;
    PcEntry entry;  // every value but dataOffset, which the caller sets from its running sum
    std::int32_t headerSize = kStandardSndHeaderSize;  // where its samples begin
    bool mono = true;                                  // counted in the report's mono count
};

// The PC record of an image of imageSize bytes: dataLength is imageSize less the header size
// (wrapping in signed 32 bits); Extended and ExtendedE0 become two channels, block alignment 2,
// byte rate from the AIFF rate word and bits from sampleSize; Standard becomes one channel,
// 8 bits, block alignment 1 and a byte rate equal to its sample rate.
SndImageSlot SndImageToPcEntry(std::int32_t imageSize, const SndImageFields& fields);

}  // namespace zerl
