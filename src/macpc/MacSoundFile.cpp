#include "macpc/MacSoundFile.h"

#include "macpc/SoundSetConstants.h"
#include "macpc/WrappedInt32.h"

namespace zerl {

std::vector<SoundTableEntry> MakeSoundTable(std::span<const std::int32_t> imageSizes) {
    std::vector<SoundTableEntry> table;
    table.reserve(imageSizes.size());
    std::int32_t offset = 0;
    for (const std::int32_t size : imageSizes) {
        table.push_back({offset, size});
        offset = Wrap32(std::int64_t{offset} + size);
    }
    return table;
}

bool WriteMacSoundFile(rt::BinaryStream& out, std::int32_t count,
                       std::span<const std::int32_t> imageSizes, const ImageSource& imageSource,
                       bool appendTrailer, const EntryCallback& beforeImage) {
    out.SetLittleEndian(false);
    out.WriteLong(count);

    const std::size_t tableSize = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<std::int32_t> sizes(tableSize, 0);
    for (std::size_t i = 0; i < tableSize && i < imageSizes.size(); ++i) sizes[i] = imageSizes[i];
    for (const SoundTableEntry& record : MakeSoundTable(sizes)) {
        out.WriteLong(record.imageOffset);
        out.WriteLong(record.imageSize);
    }

    for (std::int32_t i = 0; i < count && !out.Failed(); ++i) {
        if (beforeImage) beforeImage(i);
        for (const DataPiece& piece : imageSource(i)) WritePiece(out, piece);
    }
    if (appendTrailer) {
        const rt::Bytes trailer(kSoundFileTrailerSize, 0x00);
        out.Write(trailer);
    }
    return !out.Failed();
}

std::vector<SoundTableEntry> ReadSoundTable(rt::BinaryStream& in, std::int32_t count) {
    in.SetLittleEndian(false);
    std::vector<SoundTableEntry> table;
    for (std::int32_t i = 0; i < count; ++i) {
        SoundTableEntry record;
        record.imageOffset = in.ReadLong();
        record.imageSize = in.ReadLong();
        table.push_back(record);
    }
    return table;
}

std::int64_t MacImagePosition(std::int64_t dataStart, std::int32_t imageOffset,
                              std::int32_t byteInImage) {
    return Wrap32(std::int64_t{Wrap32(dataStart)} + imageOffset + byteInImage);
}

SndImageFields ReadSndImageFields(rt::BinaryStream& in, std::int64_t dataStart,
                                  std::int32_t imageOffset) {
    in.SetLittleEndian(false);
    const auto wordAt = [&](std::int32_t byteInImage) {
        in.SetPosition(MacImagePosition(dataStart, imageOffset, byteInImage));
        return in.ReadShort();
    };
    SndImageFields fields;
    in.SetPosition(MacImagePosition(dataStart, imageOffset, kImageInitOptionsByte));
    fields.initOptions = static_cast<std::uint32_t>(in.ReadLong());
    fields.sampleRateWord = wordAt(kImageSampleRateByte);
    fields.aiffRateWord = wordAt(kImageAiffRateWordByte);
    fields.sampleSizeWord = wordAt(kImageSampleSizeByte);
    return fields;
}

std::optional<DataPiece> ImageSamplesPiece(rt::BinaryStream& in, std::int64_t dataStart,
                                           std::int32_t imageOffset, std::int32_t headerSize,
                                           std::int32_t dataLength) {
    const std::int64_t start = MacImagePosition(dataStart, imageOffset, headerSize);
    in.SetPosition(start);
    if (in.Eof()) return std::nullopt;
    return DataPiece::FromStream(in, start, dataLength);
}

}  // namespace zerl
