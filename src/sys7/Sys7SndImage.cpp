#include "sys7/Sys7SndImage.h"

#include <cstddef>
#include <cstring>

#include "app/ByteFunctions.h"
#include "macpc/SndResourceImage.h"
#include "macpc/WrappedInt32.h"

namespace zerl {
namespace {

// Where the fields that differ from the conversion's extended header lie in the image.
constexpr std::size_t kInitOptionsByte = 6;     // u32
constexpr std::size_t kLoopEndByte = 36;        // u32
constexpr std::size_t kNumFramesByte = 42;      // u32
constexpr std::size_t kAiffRateFieldByte = 46;  // first four of its ten bytes

// A 32-bit field, high byte first: the same bytes on any host.
void PutLong(rt::Bytes& image, std::size_t at, std::int32_t value) {
    image[at] = static_cast<std::uint8_t>(HiByte(HiWord(value)));
    image[at + 1] = static_cast<std::uint8_t>(LoByte(HiWord(value)));
    image[at + 2] = static_cast<std::uint8_t>(HiByte(value));
    image[at + 3] = static_cast<std::uint8_t>(LoByte(value));
}

// Two 16-bit halves as one 32-bit field, the high half first.
void PutHalves(rt::Bytes& image, std::size_t at, std::int32_t high, std::int32_t low) {
    image[at] = static_cast<std::uint8_t>(HiByte(high));
    image[at + 1] = static_cast<std::uint8_t>(LoByte(high));
    image[at + 2] = static_cast<std::uint8_t>(HiByte(low));
    image[at + 3] = static_cast<std::uint8_t>(LoByte(low));
}

}  // namespace

std::int32_t Sys7FrameCount(std::int32_t dataLength, std::int32_t blockAlign) {
    if (blockAlign == 0) return 0;
    return Wrap32(std::int64_t{dataLength} / blockAlign);
}

rt::Bytes MakeSys7SndHeader(const PcEntry& entry) {
    rt::Bytes header = MakeSndHeader(entry);
    if (entry.blockAlign == 1 || entry.blockAlign == 2) return header;
    PutLong(header, kInitOptionsByte, static_cast<std::int32_t>(kInitOptionsExtendedE0));
    const std::int32_t frames = Sys7FrameCount(entry.dataLength, entry.blockAlign);
    PutLong(header, kLoopEndByte, frames);
    PutLong(header, kNumFramesByte, frames);
    PutHalves(header, kAiffRateFieldByte, entry.sampleRateHigh, entry.sampleRateLow);
    return header;
}

rt::Bytes SwapSampleBytes(const rt::Bytes& samples, const SwapProgress& progress) {
    const std::size_t count = samples.size();
    rt::Bytes swapped(count);
    for (std::size_t k = 0; k < count; k += 2) {
        if (progress) {
            progress(static_cast<std::int32_t>(k + 1), static_cast<std::int32_t>(count));
        }
        if (k + 1 < count) {
            swapped[k] = samples[k + 1];
            swapped[k + 1] = samples[k];
        } else {
            swapped[k] = samples[k];
        }
    }
    return swapped;
}

rt::Bytes MakeSys7SndData(const PcEntry& entry, rt::Bytes samples, bool swapSampleBytes,
                          const SwapProgress& progress) {
    if (swapSampleBytes) samples = SwapSampleBytes(samples, progress);
    const rt::Bytes header = MakeSys7SndHeader(entry);
    // Copied as blocks: an element-wise insert of megabytes costs more than the disk.
    rt::Bytes data(header.size() + samples.size());
    std::memcpy(data.data(), header.data(), header.size());
    if (!samples.empty()) {
        std::memcpy(data.data() + header.size(), samples.data(), samples.size());
    }
    return data;
}

}  // namespace zerl
