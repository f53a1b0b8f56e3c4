#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "macpc/DataPiece.h"
#include "macpc/EntryProblem.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "runtime/BinaryStream.h"
#include "runtime/Bytes.h"
#include "runtime/ReadResult.h"

namespace zerl {

// The Mac sound file ('CC Sounds'), big-endian throughout:
//   entry count N (int32)
//   N table records of 8 bytes, from byte 4
//   the data area: the images back to back in table order, from byte 4 + 8 * N
//   optionally kSoundFileTrailerSize zero bytes
inline constexpr std::int32_t kMacCountSize = 4;
inline constexpr std::int32_t kSoundTableEntrySize = 8;

struct SoundTableEntry {
    std::int32_t imageOffset = 0;  // from the start of the data area
    std::int32_t imageSize = 0;

    bool operator==(const SoundTableEntry&) const = default;
};

// The table a writer makes: offsets are the running sum of the sizes from 0, wrapping around
// in signed 32 bits.
std::vector<SoundTableEntry> MakeSoundTable(std::span<const std::int32_t> imageSizes);

// One image as the pieces it is written from, back to back (a header and its samples, or one
// resource's data), so that nobody has to join them in memory first. Move the pieces in with
// push_back: a braced list would copy them.
using ImagePieces = std::vector<DataPiece>;
using ImageSource = std::function<ImagePieces(std::int32_t entry)>;

// Writes a whole Mac sound file front to back without seeking: count, the table from
// imageSizes (entries beyond the span count as size 0), then each image imageSource gives,
// unchanged and not compared with its size, then the zero trailer when asked. beforeImage
// (may be empty) is called before each image, after the whole table. Stops asking for images
// once a write has failed. Returns false after a failed write; the caller closes the stream
// and must check Close() too.
bool WriteMacSoundFile(rt::BinaryStream& out, std::int32_t count,
                       std::span<const std::int32_t> imageSizes, const ImageSource& imageSource,
                       bool appendTrailer, const EntryCallback& beforeImage);

// The count and the table of a Mac sound file, as both ways of reading it begin.
struct MacSoundTable {
    std::int32_t entryCount = 0;
    // One record per entry (none for a count below 1); records past the end of the file hold
    // zeros.
    std::vector<SoundTableEntry> records;
    // The records that begin before the end of the file, entries 0 to recordsRead - 1; the
    // last of them may be cut short, its missing bytes read as zeros.
    std::int32_t recordsRead = 0;
    // Where the data area begins: right after the count's records, whether the file holds them
    // or not.
    std::int64_t dataStart = kMacCountSize;
    // The count is above kMaxSoundEntries: nothing after it was read.
    bool tooManyEntries = false;
};

// The readers below give the stream's read error (rt::BinaryStream::ReadError, which names the
// file) in place of a value when the system failed a read: what they would have made of the
// bytes it did not give is no part of the file.

// Reads the count and, unless it is above kMaxSoundEntries, its table records while the file
// lasts, from the start of the stream; sets the stream to big-endian.
rt::ReadResult<MacSoundTable> ReadMacSoundTable(rt::BinaryStream& in);

// Reading the images back to back, as "Translate" copies them: the first right after the
// table, each of them as long as its table size says and the next right after it; the table's
// offsets are not used.

// Sets the stream to the first image (the table's dataStart); false when the file ends there or
// before, so that it holds no image. It reads nothing.
bool SeekFirstMacImage(rt::BinaryStream& in, const MacSoundTable& table);

// What the next image in table order is.
enum class NextImage {
    kImage,         // it is whole: its bytes were read
    kEndOfFile,     // the stream is at the end of the file: nothing was read
    kNegativeSize,  // its size is negative: nothing was read, no byte is taken
    kCutShort,      // the file ends inside it: its bytes are passed over, not read (the stream is
                    // then at the end), or the read gave fewer than the file held a moment before
    kRefused,       // the caller refused its size: nothing was read
    kReadFailed,    // the system failed a read of it, or one before it: no end of the file
};
struct NextMacImage {
    NextImage kind = NextImage::kEndOfFile;
    rt::Bytes bytes;     // the image, for kImage
    std::string reason;  // the stream's read error, for kReadFailed
};
// Whether an image of size bytes is taken. It is asked before any byte of the image is read: a
// size from the table may be far larger than the memory of the machine.
using ImageSizeCheck = std::function<bool(std::int32_t size)>;

// Reads the image of size bytes (its table size) at the stream's position. The checks go in this
// order: a read that failed before, the end of the file, the size's sign, the bytes left in the
// file, then admit, which is asked only about an image that the file holds whole; a read that
// fails then is kReadFailed, never a short image.
NextMacImage ReadNextMacImage(rt::BinaryStream& in, std::int32_t size, const ImageSizeCheck& admit);

// A Mac sound file as "Convert MAC to PC" reads it, each image reached by its offset.
struct MacSoundSet {
    MacSoundTable table;
    // Each entry's image header as its PC record (dataOffset 0), read by seeking to its words.
    std::vector<SndImageSlot> images;
    // The first entry whose image the file cannot supply whole (FindMacImageProblem); empty
    // when every image lies inside the file and holds its header.
    std::optional<EntryProblem> problem;

    std::int32_t EntryCount() const { return table.entryCount; }
    // The entries with a standard sound header: mono in a PC sound file.
    std::int32_t MonoCount() const;
};

// Reads the count, the table and the header words of every image (ReadMacSoundTable, then
// ReadSndImageFields per entry), and checks the images against the file.
rt::ReadResult<MacSoundSet> ReadMacSoundSet(rt::BinaryStream& in);

// The PC records of the set's images, in slots for entries 0 to kMaxSoundEntries, each
// dataOffset set where the image's samples will lie in the PC sound file (SetPcDataOffsets).
PcEntryTable PcRecordsOf(const MacSoundSet& set);

// The samples of entry's image (see ImageSamplesPiece).
std::optional<DataPiece> MacImageSamples(rt::BinaryStream& in, const MacSoundSet& set,
                                         std::int32_t entry);

// The image sizes of a Mac sound file made of the first count records of a PC sound file:
// each record's dataLength plus its sound header (42 or 84 bytes), wrapping in signed 32 bits.
std::vector<std::int32_t> MacImageSizes(const PcEntryTable& table, std::int32_t count);

// The image of entry of a whole PC sound set: its sound header (MakeSndHeader), then its
// samples straight from in.
ImagePieces PcEntryImage(rt::BinaryStream& in, const PcSoundSet& set, std::int32_t entry);

// Reading by offset, the parts of ReadMacSoundSet.

// The file position of byte byteInImage of an image: computed in signed 32 bits from the low
// 32 bits of the data area's start, so it may be negative for odd offsets.
std::int64_t MacImagePosition(std::int64_t dataStart, std::int32_t imageOffset,
                              std::int32_t byteInImage);

// Reads the header words the PC side takes from the image at imageOffset (each by a seek).
rt::ReadResult<SndImageFields> ReadSndImageFields(rt::BinaryStream& in, std::int64_t dataStart,
                                                  std::int32_t imageOffset);

// The samples of an image, from byte headerSize of the image on, as a piece the writer copies
// straight from the file (dataLength bytes, which the file must hold); nothing when that
// position is at or past the end of the file.
std::optional<DataPiece> ImageSamplesPiece(rt::BinaryStream& in, std::int64_t dataStart,
                                           std::int32_t imageOffset, std::int32_t headerSize,
                                           std::int32_t dataLength);

}  // namespace zerl
