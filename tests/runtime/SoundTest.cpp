#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BoundedChild.h"
#include "InjectedFailure.h"
#include "WholeForkFile.h"
#include "runtime/AudioOutput.h"
#include "runtime/ResourceForkFormat.h"
#include "runtime/Sound.h"

namespace rt {
namespace {

using namespace wholefile;

namespace fs = std::filesystem;

void PutLE(Bytes& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBE(Bytes& out, std::uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutText(Bytes& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}

// The plain 44-byte RIFF WAVE header, then the data.
Bytes Wave(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, const Bytes& data) {
    const auto blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    const auto size = static_cast<std::uint32_t>(data.size());
    Bytes out;
    PutText(out, "RIFF");
    PutLE(out, 36 + size, 4);
    PutText(out, "WAVEfmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, channels, 2);
    PutLE(out, rate, 4);
    PutLE(out, rate * blockAlign, 4);
    PutLE(out, blockAlign, 2);
    PutLE(out, bits, 2);
    PutText(out, "data");
    PutLE(out, size, 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// AIFF, 16-bit mono at 22050 Hz (its rate as an 80-bit extended number).
Bytes Aiff22050(const Bytes& bigEndianData) {
    const auto size = static_cast<std::uint32_t>(bigEndianData.size());
    Bytes out;
    PutText(out, "FORM");
    PutBE(out, 4 + 26 + 16 + size, 4);
    PutText(out, "AIFFCOMM");
    PutBE(out, 18, 4);
    PutBE(out, 1, 2);         // channels
    PutBE(out, size / 2, 4);  // frames
    PutBE(out, 16, 2);        // sample size
    PutBE(out, 0x400D, 2);    // exponent: 2^14
    PutBE(out, 0xAC440000, 4);
    PutBE(out, 0, 4);
    PutText(out, "SSND");
    PutBE(out, 8 + size, 4);
    PutBE(out, 0, 4);  // offset
    PutBE(out, 0, 4);  // block size
    out.insert(out.end(), bigEndianData.begin(), bigEndianData.end());
    return out;
}

// A format 1 'snd ' resource with a standard header: 8-bit unsigned mono; encode 0xFE makes it
// undecodable.
Bytes SndResource8(std::uint16_t rate, const Bytes& samples, std::uint8_t encode = 0x00) {
    Bytes out = {0x00, 0x01, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0xA0,
                 0x00, 0x01, 0x80, 0x51, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14};
    const auto length = static_cast<std::uint32_t>(samples.size());
    PutBE(out, 0, 4);
    PutBE(out, length, 4);
    PutBE(out, rate, 2);
    PutBE(out, 0, 2);
    PutBE(out, 0, 4);
    PutBE(out, length, 4);
    out.push_back(encode);
    out.push_back(60);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

struct Resource {
    const char* type;
    std::int16_t id;
    Bytes data;
};

Bytes Fork(const std::vector<Resource>& resources) {
    ResourceForkContent content;
    for (const Resource& r : resources) {
        ResourceType type{};
        std::memcpy(type.data(), r.type, type.size());
        auto group = std::find_if(content.groups.begin(), content.groups.end(),
                                  [&](const ResourceTypeGroup& g) { return g.type == type; });
        if (group == content.groups.end()) {
            content.groups.push_back({type, {}});
            group = content.groups.end() - 1;
        }
        ResourceEntry entry;
        entry.id = r.id;
        entry.data = r.data;
        group->resources.push_back(entry);
    }
    return SerializeResourceFork(content).value();
}

// The AppleDouble sidecar macOS writes where a file system has no forks: Finder info and fork.
Bytes AppleDouble(const Bytes& fork) {
    constexpr std::uint32_t kFinderInfoAt = 26 + 2 * 12;
    Bytes out;
    PutBE(out, 0x00051607, 4);
    PutBE(out, 0x00020000, 4);
    out.resize(out.size() + 16);
    PutBE(out, 2, 2);  // entries
    PutBE(out, 9, 4);  // Finder info
    PutBE(out, kFinderInfoAt, 4);
    PutBE(out, 32, 4);
    PutBE(out, 2, 4);  // resource fork
    PutBE(out, kFinderInfoAt + 32, 4);
    PutBE(out, static_cast<std::uint32_t>(fork.size()), 4);
    PutText(out, "sfilmovr");
    out.resize(out.size() + 24);
    out.insert(out.end(), fork.begin(), fork.end());
    return out;
}

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("sound-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override {
        Sound::SetPlayObserver(nullptr);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // A file and, when a fork is given, its AppleDouble sidecar.
    fs::path Write(const std::string& name, const Bytes& bytes, const Bytes& fork = {}) const {
        WriteBytes(folder_ / name, bytes);
        if (!fork.empty()) WriteBytes(folder_ / ("._" + name), AppleDouble(fork));
        return folder_ / name;
    }

    static void WriteBytes(const fs::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    fs::path folder_;
};

TEST_F(SoundTest, DecodesWaveAndAiffFiles) {
    struct Case {
        std::string name;
        Bytes file;
        std::int32_t rate;
        std::int32_t channels;
        std::int32_t bits;
        std::vector<std::int16_t> samples;
    };
    const std::vector<Case> cases = {
        {"8-bit mono WAVE",
         Wave(11025, 1, 8, {0x00, 0x80, 0xFF, 0x40}),
         11025,
         1,
         8,
         {-32768, 0, 32512, -16384}},
        {"16-bit stereo WAVE",
         Wave(44100, 2, 16, {0x02, 0x01, 0xFE, 0xFF, 0x00, 0x80, 0xFF, 0x7F}),
         44100,
         2,
         16,
         {258, -2, -32768, 32767}},
        {"16-bit mono AIFF", Aiff22050({0x12, 0x34, 0xED, 0xCC}), 22050, 1, 16, {0x1234, -0x1234}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Sound> sound = Sound::FromFile(Write("sound", c.file));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->SampleRate(), c.rate);
        EXPECT_EQ(sound->Channels(), c.channels);
        EXPECT_EQ(sound->BitsPerSample(), c.bits);
        EXPECT_EQ(sound->Frames(), static_cast<std::int64_t>(c.samples.size()) / c.channels);
        EXPECT_EQ(sound->Samples(), c.samples);
    }
}

TEST_F(SoundTest, FilesThatAreNoSoundGiveNothing) {
    Bytes text;
    PutText(text, "just some text, not a sound at all\n");
    EXPECT_EQ(Sound::FromFile(Write("notes.txt", text)), nullptr);
    EXPECT_EQ(Sound::FromFile(Write("empty", {})), nullptr);
    EXPECT_EQ(Sound::FromFile(folder_ / "missing.wav"), nullptr);
    EXPECT_EQ(Sound::FromFile(folder_), nullptr);
}

// A WAVE file of gigabytes would take the machine's memory once decoded: past 2^28 samples a
// file is no sound to play. The files are sparse, so the test writes next to nothing.
TEST_F(SoundTest, FilesTooLongToHoldAreNoSound) {
    struct Case {
        std::string name;
        std::uint16_t channels;
        std::uint16_t bits;
        std::uint32_t dataBytes;
    };
    const std::vector<Case> cases = {
        {"one frame past the limit, 16-bit mono", 1, 16, (1u << 29) + 2},
        {"one frame past the limit, 8-bit stereo", 2, 8, (1u << 28) + 2},
        {"4 GB, 16-bit stereo", 2, 16, 0xFFFFFFC0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes header = Wave(44100, c.channels, c.bits, {});
        for (const auto& [at, value] : {std::pair{4, 36 + c.dataBytes}, {40, c.dataBytes}}) {
            for (int i = 0; i < 4; ++i) {
                header[static_cast<std::size_t>(at + i)] =
                    static_cast<std::uint8_t>(value >> (8 * i));
            }
        }
        const fs::path file = Write("long.wav", header);
        fs::resize_file(file, header.size() + c.dataBytes);
        // In a child that may not grow for good: decoding it all would. It says why.
        const BoundedOutcome outcome = RunInBoundedChild([&] {
            std::string why;
            if (Sound::FromFile(file, &why) != nullptr) return 0;
            return why.starts_with("Cannot play '" + file.string() +
                                   "': its sound is too long to be held in memory (")
                       ? 1
                       : 2;
        });
        ASSERT_TRUE(outcome.finished) << outcome.why;
        EXPECT_EQ(outcome.result, 1) << "0: a sound, 2: no reason";
    }
}

// A System 7 sound file keeps its sound in the resource fork; other files play as themselves.
TEST_F(SoundTest, AnyFileTakesTheFirstSoundResourceOrElseTheFileItself) {
    const Bytes wave = Wave(8000, 1, 8, {0x10, 0x20});
    const Bytes strResource = {0x02, 'h', 'i'};
    const Bytes compressed = SndResource8(22050, {1}, 0xFE);
    struct Case {
        std::string name;
        fs::path file;
        std::int32_t expectedRate;  // 0: no sound
    };
    const std::vector<Case> cases = {
        {"System 7 sound file",
         Write("CC2sound007", {},
               Fork({{"WNDW", 1000, {0, 0x8B, 0, 0x2A, 2, 4, 3, 0x98}},
                     {"STR ", -16396, strResource},
                     {"snd ", 3007, SndResource8(22050, {1, 2, 3})}})),
         22050},
        {"first of two sounds in fork order",
         Write("two", {},
               Fork({{"snd ", 3005, SndResource8(11025, {1})},
                     {"snd ", 3001, SndResource8(22050, {1})}})),
         11025},
        {"WAVE file", Write("a.wav", wave), 8000},
        {"fork without a sound over a WAVE file",
         Write("b.wav", wave, Fork({{"STR ", 128, strResource}})), 8000},
        {"undecodable sound over a WAVE file",
         Write("c.wav", wave, Fork({{"snd ", 3000, compressed}})), 8000},
        {"undecodable sound, empty data fork", Write("d", {}, Fork({{"snd ", 3000, compressed}})),
         0},
        {"text file", Write("e.txt", {'t', 'e', 'x', 't'}), 0},
        {"missing file", folder_ / "missing", 0},
        {"folder", folder_, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Sound> sound = Sound::FromAnyFile(c.file);
        if (c.expectedRate == 0) {
            EXPECT_EQ(sound, nullptr);
        } else {
            ASSERT_NE(sound, nullptr);
            EXPECT_EQ(sound->SampleRate(), c.expectedRate);
        }
    }
}

// A read the system fails is no end of the file and no sign of another kind of file: no sound is
// made of what was read before it, and the reason names the file, whether the failure hits the
// open, a WAVE file's header or its samples, or the resource fork of a System 7 sound file.
TEST_F(SoundTest, AFileTheSystemFailsToReadIsNoSoundAndSaysWhy) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    Bytes samples(24000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
    const fs::path wave = Write("a.wav", Wave(44100, 2, 16, samples));
    const fs::path sys7 = Write("sys7", {}, Fork({{"snd ", 3007, SndResource8(22050, {1, 2, 3})}}));
    const fs::path sidecar = folder_ / "._sys7";
    const auto play = [](const std::function<std::shared_ptr<Sound>(std::string*)>& make) {
        std::string why;
        const std::shared_ptr<Sound> sound = make(&why);
        return (sound ? std::to_string(sound->Frames()) + " frames" : std::string("none")) + "|" +
               why;
    };
    const auto fromFile = [&](std::string* why) { return Sound::FromFile(wave, why); };
    const auto fromAnyFile = [&](const fs::path& file) {
        return [file](std::string* why) { return Sound::FromAnyFile(file, why); };
    };
    const std::string waveUnread = "none|Cannot read '" + wave.string() + "': Input/output error.";
    // Without a failure: the whole sound, and the reads it takes.
    const InjectedRun counted =
        RunWithInjectedFailure({wave, FailedCall::kRead, EIO, 0}, [&] { return play(fromFile); });
    ASSERT_EQ(counted.result, "6000 frames|");
    ASSERT_GE(counted.calls, 3);
    const InjectedRun countedAny = RunWithInjectedFailure({wave, FailedCall::kRead, EIO, 0},
                                                          [&] { return play(fromAnyFile(wave)); });
    ASSERT_EQ(countedAny.result, "6000 frames|");
    struct Case {
        const char* what;
        InjectedFailure failure;
        std::function<std::shared_ptr<Sound>(std::string*)> make;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the open",
         {wave, FailedCall::kOpen, EMFILE, 1},
         fromFile,
         "none|Cannot open '" + wave.string() + "': Too many open files."},
        {"the header", {wave, FailedCall::kRead, EIO, 1}, fromFile, waveUnread},
        {"samples in the middle",
         {wave, FailedCall::kRead, EIO, counted.calls / 2 + 1},
         fromFile,
         waveUnread},
        {"the last samples", {wave, FailedCall::kRead, EIO, counted.calls}, fromFile, waveUnread},
        {"a WAVE file looked at for a fork",
         {wave, FailedCall::kRead, EIO, 1},
         fromAnyFile(wave),
         waveUnread},
        {"a WAVE file's samples after the fork was looked for",
         {wave, FailedCall::kRead, EIO, countedAny.calls},
         fromAnyFile(wave),
         waveUnread},
        {"the sidecar's open",
         {sidecar, FailedCall::kOpen, EIO, 1},
         fromAnyFile(sys7),
         "none|Cannot open '" + sidecar.string() + "': Input/output error."},
        {"the fork's data",
         {sidecar, FailedCall::kRead, EIO, 2},
         fromAnyFile(sys7),
         "none|Cannot read '" + sidecar.string() + "': Input/output error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InjectedRun run = RunWithInjectedFailure(c.failure, [&] { return play(c.make); });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, c.expected);
    }
}

// The scripted runs log what plays; the observer must see the sound's figures before it starts.
TEST_F(SoundTest, ObserverSeesEveryPlay) {
    std::vector<std::string> seen;
    Sound::SetPlayObserver([&seen](const Sound& sound) {
        seen.push_back(std::to_string(sound.SampleRate()) + " " + std::to_string(sound.Channels()) +
                       " " + std::to_string(sound.BitsPerSample()) + " " +
                       std::to_string(sound.Frames()));
    });
    (*Sound::FromSndResource(SndResource8(22050, {1, 2, 3})))->Play();
    Sound::FromFile(Write("a.wav", Wave(44100, 2, 16, Bytes(16, 0))))->Play();
    Sound::SetPlayObserver(nullptr);
    (*Sound::FromSndResource(SndResource8(22050, {1})))->Play();
    EXPECT_EQ(seen, (std::vector<std::string>{"22050 1 8 3", "44100 2 16 4"}));
    AudioOutput::Shutdown();
}

// Restores an environment variable when the test ends.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Without an audio device each play still shows what it would have played, and the first one
// says why nothing can be heard; the later ones stay quiet.
TEST_F(SoundTest, PlayWithoutAnAudioDeviceSaysWhyOnceAndShowsWhatItWouldPlay) {
    AudioOutput::Shutdown();
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    std::vector<std::string> reasons;
    AudioOutput::SetUnavailableHandler(
        [&reasons](const std::string& reason) { reasons.push_back(reason); });
    std::vector<std::string> seen;
    Sound::SetPlayObserver([&seen](const Sound& sound) {
        seen.push_back(std::to_string(sound.SampleRate()) + " Hz " +
                       std::to_string(sound.Frames()) + " frames");
    });
    (*Sound::FromSndResource(SndResource8(22050, {1, 2})))->Play();
    Sound::FromFile(Write("a.wav", Wave(11025, 2, 16, Bytes(24, 0))))->Play();
    EXPECT_EQ(seen, (std::vector<std::string>{"22050 Hz 2 frames", "11025 Hz 6 frames"}));
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_FALSE(reasons[0].empty());
    AudioOutput::SetUnavailableHandler(nullptr);
    AudioOutput::Shutdown();
}

// A sound that claims a rate of a few hertz plays, and the next sound of another rate starts at
// once: the device is closed for it, which waits for the buffer that is playing.
TEST_F(SoundTest, ASoundOfAFewHertzDoesNotHoldUpTheNext) {
    AudioOutput::Shutdown();
    const BoundedOutcome outcome = RunInBoundedChild(
        [] {
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            const auto samples = std::make_shared<const std::vector<std::int16_t>>(64, 1000);
            for (const std::int32_t rate : {2, 44100}) {
                AudioOutput::Play(rate, 1, samples);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            AudioOutput::Shutdown();
            return 0;
        },
        std::chrono::seconds(20));
    EXPECT_TRUE(outcome.finished) << outcome.why;
    EXPECT_EQ(outcome.result, 0);
}

// SDL's disk driver writes what reaches the device into a file: native-endian 16-bit samples
// here, since the device is opened in the sound's own format.
class DiskAudio {
  public:
    explicit DiskAudio(const fs::path& file)
        : file_(file), driver_("SDL_AUDIODRIVER", "disk"), output_("SDL_DISKAUDIOFILE", file) {
        AudioOutput::Shutdown();
    }
    ~DiskAudio() { AudioOutput::Shutdown(); }

    std::vector<std::int16_t> Written() const {
        std::ifstream in(file_, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / 2);
        if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // Where the sequence begins in what was written, once it is there; -1 if it never comes.
    std::ptrdiff_t WaitFor(const std::vector<std::int16_t>& sequence) const {
        std::ptrdiff_t at = -1;
        Poll([&](const std::vector<std::int16_t>& written) {
            const auto found =
                std::search(written.begin(), written.end(), sequence.begin(), sequence.end());
            if (found != written.end()) at = found - written.begin();
            return at >= 0;
        });
        return at;
    }

    // What was written, once it holds at least count samples or the wait gives up.
    std::vector<std::int16_t> WaitForSize(std::size_t count) const {
        std::vector<std::int16_t> result;
        Poll([&](const std::vector<std::int16_t>& written) {
            result = written;
            return written.size() >= count;
        });
        return result;
    }

  private:
    // A generous wait: the device writes in real time, and a loaded machine may be slow.
    template <typename Done>
    void Poll(Done done) const {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done(Written()) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    fs::path file_;
    ScopedEnv driver_;
    ScopedEnv output_;
};

// Samples away from the silence value 0x80, so the sequence cannot be mistaken for silence.
Bytes Pattern(std::size_t count) {
    Bytes samples;
    for (std::size_t i = 0; i < count; ++i) samples.push_back(static_cast<std::uint8_t>(i % 100));
    return samples;
}

// 8-bit unsigned samples as the device gets them.
std::vector<std::int16_t> Converted(const Bytes& samples) {
    std::vector<std::int16_t> out;
    for (std::uint8_t s : samples) out.push_back(static_cast<std::int16_t>((s - 128) * 256));
    return out;
}

TEST_F(SoundTest, SamplesReachTheDevice) {
    // A short sound, and one the device gets in many pieces as it plays, each whole and in
    // order.
    for (const std::size_t count : {300, 40000}) {
        SCOPED_TRACE(count);
        const DiskAudio disk(folder_ / ("device" + std::to_string(count) + ".raw"));
        const Bytes samples = Pattern(count);
        // Played without keeping the Sound.
        (*Sound::FromSndResource(SndResource8(22050, samples)))->Play();
        EXPECT_GE(disk.WaitFor(Converted(samples)), 0);
    }
}

// SDL would catch SIGINT and SIGTERM once its audio runs, and so keep the program from ending
// on them.
TEST_F(SoundTest, PlayingLeavesSigtermAndSigintAlone) {
    const BoundedOutcome outcome = RunInBoundedChild([] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        (*Sound::FromSndResource(SndResource8(22050, {1, 2, 3})))->Play();
        int caught = 0;
        for (const int signal : {SIGTERM, SIGINT}) {
            struct sigaction action {};
            ::sigaction(signal, nullptr, &action);
            if (action.sa_handler != SIG_DFL) caught |= signal == SIGTERM ? 1 : 2;
        }
        AudioOutput::Shutdown();
        return caught;
    });
    ASSERT_TRUE(outcome.finished) << outcome.why;
    EXPECT_EQ(outcome.result, 0) << "1: SIGTERM is caught, 2: SIGINT, 3: both";
}

TEST_F(SoundTest, NewSoundReplacesThePlayingOne) {
    const DiskAudio disk(folder_ / "device.raw");
    // Five minutes of one value: queued behind it, the second sound would come far too late.
    constexpr std::uint8_t kLongValue = 0xF0;
    constexpr std::int16_t kLongSample = (kLongValue - 128) * 256;
    (*Sound::FromSndResource(SndResource8(22050, Bytes(22050 * 300, kLongValue))))->Play();
    const Bytes samples = Pattern(300);
    (*Sound::FromSndResource(SndResource8(22050, samples)))->Play();
    const std::vector<std::int16_t> expected = Converted(samples);

    const std::ptrdiff_t at = disk.WaitFor(expected);
    ASSERT_GE(at, 0);
    // Nothing of the first sound comes back after the second.
    const auto after = static_cast<std::size_t>(at) + expected.size();
    const std::vector<std::int16_t> written = disk.WaitForSize(after + 4096);
    ASSERT_GT(written.size(), after);
    EXPECT_EQ(std::count(written.begin() + static_cast<std::ptrdiff_t>(after), written.end(),
                         kLongSample),
              0);
}

}  // namespace
}  // namespace rt
