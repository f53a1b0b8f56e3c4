#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// The program's one audio device, on SDL2.
//
// SDL's audio is started on the first Play, not at start-up, so a program that never plays a
// sound never touches the audio system. Where no device can be opened, Play plays nothing; the
// first time in a run it says why (see SetUnavailableHandler).
//
// The device is fed from SDL's audio thread a piece at a time as it plays: a sound is held once,
// by whoever made it, and the conversion to the device's format holds a few thousand frames.
class AudioOutput {
  public:
    // Stops whatever is playing and starts these interleaved samples; returns at once. The
    // samples are shared, not copied: the output keeps them until they have played or another
    // sound replaces them.
    static void Play(std::int32_t sampleRate, std::int32_t channels,
                     std::shared_ptr<const std::vector<std::int16_t>> samples);
    // Stops the sound playing, if any, and lets its samples go.
    static void Stop();
    // Stops playback, closes the device and ends SDL's audio; the next Play starts it again.
    // Closing waits for the device's thread, which a sound server may hold for seconds: at the
    // end of the program the sound is only stopped, and the system closes the device.
    static void Shutdown();
    // Called on the thread of Play, once per run: the first time a sound cannot be played
    // because no audio device opens, with the system's reason (the same goes to standard
    // error). Later failures stay quiet. The window runtime installs it to tell the user.
    static void SetUnavailableHandler(std::function<void(const std::string& reason)> handler);
};

}  // namespace rt
