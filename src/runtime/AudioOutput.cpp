#include "runtime/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt {

namespace {

constexpr int kMaxChannels = 8;                 // what SDL2 converts
constexpr Uint16 kDeviceBufferFrames = 2048;    // about 50 ms at 44.1 kHz
constexpr std::int32_t kBuffersPerSecond = 20;  // a buffer lasts about 50 ms at most
// Frames handed to the conversion at once, as the device asks for them.
constexpr std::size_t kPieceFrames = 4096;

// The device's buffer for a rate: at most about 50 ms of sound. Closing the device waits for the
// buffer that is playing, and a damaged sound may claim a rate of a few hertz, at which 2048
// frames would last minutes.
Uint16 BufferFrames(std::int32_t sampleRate) {
    Uint16 frames = kDeviceBufferFrames;
    while (frames > 1 && frames > sampleRate / kBuffersPerSecond) frames /= 2;
    return frames;
}

using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

class Output {
  public:
    // At the end of the program the sound stops, but the device stays open: closing it waits
    // for SDL's audio thread, and a sound server may keep that thread for seconds. The system
    // closes the device with the process.
    ~Output() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
        Release(std::exchange(conversion_, nullptr), std::exchange(playing_, nullptr));
    }

    void Play(std::int32_t sampleRate, std::int32_t channels, Samples samples) {
        std::optional<std::string> unavailable;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            unavailable = PlayLocked(sampleRate, channels, std::move(samples));
        }
        // Outside the lock: the handler may run an event loop (a message box) that plays again.
        if (unavailable) ReportUnavailable(*unavailable);
    }

    void Stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (device_ == 0) return;
        SDL_LockAudioDevice(device_);
        SDL_AudioStream* conversion = std::exchange(conversion_, nullptr);
        Samples samples = std::exchange(playing_, nullptr);
        SDL_UnlockAudioDevice(device_);
        Release(conversion, std::move(samples));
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
                                          Samples samples) {
        if (!samples || sampleRate <= 0 || channels < 1 || channels > kMaxChannels) {
            return std::nullopt;
        }
        if (!Start()) return startError_;
        // A device opened in the sound's own format leaves resampling to the system's mixer.
        if (device_ != 0 && (sampleRate != openedRate_ || channels != openedChannels_)) {
            CloseDevice();
        }
        if (device_ == 0 && !OpenDevice(sampleRate, channels)) return SdlReason();

        SDL_AudioStream* conversion =
            SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), sampleRate,
                               obtained_.format, obtained_.channels, obtained_.freq);
        // The sound in the device's hands from here on; the one it replaces goes.
        SDL_LockAudioDevice(device_);
        SDL_AudioStream* replaced = std::exchange(conversion_, conversion);
        Samples replacedSamples =
            std::exchange(playing_, conversion ? std::move(samples) : nullptr);
        channels_ = static_cast<std::size_t>(channels);
        next_ = 0;
        flushed_ = false;
        SDL_UnlockAudioDevice(device_);
        Release(replaced, std::move(replacedSamples));
        SDL_PauseAudioDevice(device_, 0);
        return std::nullopt;
    }

    static void Release(SDL_AudioStream* conversion, Samples samples) {
        if (conversion != nullptr) SDL_FreeAudioStream(conversion);
        samples.reset();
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
        // SDL would catch SIGINT and SIGTERM to post a quit event that nobody reads here: the
        // program must end on them, as a desktop program does at logout or on Ctrl+C.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
        wanted.callback = &Output::Feed;
        wanted.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (device_ == 0) return false;
        openedRate_ = sampleRate;
        openedChannels_ = channels;
        return true;
    }

    void CloseDevice() {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        device_ = 0;
        Release(std::exchange(conversion_, nullptr), std::exchange(playing_, nullptr));
    }

    // SDL's audio thread, with the device locked: the next bytes for the device, converted from
    // the sound a piece at a time; silence once the sound has played.
    static void SDLCALL Feed(void* self, Uint8* out, int length) {
        static_cast<Output*>(self)->Fill(out, length);
    }

    void Fill(Uint8* out, int length) {
        int done = 0;
        while (done < length && conversion_ != nullptr) {
            const int got = SDL_AudioStreamGet(conversion_, out + done, length - done);
            if (got < 0) {
                EndSound();
                break;
            }
            done += got;
            if (done >= length) break;
            // The conversion holds too little: it gets the next piece, or at the end what it
            // still keeps back.
            const std::size_t total = playing_->size();
            if (next_ < total) {
                const std::size_t count = std::min(kPieceFrames * channels_, total - next_);
                if (SDL_AudioStreamPut(conversion_, playing_->data() + next_,
                                       static_cast<int>(count * sizeof(std::int16_t))) != 0) {
                    EndSound();
                    break;
                }
                next_ += count;
            } else if (!flushed_) {
                flushed_ = true;
                if (SDL_AudioStreamFlush(conversion_) != 0) EndSound();
            } else if (got == 0) {
                EndSound();  // played to its end
            }
        }
        std::memset(out + done, obtained_.silence, static_cast<std::size_t>(length - done));
    }

    // The sound has played: its samples go now, not when the next sound comes.
    void EndSound() {
        Release(std::exchange(conversion_, nullptr), std::exchange(playing_, nullptr));
    }

    std::mutex mutex_;
    bool started_ = false;
    bool startFailed_ = false;
    std::string startError_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec obtained_{};
    std::int32_t openedRate_ = 0;
    std::int32_t openedChannels_ = 0;

    // The sound playing, shared with SDL's audio thread under the device's lock.
    SDL_AudioStream* conversion_ = nullptr;
    Samples playing_;
    std::size_t channels_ = 1;
    std::size_t next_ = 0;  // the first sample not yet handed to the conversion
    bool flushed_ = false;

    std::mutex reportMutex_;
    bool reported_ = false;
    std::function<void(const std::string&)> unavailableHandler_;
};

// Destroyed at exit, which stops the sound.
Output& TheOutput() {
    static Output output;
    return output;
}

}  // namespace

void AudioOutput::Play(std::int32_t sampleRate, std::int32_t channels,
                       std::shared_ptr<const std::vector<std::int16_t>> samples) {
    TheOutput().Play(sampleRate, channels, std::move(samples));
}

void AudioOutput::Stop() {
    TheOutput().Stop();
}

void AudioOutput::Shutdown() {
    TheOutput().Shutdown();
}

void AudioOutput::SetUnavailableHandler(std::function<void(const std::string& reason)> handler) {
    TheOutput().SetUnavailableHandler(std::move(handler));
}

}  // namespace rt
