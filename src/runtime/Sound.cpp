#include "runtime/Sound.h"

#include <malloc.h>
#include <sndfile.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <string>

#include "runtime/AudioOutput.h"
#include "runtime/BinaryStream.h"
#include "runtime/PlainFile.h"
#include "runtime/SndResource.h"
#include "runtime/Text.h"

namespace rt {

namespace {

constexpr std::int32_t kMaxChannels = 8;
constexpr sf_count_t kReadFrames = 4096;
// The most samples a sound file is decoded into (512 MiB of PCM, some fifty minutes of CD
// stereo): a longer one, a file of gigabytes, would take the memory of the machine.
constexpr sf_count_t kMostSamples = sf_count_t{1} << 28;

std::mutex observerMutex;
std::function<void(const Sound&)> playObserver;

// The stored sample size of a libsndfile format; compressed formats count as 16 bits, the
// size they decode to.
std::int32_t BitsOfFormat(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return 8;
        case SF_FORMAT_PCM_24:
            return 24;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
            return 32;
        case SF_FORMAT_DOUBLE:
            return 64;
        default:
            return 16;
    }
}

// libsndfile reads the file through our stream, which keeps a read the system failed: the
// decoder would take it for the end of the file (or for a file of another kind).
sf_count_t StreamLength(void* stream) {
    return static_cast<BinaryStream*>(stream)->Length();
}

sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
    auto* stream = static_cast<BinaryStream*>(user);
    const std::int64_t base = whence == SEEK_CUR   ? stream->Position()
                              : whence == SEEK_END ? stream->Length()
                                                   : 0;
    stream->SetPosition(base + offset);
    return stream->Position();
}

sf_count_t StreamRead(void* into, sf_count_t count, void* user) {
    if (count <= 0) return 0;
    return static_cast<BinaryStream*>(user)->ReadInto(
        {static_cast<std::uint8_t*>(into), static_cast<std::size_t>(count)});
}

sf_count_t StreamTell(void* stream) {
    return static_cast<BinaryStream*>(stream)->Position();
}

}  // namespace

std::shared_ptr<Sound> Sound::FromSamples(std::int32_t sampleRate, std::int32_t channels,
                                          std::int32_t bitsPerSample,
                                          std::vector<std::int16_t> samples) {
    if (sampleRate <= 0 || channels < 1 || channels > kMaxChannels || bitsPerSample <= 0) {
        return nullptr;
    }
    if (samples.size() % static_cast<std::size_t>(channels) != 0) return nullptr;
    return std::shared_ptr<Sound>(
        new Sound(sampleRate, channels, bitsPerSample, std::move(samples)));
}

SndResult<std::shared_ptr<Sound>> Sound::FromSndResource(const Bytes& resource) {
    SndResult<SndPcm> pcm = DecodeSndResource(resource);
    if (!pcm) return pcm.Refusal();
    std::shared_ptr<Sound> sound =
        FromSamples(pcm->sampleRate, pcm->channels, pcm->bitsPerSample, std::move(pcm->samples));
    // The decoder gives only figures that make a sound; a value is never a null one.
    if (!sound) return SndRefusal{SndRefusal::Kind::kUnsupported, "its figures make no sound"};
    return sound;
}

std::shared_ptr<Sound> Sound::FromFile(const std::filesystem::path& file, std::string* whyNot) {
    // libsndfile's own open would wait for a pipe's writer: it reads a plain file opened here.
    std::string whyNotOpened;
    const std::unique_ptr<BinaryStream> stream = BinaryStream::OpenForReading(file, &whyNotOpened);
    if (!stream) {
        // A missing file, a folder or a pipe is simply no sound file.
        if (whyNot && OpenFailureProblem(errno) == InputProblem::kNotReadable) {
            *whyNot = whyNotOpened;
        }
        return nullptr;
    }
    const auto unread = [&]() -> std::shared_ptr<Sound> {
        if (whyNot) *whyNot = stream->ReadError();
        return nullptr;
    };
    SF_VIRTUAL_IO io{StreamLength, StreamSeek, StreamRead, nullptr, StreamTell};
    SF_INFO info{};
    SNDFILE* in = sf_open_virtual(&io, SFM_READ, &info, stream.get());
    if (in == nullptr) return stream->ReadFailed() ? unread() : nullptr;
    const auto fail = [&](bool memory, std::int64_t frames) -> std::shared_ptr<Sound> {
        sf_close(in);
        // What was decoded after a failed read is not the file's.
        if (stream->ReadFailed()) return unread();
        if (memory && whyNot) {
            const std::int64_t megabytes = (frames * info.channels * 2) >> 20;
            *whyNot = "Cannot play " + Quoted(file) + ": its sound is too long to be held in " +
                      "memory (" + std::to_string(megabytes) + " MB of samples).";
        }
        return nullptr;
    };
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate <= 0) {
        return fail(false, 0);
    }
    // Read until the decoder stops instead of trusting the header's frame count; that count
    // (which libsndfile keeps within the file) only turns a sound that is too long away early.
    const sf_count_t mostFrames = kMostSamples / info.channels;
    if (info.frames > mostFrames) return fail(true, info.frames);
    // Floating-point files are scaled to the full 16-bit range rather than clipped. Finding
    // that range reads the whole file, so only they ask for it.
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    if (encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE) {
        sf_command(in, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    }
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<std::int16_t> samples;
    bool tooLongToRead = false;
    // The samples may need more memory than the program can have: the sound is not played then.
    try {
        samples.reserve(
            static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0) + kReadFrames) *
            channels);
        for (;;) {
            const std::size_t start = samples.size();
            samples.resize(start + static_cast<std::size_t>(kReadFrames) * channels);
            const sf_count_t got = sf_readf_short(in, samples.data() + start, kReadFrames);
            samples.resize(start +
                           static_cast<std::size_t>(std::max<sf_count_t>(got, 0)) * channels);
            if (got < kReadFrames) break;
            if (static_cast<sf_count_t>(samples.size() / channels) > mostFrames) {
                tooLongToRead = true;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        return fail(true, std::max<sf_count_t>(info.frames, 0));
    }
    if (tooLongToRead) {
        return fail(true, static_cast<std::int64_t>(samples.size() / channels));
    }
    if (sf_error(in) != SF_ERR_NO_ERROR || stream->ReadFailed()) return fail(false, 0);
    sf_close(in);
    return FromSamples(info.samplerate, info.channels, BitsOfFormat(info.format),
                       std::move(samples));
}

void Sound::Play() const {
    std::function<void(const Sound&)> observer;
    {
        std::lock_guard<std::mutex> lock(observerMutex);
        observer = playObserver;
    }
    if (observer) observer(*this);
    AudioOutput::Play(sampleRate_, channels_, samples_);
}

void Sound::Stop() {
    AudioOutput::Stop();
    // The heap keeps the freed samples (below the trim threshold), and an allocation made before
    // the next sound is decoded may take a piece of them, so that a sound of the same length no
    // longer fits there: the free pages go back now, or two long sounds in a row would take
    // twice the memory of one.
    malloc_trim(0);
}

void Sound::SetPlayObserver(std::function<void(const Sound&)> observer) {
    std::lock_guard<std::mutex> lock(observerMutex);
    playObserver = std::move(observer);
}

}  // namespace rt
