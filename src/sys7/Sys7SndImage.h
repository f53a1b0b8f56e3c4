#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "macpc/PcSoundFile.h"
#include "runtime/BinaryStream.h"
#include "runtime/Bytes.h"
#include "runtime/ReadResult.h"

namespace zerl {

// The 'snd ' image of one entry in an exported System 7 sound file: a 42- or 84-byte header,
// then the entry's sample bytes.

// The header of an entry's image. For a blockAlign of 1 or 2 it is byte for byte the header of
// "Convert PC to MAC" (MakeSndHeader). Any other blockAlign, 0 and negative ones included, gives
// the same 84 bytes with three fields of their own: init options 0xE0, the frame count
// (Sys7FrameCount) in loopEnd and numFrames, and the sample rate, not the byte rate, in the AIFF
// rate field. Never fails, whatever the record holds.
rt::Bytes MakeSys7SndHeader(const PcEntry& entry);

// dataLength / blockAlign, truncated toward zero; 0 for a blockAlign of 0. The one quotient
// that does not fit, -2^31 / -1, wraps to 0x80000000.
std::int32_t Sys7FrameCount(std::int32_t dataLength, std::int32_t blockAlign);

// Called once per byte pair while samples are swapped, with the 1-based number of the pair's
// first byte and the number of bytes: a progress bar shows byteNumber / byteCount.
using SwapProgress = std::function<void(std::int32_t byteNumber, std::int32_t byteCount)>;

// Exchanges the two bytes of every pair in place: b1 b2 b3 b4 b5 gives b2 b1 b4 b3 b5; an odd last
// byte stays last. progress may be empty.
void SwapSampleBytes(std::span<std::uint8_t> samples, const SwapProgress& progress);

// The data of an entry's 'snd ' resource: its header, then entry.dataLength sample bytes read
// from the stream's position, as read or swapped pair by pair when swapSampleBytes is set
// (progress as for SwapSampleBytes). The samples are read straight behind the header, so the
// entry is held once. When the system fails a read (or failed one before), the stream's read
// error (which names the file) instead.
struct Sys7SndData {
    rt::Bytes data;
    // Sample bytes the stream did not give (it ended early); the data holds what was there.
    std::int64_t missing = 0;
};
rt::ReadResult<Sys7SndData> ReadSys7SndData(const PcEntry& entry, rt::BinaryStream& in,
                                            bool swapSampleBytes, const SwapProgress& progress);
// The size of that data when the stream holds every sample: the header and the entry's length.
std::int64_t Sys7SndDataSize(const PcEntry& entry);

}  // namespace zerl
