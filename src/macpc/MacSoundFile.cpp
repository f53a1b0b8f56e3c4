/*
 * Writes and reads the big-endian Mac sound file and links it to PC records. WriteMacSoundFile
 * streams the count, a table built by MakeSoundTable and then each image from pieces that a caller
 * supplies. The file is read back either by table offsets (ReadMacSoundSet, ReadSndImageFields,
 * ImageSamplesPiece) or back to back (SeekFirstMacImage, ReadNextMacImage). Offsets and positions
 * are summed in 64 bits and wrapped to signed 32 bits by Wrap32. MacImageSizes and PcEntryImage
 * turn PC records into images, while PcRecordsOf and MacImageSamples turn images back into PC
 * records and sample pieces.
 */
#include "macpc/MacSoundFile.h"

#include <algorithm>
#include <utility>

#include "macpc/ConversionChecks.h"
#include "macpc/SoundSetConstants.h"
#include "macpc/WrappedInt32.h"

namespace zerl {

std::vector<SoundTableEntry> MakeSoundTable(std::span<const std::int32_t> imageSizes) {
    std::vector<SoundTableEntry> table;
    table.reserve(imageSizes.size());
    std::int32_t offset = 0;
    for (const std::int32_t size : imageSizes) {
        table.push_back({offset, size});
        // The sum is taken in 64 bits before wrapping, so sizes {100, 50} give offsets 0 and 100,
        // and a size near the int32 maximum makes the next offset negative.
        offset = Wrap32(std::int64_t{offset} + size);
    }
    return table;
}

bool WriteMacSoundFile(rt::BinaryStream& out, std::int32_t count,
                       std::span<const std::int32_t> imageSizes, const ImageSource& imageSource,
                       bool appendTrailer, const EntryCallback& beforeImage) {
    out.SetLittleEndian(false);
    out.WriteLong(count);

    // A negative count writes no records, though the count itself was written as given. Sizes are
    // padded with zeros: count 3 with imageSizes {10} gives records (0,10), (10,0), (10,0).
    const std::size_t tableSize = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<std::int32_t> sizes(tableSize, 0);
    for (std::size_t i = 0; i < tableSize && i < imageSizes.size(); ++i) sizes[i] = imageSizes[i];
    for (const SoundTableEntry& record : MakeSoundTable(sizes)) {
        out.WriteLong(record.imageOffset);
        out.WriteLong(record.imageSize);
    }

    // beforeImage runs only once the whole table is out. WritePiece's result is not needed here,
    // because the loop condition sees the failure and no further image is asked for.
    for (std::int32_t i = 0; i < count && !out.Failed(); ++i) {
        if (beforeImage) beforeImage(i);
        for (const DataPiece& piece : imageSource(i)) WritePiece(out, piece);
    }
    if (appendTrailer) {
        // The trailer follows the last image unconditionally, and the result still reports any
        // earlier failure.
        const rt::Bytes trailer(kSoundFileTrailerSize, 0x00);
        out.Write(trailer);
    }
    return !out.Failed();
}

rt::ReadResult<MacSoundTable> ReadMacSoundTable(rt::BinaryStream& in) {
    in.SetLittleEndian(false);
    MacSoundTable table;
    table.entryCount = in.ReadLong();
    if (in.ReadFailed()) return rt::ReadFailure{in.ReadError()};
    const std::int32_t count = table.entryCount;
    // Nothing after the count is read here: records stay empty and dataStart stays at
    // kMacCountSize.
    if (count > kMaxSoundEntries) {
        table.tooManyEntries = true;
        return table;
    }
    // A count below 1 gives no records, and the loop below does not run.
    table.records.resize(static_cast<std::size_t>(std::max(count, 0)));
    // A record that would begin at the end of the file is not there, nor is any after it.
    for (std::int32_t i = 0; i < count && !in.Eof(); ++i) {
        SoundTableEntry& record = table.records[static_cast<std::size_t>(i)];
        record.imageOffset = in.ReadLong();
        record.imageSize = in.ReadLong();
        table.recordsRead = i + 1;
    }
    // One check after the loop covers the count and every record read.
    if (in.ReadFailed()) return rt::ReadFailure{in.ReadError()};
    // dataStart follows from the count, not from recordsRead: count 3 gives 4 + 8 * 3 = 28, even
    // in a file holding fewer records.
    table.dataStart = kMacCountSize + std::int64_t{kSoundTableEntrySize} * std::max(count, 0);
    return table;
}

bool SeekFirstMacImage(rt::BinaryStream& in, const MacSoundTable& table) {
    in.SetPosition(table.dataStart);
    return !in.Eof();
}

NextMacImage ReadNextMacImage(rt::BinaryStream& in, std::int32_t size,
                              const ImageSizeCheck& admit) {
    const auto next = [](NextImage kind) { return NextMacImage{kind, {}, {}}; };
    // A read the system failed (this one or one before) says nothing of where the file ends.
    const auto readFailed = [&in] {
        return NextMacImage{NextImage::kReadFailed, {}, in.ReadError()};
    };
    // A failure from an earlier read is reported before any other outcome.
    if (in.ReadFailed()) return readFailed();
    if (in.Eof()) return next(NextImage::kEndOfFile);
    if (size < 0) return next(NextImage::kNegativeSize);
    // An image cut short by the end of the file is no image; it is passed over, not read.
    if (size > in.Length() - in.Position()) {
        in.SetPosition(in.Length());
        return next(NextImage::kCutShort);
    }
    if (!admit(size)) return next(NextImage::kRefused);
    rt::Bytes image = in.Read(size);
    if (in.ReadFailed()) return readFailed();
    // The file can shrink between the length check and the read. The size is known to be
    // non-negative here, and cmp_less compares it with the unsigned byte count.
    if (std::cmp_less(image.size(), size)) return next(NextImage::kCutShort);
    return {NextImage::kImage, std::move(image), {}};
}

rt::ReadResult<MacSoundSet> ReadMacSoundSet(rt::BinaryStream& in) {
    MacSoundSet set;
    auto table = ReadMacSoundTable(in);
    if (!table) return rt::ReadFailure{table.Reason()};
    set.table = std::move(*table);
    // With too many entries the set holds no images and no problem.
    if (set.table.tooManyEntries) return set;
    std::vector<std::int32_t> headerSizes;
    for (const SoundTableEntry& record : set.table.records) {
        // Each image is reached by seeking to its offset, so a failed read of any one of them
        // fails the whole set.
        const auto fields = ReadSndImageFields(in, set.table.dataStart, record.imageOffset);
        if (!fields) return rt::ReadFailure{fields.Reason()};
        set.images.push_back(SndImageToPcEntry(record.imageSize, *fields));
        headerSizes.push_back(set.images.back().headerSize);
    }
    // This runs after the loop because it needs every image's header size.
    set.problem =
        FindMacImageProblem(set.table.records, headerSizes, set.table.dataStart, in.Length());
    return set;
}

std::int32_t MacSoundSet::MonoCount() const {
    return static_cast<std::int32_t>(std::count_if(
        images.begin(), images.end(), [](const SndImageSlot& image) { return image.mono; }));
}

PcEntryTable PcRecordsOf(const MacSoundSet& set) {
    PcEntryTable table(kMaxSoundEntries + 1);
    const auto count = static_cast<std::int32_t>(set.images.size());
    for (std::int32_t i = 0; i < count; ++i) {
        table[i] = set.images[static_cast<std::size_t>(i)].entry;
    }
    // Offsets are set after the copy because each image's record comes with dataOffset 0.
    SetPcDataOffsets(table, count);
    return table;
}

std::optional<DataPiece> MacImageSamples(rt::BinaryStream& in, const MacSoundSet& set,
                                         std::int32_t entry) {
    // entry indexes images and table.records without a bounds check.
    const auto k = static_cast<std::size_t>(entry);
    const SndImageSlot& image = set.images[k];
    return ImageSamplesPiece(in, set.table.dataStart, set.table.records[k].imageOffset,
                             image.headerSize, image.entry.dataLength);
}

std::vector<std::int32_t> MacImageSizes(const PcEntryTable& table, std::int32_t count) {
    std::vector<std::int32_t> sizes;
    for (std::int32_t i = 0; i < count && i < table.SlotCount(); ++i) {
        // A dataLength of 1000 with a 42-byte header gives an image size of 1042.
        sizes.push_back(Wrap32(std::int64_t{table[i].dataLength} + SndHeaderSize(table[i])));
    }
    return sizes;
}

ImagePieces PcEntryImage(rt::BinaryStream& in, const PcSoundSet& set, std::int32_t entry) {
    ImagePieces pieces;
    pieces.push_back(MakeSndHeader(set.table[entry]));
    pieces.push_back(PcSamplesPiece(in, set, entry));
    return pieces;
}

std::int64_t MacImagePosition(std::int64_t dataStart, std::int32_t imageOffset,
                              std::int32_t byteInImage) {
    // dataStart 28, imageOffset 100 and byteInImage 20 give position 148. An offset of -200 gives
    // -152.
    return Wrap32(std::int64_t{Wrap32(dataStart)} + imageOffset + byteInImage);
}

rt::ReadResult<SndImageFields> ReadSndImageFields(rt::BinaryStream& in, std::int64_t dataStart,
                                                  std::int32_t imageOffset) {
    in.SetLittleEndian(false);
    const auto wordAt = [&](std::int32_t byteInImage) {
        in.SetPosition(MacImagePosition(dataStart, imageOffset, byteInImage));
        return in.ReadShort();
    };
    SndImageFields fields;
    // Each field is reached by its own seek, so the read order does not matter. One read-failure
    // check covers all four fields.
    in.SetPosition(MacImagePosition(dataStart, imageOffset, kImageInitOptionsByte));
    fields.initOptions = static_cast<std::uint32_t>(in.ReadLong());
    fields.sampleRateWord = wordAt(kImageSampleRateByte);
    fields.aiffRateWord = wordAt(kImageAiffRateWordByte);
    fields.sampleSizeWord = wordAt(kImageSampleSizeByte);
    if (in.ReadFailed()) return rt::ReadFailure{in.ReadError()};
    return fields;
}

std::optional<DataPiece> ImageSamplesPiece(rt::BinaryStream& in, std::int64_t dataStart,
                                           std::int32_t imageOffset, std::int32_t headerSize,
                                           std::int32_t dataLength) {
    const std::int64_t start = MacImagePosition(dataStart, imageOffset, headerSize);
    in.SetPosition(start);
    // A start at or past the end gives no piece. A start inside the file gives a piece of the full
    // dataLength, which WritePiece fails if the file holds fewer bytes.
    if (in.Eof()) return std::nullopt;
    return DataPiece::FromStream(in, start, dataLength);
}

}  // namespace zerl
