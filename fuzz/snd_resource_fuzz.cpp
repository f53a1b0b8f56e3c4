// Feeds arbitrary bytes to the 'snd ' decoder. Whatever it accepts must be a playable sound:
// a rate, one or two channels, whole frames, and no more samples than the bytes could hold.

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/SndResource.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pcm = rt::DecodeSndResource(std::span<const std::uint8_t>(data, size));
    if (!pcm) return 0;
    Check(pcm->sampleRate > 0);
    Check(pcm->channels == 1 || pcm->channels == 2);
    Check(pcm->bitsPerSample == 8 || pcm->bitsPerSample == 16);
    Check(pcm->samples.size() % static_cast<std::size_t>(pcm->channels) == 0);
    Check(pcm->samples.size() * static_cast<std::size_t>(pcm->bitsPerSample / 8) <= size);
    return 0;
}
