#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Bytes.h"
#include "runtime/SndResource.h"

namespace rt {

// Decoded PCM, ready for the audio device, and the call that plays it.
//
// Samples are kept as interleaved signed 16-bit values whatever the source held; the source's
// bits per sample are remembered for those who ask.
class Sound {
  public:
    // A 'snd ' resource (format 1 or 2, standard or extended sampled-sound header, 8-bit unsigned
    // or 16-bit big-endian samples, one or two channels), or why it gives no sound
    // (DecodeSndResource).
    static SndResult<std::shared_ptr<Sound>> FromSndResource(const Bytes& resource);
    // A WAVE, AIFF or any other plain file libsndfile reads; nullptr when it is none of those
    // (a folder, a pipe or a device never is), when the system failed to open or read it
    // (EIO, EMFILE: no sound is made of part of a file), or when its samples cannot be held in
    // memory for playing: more than 2^28 of them (512 MiB of PCM), or more than the memory the
    // program can have now. In those cases whyNot (if given) receives why, as a sentence that
    // names the file ("Cannot read '...': Input/output error.").
    static std::shared_ptr<Sound> FromFile(const std::filesystem::path& file,
                                           std::string* whyNot = nullptr);
    // The first 'snd ' resource of the file's resource fork if it has one, otherwise FromFile.
    // A fork the system failed to read is not passed over: whyNot then names that failure.
    static std::shared_ptr<Sound> FromAnyFile(const std::filesystem::path& file,
                                              std::string* whyNot = nullptr);

    // Made from decoded PCM; nullptr when the figures do not make a sound.
    static std::shared_ptr<Sound> FromSamples(std::int32_t sampleRate, std::int32_t channels,
                                              std::int32_t bitsPerSample,
                                              std::vector<std::int16_t> samples);

    // Starts playback and returns at once; a new sound replaces the one playing. The device
    // shares the samples until they have played, so nobody needs to keep the Sound.
    void Play() const;
    // Stops the sound that plays, if any, and lets its samples go: decoding the next one then
    // has their memory.
    static void Stop();

    std::int32_t SampleRate() const { return sampleRate_; }
    std::int32_t Channels() const { return channels_; }
    std::int32_t BitsPerSample() const { return bitsPerSample_; }
    std::int64_t Frames() const { return static_cast<std::int64_t>(samples_->size()) / channels_; }
    // Interleaved signed 16-bit PCM as it goes to the device (8-bit unsigned samples converted).
    const std::vector<std::int16_t>& Samples() const { return *samples_; }

    // Called for every Play() before the audio starts (the scripted runs log it); nullptr to
    // remove.
    static void SetPlayObserver(std::function<void(const Sound&)> observer);

  private:
    Sound(std::int32_t sampleRate, std::int32_t channels, std::int32_t bitsPerSample,
          std::vector<std::int16_t> samples)
        : sampleRate_(sampleRate),
          channels_(channels),
          bitsPerSample_(bitsPerSample),
          samples_(std::make_shared<const std::vector<std::int16_t>>(std::move(samples))) {}

    std::int32_t sampleRate_;
    std::int32_t channels_;
    std::int32_t bitsPerSample_;
    // Shared with the audio device while it plays them.
    std::shared_ptr<const std::vector<std::int16_t>> samples_;
};

}  // namespace rt
