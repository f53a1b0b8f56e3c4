#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "macpc/PcSoundFile.h"
#include "runtime/BinaryStream.h"

namespace zerl {

// One exported entry: a RIFF WAVE file of exactly one 'fmt ' chunk of 16 bytes and one 'data'
// chunk, every field at a fixed offset, little-endian:
//    0 "RIFF"   4 36 + dataLength   8 "WAVEfmt "   16 16 (the 'fmt ' body's size)
//   20 the record's bytes 8 to 23 unchanged (format tag, channels, rates, block align, bits)
//   36 "data"  40 dataLength       44 the sample bytes, nothing after them
struct WaveHeaderLayout {
    static constexpr std::uint64_t kRiffTag = 0;      // 4 bytes
    static constexpr std::uint64_t kRiffSize = 4;     // u32
    static constexpr std::uint64_t kFormTag = 8;      // 8 bytes
    static constexpr std::uint64_t kFormatSize = 16;  // u32
    static constexpr std::uint64_t kFormat = 20;      // u32: format tag, then channels (u16 each)
    static constexpr std::uint64_t kSampleRate = 24;  // u32, low half first
    static constexpr std::uint64_t kByteRate = 28;    // u32, low half first
    static constexpr std::uint64_t kBlockAlign = 32;  // i16
    static constexpr std::uint64_t kBitsPerSample = 34;  // i16
    static constexpr std::uint64_t kDataTag = 36;        // 4 bytes
    static constexpr std::uint64_t kDataLength = 40;     // u32
    static constexpr std::uint64_t kSize = 44;
};
inline constexpr auto kWaveHeaderSize = static_cast<std::int32_t>(WaveHeaderLayout::kSize);
inline constexpr std::int32_t kWaveFormatChunkSize = 16;
// The RIFF size counts everything after its own field: 36 header bytes, then the samples.
inline constexpr std::int32_t kWaveRiffSizeBeforeData = kWaveHeaderSize - 8;
inline constexpr std::string_view kWaveRiffTag = "RIFF";
inline constexpr std::string_view kWaveFormTag = "WAVEfmt ";
inline constexpr std::string_view kWaveDataTag = "data";

// "Wave" + the entry's number as the list's first column shows it + ".wav": Wave007.wav.
std::string WaveFileName(std::int32_t entryNumber);

// Writes the 44 header bytes for the entry at the stream's position. The record's format
// fields go in as they are stored (16-bit ones as their low 16 bits): nothing is recomputed,
// so a record's bytes 8 to 23 come back unchanged. The caller writes the samples after it.
void WriteWaveHeader(rt::BinaryStream& out, const PcEntry& entry);

}  // namespace zerl
