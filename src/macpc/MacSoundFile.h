#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "macpc/DataPiece.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "runtime/BinaryStream.h"
#include "runtime/Bytes.h"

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

// Reading by offset. The entry count is the first big-endian int32 (in.ReadLong()).

// Reads count table records from the stream's position (none when count < 1); sets the
// stream to big-endian. The caller limits count first. Afterwards the stream stands at the
// data area.
std::vector<SoundTableEntry> ReadSoundTable(rt::BinaryStream& in, std::int32_t count);

// The file position of byte byteInImage of an image: computed in signed 32 bits from the low
// 32 bits of the data area's start, so it may be negative for odd offsets.
std::int64_t MacImagePosition(std::int64_t dataStart, std::int32_t imageOffset,
                              std::int32_t byteInImage);

// Reads the header words the PC side takes from the image at imageOffset (each by a seek).
SndImageFields ReadSndImageFields(rt::BinaryStream& in, std::int64_t dataStart,
                                  std::int32_t imageOffset);

// The samples of an image, from byte headerSize of the image on, as a piece the writer copies
// straight from the file (dataLength bytes, which the file must hold); nothing when that
// position is at or past the end of the file.
std::optional<DataPiece> ImageSamplesPiece(rt::BinaryStream& in, std::int64_t dataStart,
                                           std::int32_t imageOffset, std::int32_t headerSize,
                                           std::int32_t dataLength);

}  // namespace zerl
