#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace rt {

// The program's one audio device, on SDL2.
//
// SDL's audio is started on the first Play, not at start-up, so a program that never plays a
// sound never touches the audio system. Where no device can be opened, Play plays nothing; the
// first time in a run it says why (see SetUnavailableHandler).
class AudioOutput {
  public:
    // Stops whatever is playing and starts these interleaved samples; returns at once. The
    // samples are copied, so the caller may drop them.
    static void Play(std::int32_t sampleRate, std::int32_t channels,
                     std::span<const std::int16_t> samples);
    // Stops playback, closes the device and ends SDL's audio; the next Play starts it again.
    // Runs by itself when the program exits.
    static void Shutdown();
    // Called on the thread of Play, once per run: the first time a sound cannot be played
    // because no audio device opens, with the system's reason (the same goes to standard
    // error). Later failures stay quiet. The window runtime installs it to tell the user.
    static void SetUnavailableHandler(std::function<void(const std::string& reason)> handler);
};

}  // namespace rt
