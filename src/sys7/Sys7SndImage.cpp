#include "sys7/Sys7SndImage.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "macpc/SndResourceImage.h"
#include "macpc/WrappedInt32.h"
#include "runtime/ByteOrder.h"

namespace zerl {
namespace {

// Samples are read in pieces of this size (a few hundred KB: held twice, and in the cache).
constexpr std::int64_t kSys7ReadPiece = 256 * 1024;

}  // namespace

std::int32_t Sys7FrameCount(std::int32_t dataLength, std::int32_t blockAlign) {
    if (blockAlign == 0) return 0;
    return Wrap32(std::int64_t{dataLength} / blockAlign);
}

rt::Bytes MakeSys7SndHeader(const PcEntry& entry) {
    rt::Bytes header = MakeSndHeader(entry);
    if (entry.blockAlign == 1 || entry.blockAlign == 2) return header;
    // The fields that differ from the conversion's extended header, high byte first.
    rt::PutBigEndian(header, kImageInitOptionsByte, 4, kInitOptionsExtendedE0);
    const auto frames =
        static_cast<std::uint32_t>(Sys7FrameCount(entry.dataLength, entry.blockAlign));
    rt::PutBigEndian(header, kImageLoopEndByte, 4, frames);
    rt::PutBigEndian(header, kImageNumFramesByte, 4, frames);
    // The sample rate's two halves, the high one first, in the AIFF rate's first four bytes.
    rt::PutBigEndian(header, kImageAiffRateByte, 2,
                     static_cast<std::uint32_t>(entry.sampleRateHigh));
    rt::PutBigEndian(header, kImageAiffRateByte + 2, 2,
                     static_cast<std::uint32_t>(entry.sampleRateLow));
    return header;
}

void SwapSampleBytes(std::span<std::uint8_t> samples, const SwapProgress& progress) {
    const std::size_t count = samples.size();
    for (std::size_t k = 0; k < count; k += 2) {
        if (progress) {
            progress(static_cast<std::int32_t>(k + 1), static_cast<std::int32_t>(count));
        }
        if (k + 1 < count) std::swap(samples[k], samples[k + 1]);
    }
}

rt::ReadResult<Sys7SndData> ReadSys7SndData(const PcEntry& entry, rt::BinaryStream& in,
                                            bool swapSampleBytes, const SwapProgress& progress) {
    rt::Bytes data = MakeSys7SndHeader(entry);
    const std::size_t headerSize = data.size();
    const std::int64_t wanted = std::max<std::int64_t>(0, entry.dataLength);
    // Room for all of it at once, capped by what the stream can still give: a record that
    // promises more than the file holds reserves no more than is there.
    const std::int64_t available = std::max<std::int64_t>(0, in.Length() - in.Position());
    data.reserve(headerSize + static_cast<std::size_t>(std::min(wanted, available)));
    // In pieces: a whole entry read at once would be held twice while it is put behind the
    // header.
    std::int64_t left = wanted;
    while (left > 0) {
        const rt::Bytes piece = in.Read(std::min(left, kSys7ReadPiece));
        if (piece.empty()) break;
        rt::AppendBytes(data, piece);
        left -= static_cast<std::int64_t>(piece.size());
    }
    if (in.ReadFailed()) return rt::ReadFailure{in.ReadError()};
    if (swapSampleBytes) {
        SwapSampleBytes(std::span<std::uint8_t>(data).subspan(headerSize), progress);
    }
    return Sys7SndData{std::move(data), left};
}

std::int64_t Sys7SndDataSize(const PcEntry& entry) {
    return static_cast<std::int64_t>(MakeSys7SndHeader(entry).size()) +
           std::max<std::int64_t>(0, entry.dataLength);
}

}  // namespace zerl
