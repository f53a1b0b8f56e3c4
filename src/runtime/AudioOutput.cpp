#include "runtime/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt {

namespace {

constexpr int kMaxChannels = 8;                    // what SDL2 converts
constexpr Uint16 kDeviceBufferFrames = 2048;       // about 50 ms at 44.1 kHz
constexpr std::int32_t kBuffersPerSecond = 20;     // a buffer lasts about 50 ms at most
constexpr std::size_t kConversionChunk = 1 << 20;  // bytes handed to SDL at once

// The device's buffer for a rate: at most about 50 ms of sound. Closing the device waits for the
// buffer that is playing, and a damaged sound may claim a rate of a few hertz, at which 2048
// frames would last minutes.
Uint16 BufferFrames(std::int32_t sampleRate) {
    Uint16 frames = kDeviceBufferFrames;
    while (frames > 1 && frames > sampleRate / kBuffersPerSecond) frames /= 2;
    return frames;
}

class Output {
  public:
    ~Output() { Shutdown(); }

    void Play(std::int32_t sampleRate, std::int32_t channels,
              std::span<const std::int16_t> samples) {
        std::optional<std::string> unavailable;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            unavailable = PlayLocked(sampleRate, channels, samples);
        }
        // Outside the lock: the handler may run an event loop (a message box) that plays again.
        if (unavailable) ReportUnavailable(*unavailable);
    }

    void SetUnavailableHandler(std::function<void(const std::string&)> handler) {
        std::lock_guard<std::mutex> lock(reportMutex_);
        unavailableHandler_ = std::move(handler);
    }

    void Shutdown() {
        std::lock_guard<std::mutex> lock(mutex_);
        CloseDevice();
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_ = false;
        startFailed_ = false;
    }

  private:
    // Why no device could be opened, when none could; nothing when the sound was started (or
    // could not be taken for another reason).
    std::optional<std::string> PlayLocked(std::int32_t sampleRate, std::int32_t channels,
                                          std::span<const std::int16_t> samples) {
        if (sampleRate <= 0 || channels < 1 || channels > kMaxChannels) return std::nullopt;
        if (!Start()) return startError_;
        // A device opened in the sound's own format leaves resampling to the system's mixer.
        if (device_ != 0 && (sampleRate != openedRate_ || channels != openedChannels_)) {
            CloseDevice();
        }
        if (device_ == 0 && !OpenDevice(sampleRate, channels)) return SdlReason();

        const std::vector<std::uint8_t> converted = Convert(sampleRate, channels, samples);
        SDL_ClearQueuedAudio(device_);
        for (std::size_t done = 0; done < converted.size(); done += kConversionChunk) {
            const std::size_t chunk = std::min(kConversionChunk, converted.size() - done);
            if (SDL_QueueAudio(device_, converted.data() + done, static_cast<Uint32>(chunk)) != 0) {
                break;
            }
        }
        SDL_PauseAudioDevice(device_, 0);
        return std::nullopt;
    }

    static std::string SdlReason() {
        const char* reason = SDL_GetError();
        return reason && *reason ? std::string(reason) : std::string("no reason given");
    }

    // Once per run, however often the audio system is started again.
    void ReportUnavailable(const std::string& reason) {
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard<std::mutex> lock(reportMutex_);
            if (reported_) return;
            reported_ = true;
            handler = unavailableHandler_;
        }
        std::cerr << "No audio device could be opened: " << reason << '\n';
        if (handler) handler(reason);
    }

    // One attempt per run of the audio system: a machine without audio stays quiet rather
    // than probing its drivers on every sound.
    bool Start() {
        if (started_) return true;
        if (startFailed_) return false;
        started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        startFailed_ = !started_;
        if (startFailed_) startError_ = SdlReason();
        return started_;
    }

    bool OpenDevice(std::int32_t sampleRate, std::int32_t channels) {
        SDL_AudioSpec wanted{};
        wanted.freq = sampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(channels);
        wanted.samples = BufferFrames(sampleRate);
        wanted.callback = nullptr;  // fed through SDL_QueueAudio
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (device_ == 0) return false;
        openedRate_ = sampleRate;
        openedChannels_ = channels;
        return true;
    }

    void CloseDevice() {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    // The samples in the format the device took; empty when SDL cannot convert them.
    std::vector<std::uint8_t> Convert(std::int32_t sampleRate, std::int32_t channels,
                                      std::span<const std::int16_t> samples) const {
        std::vector<std::uint8_t> out;
        SDL_AudioStream* stream =
            SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), sampleRate,
                               obtained_.format, obtained_.channels, obtained_.freq);
        if (stream == nullptr) return out;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
        const std::size_t size = samples.size_bytes();
        bool ok = true;
        for (std::size_t done = 0; ok && done < size; done += kConversionChunk) {
            const std::size_t chunk = std::min(kConversionChunk, size - done);
            ok = SDL_AudioStreamPut(stream, bytes + done, static_cast<int>(chunk)) == 0;
            if (ok) ok = Drain(stream, out);
        }
        if (ok) ok = SDL_AudioStreamFlush(stream) == 0 && Drain(stream, out);
        SDL_FreeAudioStream(stream);
        if (!ok) out.clear();
        return out;
    }

    static bool Drain(SDL_AudioStream* stream, std::vector<std::uint8_t>& out) {
        const int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) return true;
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(available));
        const int got = SDL_AudioStreamGet(stream, out.data() + start, available);
        if (got < 0) return false;
        out.resize(start + static_cast<std::size_t>(got));
        return true;
    }

    std::mutex mutex_;
    bool started_ = false;
    bool startFailed_ = false;
    std::string startError_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec obtained_{};
    std::int32_t openedRate_ = 0;
    std::int32_t openedChannels_ = 0;

    std::mutex reportMutex_;
    bool reported_ = false;
    std::function<void(const std::string&)> unavailableHandler_;
};

// Destroyed at exit, which closes the device and ends SDL's audio.
Output& TheOutput() {
    static Output output;
    return output;
}

}  // namespace

void AudioOutput::Play(std::int32_t sampleRate, std::int32_t channels,
                       std::span<const std::int16_t> samples) {
    TheOutput().Play(sampleRate, channels, samples);
}

void AudioOutput::Shutdown() {
    TheOutput().Shutdown();
}

void AudioOutput::SetUnavailableHandler(std::function<void(const std::string& reason)> handler) {
    TheOutput().SetUnavailableHandler(std::move(handler));
}

}  // namespace rt
