#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "macpc/DataPiece.h"
#include "macpc/EntryProblem.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/BinaryStream.h"
#include "runtime/ReadResult.h"

namespace zerl {

// The PC sound file ('Sounds.cc2', CC3 to CC5 '*.sfx'), little-endian throughout:
//   16-byte header: entryCount, headerUnknown1, headerUnknown2, headerUnknown3 (int32 each)
//   28-byte record per entry, from byte 16
//   the entries' sample bytes back to back, from byte 16 + 28 * entryCount
inline constexpr std::int32_t kPcHeaderSize = 16;
inline constexpr std::int32_t kPcRecordSize = 28;

struct PcSoundFileHeader {
    std::int32_t entryCount = 0;
    std::int32_t headerUnknown1 = 0;
    std::int32_t headerUnknown2 = 0;
    std::int32_t headerUnknown3 = 0;
};

// One record as we hold it: ten signed 32-bit values. Bytes 8 to 23 of the record are the body
// of a WAVE 'fmt ' chunk; formatLong holds the format tag in its low and the channel count in
// its high half.
struct PcEntry {
    std::int32_t dataLength = 0;      // record bytes 0-3
    std::int32_t dataOffset = 0;      // 4-7: shown and written, never used to seek
    std::int32_t formatLong = 0;      // 8-11
    std::int32_t sampleRateLow = 0;   // 12-13
    std::int32_t sampleRateHigh = 0;  // 14-15
    std::int32_t byteRateLow = 0;     // 16-17
    std::int32_t byteRateHigh = 0;    // 18-19
    std::int32_t blockAlign = 0;      // 20-21
    std::int32_t bitsPerSample = 0;   // 22-23
    std::int32_t unknown7 = 0;        // 24-27

    bool operator==(const PcEntry&) const = default;
};

// A fixed number of zero-filled slots, set when the operation starts and never grown.
class PcEntryTable {
  public:
    explicit PcEntryTable(std::int32_t slotCount)
        : slots_(static_cast<std::size_t>(slotCount > 0 ? slotCount : 0)) {}

    std::int32_t SlotCount() const { return static_cast<std::int32_t>(slots_.size()); }
    // Throws std::out_of_range outside the slots: no value is ever stored beyond them.
    PcEntry& operator[](std::int32_t index) { return slots_.at(static_cast<std::size_t>(index)); }
    const PcEntry& operator[](std::int32_t index) const {
        return slots_.at(static_cast<std::size_t>(index));
    }

  private:
    std::vector<PcEntry> slots_;
};

// The readers below give the stream's read error (rt::BinaryStream::ReadError, which names the
// file) in place of a value when the system failed a read: what they would have made of the
// bytes it did not give is no part of the file.

// Reads the four header words; sets the stream to little-endian first.
rt::ReadResult<PcSoundFileHeader> ReadPcSoundFileHeader(rt::BinaryStream& in);

// Reads one record field by field: the two low rate halves masked to 0..65535, the other
// 16-bit fields sign-extended. Sets the stream to little-endian first. A record cut short by
// the end of the file reads zeros for its missing bytes.
rt::ReadResult<PcEntry> ReadPcSoundEntry(rt::BinaryStream& in);

// A PC sound file as its reader gives it: the header, the records, and how far the file goes.
struct PcSoundSet {
    PcSoundFileHeader header;
    // Records of entries 0 to kPcEntryCapacity - 1; slots no record filled hold zeros.
    PcEntryTable table{kPcEntryCapacity};
    // The records that begin before the end of the file, entries 0 to recordsRead - 1: each is
    // listed. The last of them may be cut short; its missing bytes read as zeros.
    std::int32_t recordsRead = 0;
    // How many of them the file holds whole.
    std::int32_t wholeRecords = 0;
    // The file position right after the last record read: entry 0's first sample byte when
    // the file holds every record.
    std::int64_t samplesStart = 0;
    // The count is above kPcEntryCapacity: nothing after the header was read.
    bool tooManyEntries = false;
    // Otherwise the first entry the file cannot supply whole: a record it ends before, a
    // negative length, samples it ends before (FindPcSampleProblem). Empty when the set is
    // whole, so that every entry's samples can be read.
    std::optional<EntryProblem> problem;

    std::int32_t EntryCount() const { return header.entryCount; }
    // Where entry's samples begin in a whole set: they lie back to back from samplesStart in
    // entry order (the records' dataOffset is shown, never used).
    std::int64_t SamplesPosition(std::int32_t entry) const;
};

// Reads a PC sound file from the start of the stream: the header, then the records of the
// count while the file lasts (none beyond kPcEntryCapacity), then checks that the file holds
// the samples they promise. Sets the stream to little-endian; afterwards it stands right after
// the last record read.
rt::ReadResult<PcSoundSet> ReadPcSoundSet(rt::BinaryStream& in);

// The sample bytes of entry of a whole set, as a piece the writer copies straight from in.
DataPiece PcSamplesPiece(rt::BinaryStream& in, const PcSoundSet& set, std::int32_t entry);

// An entry number with at least three digits: 7 gives "007", 42 "042", 1234 "1234".
std::string MakeEntryNumber(std::int32_t entryNumber);

// The eleven cells of an entry's row in the PC entry list, in column order: "Entry#",
// "Snd-Name", "Offset", "Length", "Channels#1", "Channels#2", "Rate#1", "Rate#2",
// "Channels#3", "Bit-Sampling", "unknown7".
std::array<std::string, 11> PcSoundRowCells(std::int32_t entryNumber, const PcEntry& entry,
                                            std::string soundName);

// Writes record bytes 8 to 23, the format fields, in the stream's byte order: the format word,
// then the six 16-bit values as their low 16 bits. They are the body of a WAVE 'fmt ' chunk too.
void WritePcFormatFields(rt::BinaryStream& out, const PcEntry& entry);

// Sets dataOffset of slots 0 to count - 1: the first sample byte after the records, then each
// offset the previous one plus the previous dataLength, wrapping around in signed 32 bits.
void SetPcDataOffsets(PcEntryTable& table, std::int32_t count);

// Entry i's sample bytes, or nothing (then nothing is written for it).
using PcSampleSource = std::function<std::optional<DataPiece>(std::int32_t entry)>;
// Called with an entry number before the writer turns to that entry (progress, yielding).
using EntryCallback = std::function<void(std::int32_t entry)>;

// Writes a whole PC sound file front to back: header (count, kPcHeaderConstant, 0, 0), the
// records of slots 0 to count - 1 (unknown7 written as 0, 16-bit fields as their low 16 bits,
// slots beyond the table as zeros), then the sample bytes the source gives, unchanged and not
// compared with dataLength. beforeEntry (may be empty) is called before each entry of the data
// pass. Stops asking for samples once a write has failed. Returns false after a failed write;
// the caller closes the stream and must check Close() too.
bool WritePcSoundFile(rt::BinaryStream& out, std::int32_t count, const PcEntryTable& table,
                      const PcSampleSource& sampleSource, const EntryCallback& beforeEntry);

}  // namespace zerl
