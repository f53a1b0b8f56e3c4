/*
 * Writes the fixed 44-byte header of one exported WAVE file and names that file; the caller writes
 * the samples after the header.
 */
#include "wave/WaveSoundFile.h"

#include <span>

#include "macpc/WrappedInt32.h"

namespace zerl {
namespace {

void WriteTag(rt::BinaryStream& out, std::string_view tag) {
    // Writes only the tag's own bytes, with no terminator, so each tag fills exactly its slot.
    out.Write(std::span(reinterpret_cast<const std::uint8_t*>(tag.data()), tag.size()));
}

}  // namespace

std::string WaveFileName(std::int32_t entryNumber) {
    std::string name = "Wave";
    name += MakeEntryNumber(entryNumber);
    name += ".wav";
    return name;
}

void WriteWaveHeader(rt::BinaryStream& out, const PcEntry& entry) {
    out.SetLittleEndian(true);
    WriteTag(out, kWaveRiffTag);
    // Summed in 64 bits, then wrapped to 32 bits, so a length near the limit cannot overflow; a
    // dataLength of 1000 gives 1036.
    out.WriteLong(Wrap32(std::int64_t{kWaveRiffSizeBeforeData} + entry.dataLength));
    WriteTag(out, kWaveFormTag);
    out.WriteLong(kWaveFormatChunkSize);
    WritePcFormatFields(out, entry);
    WriteTag(out, kWaveDataTag);
    out.WriteLong(entry.dataLength);
}

}  // namespace zerl
