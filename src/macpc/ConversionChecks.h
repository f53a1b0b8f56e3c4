#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "macpc/EntryProblem.h"
#include "macpc/MacSoundFile.h"
#include "macpc/PcSoundFile.h"

namespace zerl {

// Checks the two conversions make after listing and before asking for the output, so that
// they never write a file whose table does not match its data.

// Mac to PC: whether every image can supply its samples. headerSizes[i] is where entry i's
// samples begin (42, 84 or 112); dataStart the file position of the data area; fileLength the
// input's size. Fails on an image shorter than its header, an image that begins outside the
// file, and an image that reaches past the end of the file.
std::optional<EntryProblem> FindMacImageProblem(std::span<const SoundTableEntry> table,
                                                std::span<const std::int32_t> headerSizes,
                                                std::int64_t dataStart, std::int64_t fileLength);

// PC to Mac: whether the file supplies what its records promise. recordsRead is how many
// records the listing read (the others were cut off); sampleBytes what the file holds after
// the records. Fails on a missing record, a negative dataLength, and samples the file ends
// before.
std::optional<EntryProblem> FindPcSampleProblem(std::int32_t count, const PcEntryTable& table,
                                                std::int32_t recordsRead, std::int64_t sampleBytes);

// Mac to PC: the first entry whose dataOffset in the PC file would not fit signed 32 bits.
std::optional<EntryProblem> FindPcOffsetOverflow(std::int32_t count, const PcEntryTable& table);

// PC to Mac: the first entry whose image size (dataLength + header size) or image offset in
// the Mac file would not fit signed 32 bits.
std::optional<EntryProblem> FindMacOffsetOverflow(std::int32_t count, const PcEntryTable& table);

}  // namespace zerl
