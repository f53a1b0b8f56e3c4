// Feeds arbitrary bytes to the 'snd ' header finder and decoder. Whatever the decoder accepts
// must be a playable sound: a rate, one or two channels, whole frames, and no more samples than
// the bytes could hold.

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
    const std::span<const std::uint8_t> resource(data, size);
    // A header found lies inside the resource, and only a resource without one is refused as such.
    const auto header = rt::FindSoundHeader(resource);
    if (header) {
        using Layout = rt::SoundHeaderLayout;
        Check(header->offset + (header->form == rt::SoundHeaderForm::kStandard
                                    ? Layout::kStandardSize
                                    : Layout::kExtendedSize) <=
              size);
    }
    const auto pcm = rt::DecodeSndResource(resource);
    if (!pcm) {
        Check(header.has_value() == (pcm.Refusal().kind != rt::SndRefusal::Kind::kNoSoundHeader));
        return 0;
    }
    Check(header.has_value());
    Check(pcm->sampleRate > 0);
    Check(pcm->channels == 1 || pcm->channels == 2);
    Check(pcm->bitsPerSample == 8 || pcm->bitsPerSample == 16);
    Check(pcm->samples.size() % static_cast<std::size_t>(pcm->channels) == 0);
    Check(pcm->samples.size() * static_cast<std::size_t>(pcm->bitsPerSample / 8) <= size);
    return 0;
}
