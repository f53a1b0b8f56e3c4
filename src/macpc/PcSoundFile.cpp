/*
 * Reads and writes the little-endian PC sound file: a header of four longs, count records, then
 * every entry's samples back to back in record order. ReadPcSoundSet reads the header, then
 * records until the count or the end of the file, and checks the sample area with
 * FindPcSampleProblem. SamplesPosition places an entry's samples from samplesStart, and
 * PcSamplesPiece hands them to a writer. WritePcSoundFile writes the header and every record
 * before any samples, so offsets must be set beforehand, as SetPcDataOffsets does. PcSoundRowCells
 * renders one record as list text.
 */
#include "macpc/PcSoundFile.h"

#include <algorithm>

#include "macpc/ByteFunctions.h"
#include "macpc/ConversionChecks.h"
#include "macpc/SoundSetConstants.h"
#include "macpc/WrappedInt32.h"
#include "runtime/Text.h"

namespace zerl {

rt::ReadResult<PcSoundFileHeader> ReadPcSoundFileHeader(rt::BinaryStream& in) {
    // The stream's byte order is set on each call, because the same stream may have been set to
    // big-endian by the Mac readers.
    in.SetLittleEndian(true);
    PcSoundFileHeader header;
    header.entryCount = in.ReadLong();
    header.headerUnknown1 = in.ReadLong();
    header.headerUnknown2 = in.ReadLong();
    header.headerUnknown3 = in.ReadLong();
    if (in.ReadFailed()) return rt::ReadFailure{in.ReadError()};
    return header;
}

rt::ReadResult<PcEntry> ReadPcSoundEntry(rt::BinaryStream& in) {
    in.SetLittleEndian(true);
    PcEntry entry;
    entry.dataLength = in.ReadLong();
    entry.dataOffset = in.ReadLong();
    entry.formatLong = in.ReadLong();
    entry.sampleRateLow = LoWord(in.ReadShort());
    entry.sampleRateHigh = in.ReadShort();
    entry.byteRateLow = LoWord(in.ReadShort());
    entry.byteRateHigh = in.ReadShort();
    entry.blockAlign = in.ReadShort();
    entry.bitsPerSample = in.ReadShort();
    entry.unknown7 = in.ReadLong();
    if (in.ReadFailed()) return rt::ReadFailure{in.ReadError()};
    return entry;
}

rt::ReadResult<PcSoundSet> ReadPcSoundSet(rt::BinaryStream& in) {
    PcSoundSet set;
    const auto header = ReadPcSoundFileHeader(in);
    if (!header) return rt::ReadFailure{header.Reason()};
    set.header = *header;
    const std::int32_t count = set.header.entryCount;
    // Above capacity no record is read: samplesStart is just past the header, and problem stays
    // empty.
    if (count > kPcEntryCapacity) {
        set.tooManyEntries = true;
        set.samplesStart = in.Position();
        return set;
    }
    // A record that would begin at the end of the file is not there, nor is any after it.
    for (std::int32_t i = 0; i < count && !in.Eof(); ++i) {
        const auto entry = ReadPcSoundEntry(in);
        if (!entry) return rt::ReadFailure{entry.Reason()};
        set.table[i] = *entry;
        set.recordsRead = i + 1;
        // wholeRecords counts only the records whose last byte lies inside the file, so a record
        // cut short raises recordsRead but not wholeRecords.
        if (in.Position() <= in.Length()) set.wholeRecords = i + 1;
    }
    set.samplesStart = in.Position();
    // sampleBytes is clipped at 0 because the last record read may extend past the end of the
    // file.
    const std::int64_t sampleBytes = std::max<std::int64_t>(0, in.Length() - set.samplesStart);
    set.problem = FindPcSampleProblem(count, set.table, set.wholeRecords, sampleBytes);
    return set;
}

std::int64_t PcSoundSet::SamplesPosition(std::int32_t entry) const {
    std::int64_t position = samplesStart;
    // Lengths are summed in 64 bits without wrapping: samplesStart 500 with earlier lengths 100
    // and 200 puts entry 2 at 800.
    for (std::int32_t i = 0; i < entry && i < table.SlotCount(); ++i) {
        position += table[i].dataLength;
    }
    return position;
}

DataPiece PcSamplesPiece(rt::BinaryStream& in, const PcSoundSet& set, std::int32_t entry) {
    // entry indexes table without a bounds check.
    return DataPiece::FromStream(in, set.SamplesPosition(entry), set.table[entry].dataLength);
}

std::string MakeEntryNumber(std::int32_t entryNumber) {
    // Zeros put in front by appending the number to them (g++ 12 at -O3 warns of an overlap
    // inside string::insert at the front).
    const std::size_t zeros = entryNumber < 10 ? 2 : entryNumber < 100 ? 1 : 0;
    std::string text(zeros, '0');
    text += rt::Str(entryNumber);
    return text;
}

std::array<std::string, 11> PcSoundRowCells(std::int32_t entryNumber, const PcEntry& entry,
                                            std::string soundName) {
    // The eleven cells follow the list's column order; hexadecimal cells end in "h", and the rates
    // show their low and high halves joined by ":".
    return {
        MakeEntryNumber(entryNumber),
        std::move(soundName),
        rt::Hex(entry.dataOffset) + "h",
        rt::Format(static_cast<double>(entry.dataLength), "##########"),
        rt::Hex(HiWord(entry.formatLong)) + "h",
        rt::Hex(LoWord(entry.formatLong)) + "h",
        rt::Hex(entry.sampleRateLow) + ":" + rt::Hex(entry.sampleRateHigh) + "h",
        rt::Hex(entry.byteRateLow) + ":" + rt::Hex(entry.byteRateHigh) + "h",
        rt::Str(entry.blockAlign),
        rt::Str(entry.bitsPerSample),
        rt::Hex(entry.unknown7) + "h",
    };
}

void SetPcDataOffsets(PcEntryTable& table, std::int32_t count) {
    // The first entry's samples start right after the header and count records, and each later
    // offset adds the previous entry's length, wrapped to signed 32 bits.
    std::int32_t offset = Wrap32(kPcHeaderSize + std::int64_t{kPcRecordSize} * count);
    for (std::int32_t i = 0; i < count && i < table.SlotCount(); ++i) {
        table[i].dataOffset = offset;
        offset = Wrap32(std::int64_t{offset} + table[i].dataLength);
    }
}

// The fields are written in the order ReadPcSoundEntry reads them, from formatLong to
// bitsPerSample.
void WritePcFormatFields(rt::BinaryStream& out, const PcEntry& entry) {
    out.WriteLong(entry.formatLong);
    out.WriteShort(entry.sampleRateLow);
    out.WriteShort(entry.sampleRateHigh);
    out.WriteShort(entry.byteRateLow);
    out.WriteShort(entry.byteRateHigh);
    out.WriteShort(entry.blockAlign);
    out.WriteShort(entry.bitsPerSample);
}

bool WritePcSoundFile(rt::BinaryStream& out, std::int32_t count, const PcEntryTable& table,
                      const PcSampleSource& sampleSource, const EntryCallback& beforeEntry) {
    out.SetLittleEndian(true);
    out.WriteLong(count);
    // The three unknown header longs are not carried over: a constant and two zeros take their
    // place.
    out.WriteLong(kPcHeaderConstant);
    out.WriteLong(0);
    out.WriteLong(0);

    for (std::int32_t i = 0; i < count; ++i) {
        // Entries past the table's slots are written as a default record.
        const PcEntry entry = i < table.SlotCount() ? table[i] : PcEntry{};
        out.WriteLong(entry.dataLength);
        out.WriteLong(entry.dataOffset);
        WritePcFormatFields(out, entry);
        out.WriteLong(0);  // unknown7: never carried over
    }

    // Once a write fails, no more samples are asked for. An entry whose source gives nothing has
    // no bytes written for it.
    for (std::int32_t i = 0; i < count && !out.Failed(); ++i) {
        if (beforeEntry) beforeEntry(i);
        if (const std::optional<DataPiece> samples = sampleSource(i)) WritePiece(out, *samples);
    }
    return !out.Failed();
}

}  // namespace zerl
