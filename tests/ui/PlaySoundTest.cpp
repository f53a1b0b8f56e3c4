// Playing single sound files: the two menu items and the "Play WAVE file..." button.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "BoundedChild.h"
#include "GuardedPipe.h"
#include "Ima4Snd.h"
#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "runtime/ResourceFork.h"

namespace {

void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void PutBE(rt::Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 16-bit stereo WAVE file of `frames` frames at 44100 Hz.
std::string WaveFile(std::uint32_t frames) {
    std::string wave = "RIFF";
    PutLE(wave, 36 + frames * 4, 4);
    wave += "WAVEfmt ";
    PutLE(wave, 16, 4);
    PutLE(wave, 1, 2);
    PutLE(wave, 2, 2);
    PutLE(wave, 44100, 4);
    PutLE(wave, 44100 * 4, 4);
    PutLE(wave, 4, 2);
    PutLE(wave, 16, 2);
    wave += "data";
    PutLE(wave, frames * 4, 4);
    wave += std::string(frames * 4, '\x10');
    return wave;
}

// An 8-bit mono 'snd ' image at 22050 Hz with a standard header.
rt::Bytes SndImage(std::uint32_t length) {
    rt::Bytes image;
    for (std::uint32_t word : {1u, 1u, 5u}) PutBE(image, word, 2);
    PutBE(image, 0xA0, 4);
    PutBE(image, 1, 2);
    PutBE(image, 0x8051, 2);
    PutBE(image, 0, 2);
    PutBE(image, 20, 4);
    PutBE(image, 0, 4);
    PutBE(image, length, 4);
    PutBE(image, 22050u << 16, 4);
    PutBE(image, 0, 4);
    PutBE(image, length, 4);
    image.push_back(0);
    image.push_back(60);
    image.insert(image.end(), length, 0x80);
    return image;
}

class PlaySound : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ofstream(Path("wave.wav"), std::ios::binary) << WaveFile(1000);
        std::ofstream(Path("notes.txt")) << "no sound here\n";
        auto fork = rt::ResourceFork::Create(Path("CC2sound007"), "sfil", "movr");
        ASSERT_TRUE(fork);
        ASSERT_TRUE(fork->AddResource(SndImage(500), "snd ", 3007, "CC2sound007"));
        ASSERT_TRUE(fork->Close());
    }
    std::string Path(const char* name) const { return (dir_.Path() / name).string(); }
    TempDir dir_;
};

TEST_F(PlaySound, System7Way) {
    const ScriptedRun run("open " + Path("CC2sound007") + "\nmenu MenuPlaySys7sound\n" + "open " +
                          Path("wave.wav") + "\nmenu MenuPlaySys7sound\n" + "open " +
                          Path("notes.txt") + "\nmenu MenuPlaySys7sound\n" + "open " +
                          dir_.Path().string() + "\nmenu MenuPlaySys7sound\n" +
                          "cancel\nmenu MenuPlaySys7sound\n");
    ASSERT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Lines("play "), (std::vector<std::string>{
                                      "play 22050 Hz 1 ch 8 bit 500 frames",
                                      "play 44100 Hz 2 ch 16 bit 1000 frames",
                                  }));
    // The text file and the folder: one message each, nothing played.
    EXPECT_EQ(run.Lines("msgbox "), (std::vector<std::string>{
                                        "msgbox sorry, cannot play this file format.",
                                        "msgbox sorry, cannot play this file format.",
                                    }));
    EXPECT_EQ(run.Lines("dialog open \"Play System-7 sound-file\"").size(), 5u);
}

// A System 7 sound file whose sound is compressed (IMA 4:1, as Mac tools write it) is a format
// the program cannot play: the System 7 way says so as it says of any other, the WAVE way stays
// silent, and nothing plays.
TEST_F(PlaySound, ACompressedSys7SoundIsAFormatThatCannotBePlayed) {
    const ima4snd::Bytes ima4 =
        ima4snd::Ima4SndResource(ima4snd::Sine(640, 1, 200.0, 12000), 1, 22050);
    auto fork = rt::ResourceFork::Create(Path("CC2sound012"), "sfil", "movr");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->AddResource(rt::Bytes(ima4.begin(), ima4.end()), "snd ", 3012, "ima4"));
    ASSERT_TRUE(fork->Close());
    const ScriptedRun run("open " + Path("CC2sound012") + "\nmenu MenuPlaySys7sound\nopen " +
                          Path("CC2sound012") + "\nmenu MenuPlayWaveSound\n");
    ASSERT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{});
    EXPECT_EQ(run.Lines("msgbox "),
              std::vector<std::string>{"msgbox sorry, cannot play this file format."});
}

TEST_F(PlaySound, WaveWayByMenuAndButtonNeverShowsAMessage) {
    const ScriptedRun run("open " + Path("wave.wav") + "\nmenu MenuPlayWaveSound\n" + "tab 2\n" +
                          "open " + Path("CC2sound007") + "\nclick PushButtonPlayWave\n" + "open " +
                          Path("notes.txt") + "\nclick PushButtonPlayWave\n" + "open " +
                          dir_.Path().string() + "\nmenu MenuPlayWaveSound\n" +
                          "cancel\nclick PushButtonPlayWave\n");
    ASSERT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Lines("play "), (std::vector<std::string>{
                                      "play 44100 Hz 2 ch 16 bit 1000 frames",
                                      "play 22050 Hz 1 ch 8 bit 500 frames",
                                  }));
    EXPECT_TRUE(run.Lines("msgbox ").empty());
    EXPECT_EQ(run.Lines("dialog open \"Select a sound file to play it's sound\"").size(), 5u);
}

TEST_F(PlaySound, MenuItemsWorkWhileTheMainWindowIsClosed) {
    const ScriptedRun run("close ZerlMainWindow\nopen " + Path("wave.wav") +
                          "\nmenu MenuPlayWaveSound\nopen " + Path("CC2sound007") +
                          "\nmenu MenuPlaySys7sound\n");
    ASSERT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Lines("play ").size(), 2u);
}

// A pipe or a device chosen in any of the three ways is refused with a message: nothing plays
// and nothing waits, and a sound chosen afterwards plays as usual.
TEST_F(PlaySound, PipesAndDevicesAreRefusedWithAMessage) {
    const GuardedPipe pipe(dir_.Path() / "pipe.wav");
    ASSERT_TRUE(pipe.Made());
    // The button is on the "PC sound file" tab, chosen first.
    const std::vector<std::string> ways = {"menu MenuPlaySys7sound", "menu MenuPlayWaveSound",
                                           "click PushButtonPlayWave"};
    const std::vector<std::string> inputs = {pipe.Path().string(), "/dev/zero"};
    std::string script = "tab 2\n";
    std::vector<std::string> expected;
    for (const std::string& way : ways) {
        for (const std::string& input : inputs) {
            script += "open " + input + "\n" + way + "\n";
            expected.push_back("msgbox Cannot open '" + input +
                               "': it is not a plain file (a folder, a pipe or a device). "
                               "Choose a file.");
        }
    }
    script += "open " + Path("wave.wav") + "\nclick PushButtonPlayWave\n";
    const ScriptedRun run(script);
    EXPECT_FALSE(pipe.ReleasedAReader()) << "the program waited for the pipe's writer";
    ASSERT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Lines("msgbox "), expected);
    EXPECT_EQ(run.Lines("play "),
              std::vector<std::string>{"play 44100 Hz 2 ch 16 bit 1000 frames"});
}

// Without a usable audio device the sounds stay silent and the user is told so once, whatever
// the number of sounds asked for; a working device shows nothing.
TEST_F(PlaySound, NoAudioDeviceIsToldOnce) {
    const std::string script = "open " + Path("wave.wav") + "\nmenu MenuPlayWaveSound\n" +
                               "tab 2\nopen " + Path("wave.wav") + "\nclick PushButtonPlayWave\n" +
                               "open " + Path("CC2sound007") + "\nmenu MenuPlaySys7sound\n";
    const std::string told = "msgbox No sound can be played: no audio device could be opened (";
    struct Case {
        const char* driver;
        bool toldOnce;
    };
    for (const Case& c : {Case{"dummy", false}, Case{"no-such-audio-driver", true}}) {
        SCOPED_TRACE(c.driver);
        const ScriptedRun run(script, ScriptedRun::AudioDriver{c.driver});
        ASSERT_EQ(run.Status(), 0);
        EXPECT_EQ(run.Lines("play ").size(), 3u);
        const auto messages = run.Lines("msgbox ");
        if (!c.toldOnce) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind(told, 0), 0u) << messages[0];
        // The reason stands between the brackets.
        EXPECT_GT(messages[0].size(), told.size() + 2) << messages[0];
        EXPECT_TRUE(messages[0].ends_with(").")) << messages[0];
    }
}

// A sparse WAVE file (nothing on the disk) of 16-bit stereo frames at 44100 Hz.
void WriteLongWave(const std::string& path, std::uint32_t frames) {
    std::string header = WaveFile(0);
    for (const auto& [at, value] : {std::pair{4u, 36 + frames * 4}, {40u, frames * 4}}) {
        for (std::uint32_t i = 0; i < 4; ++i) header[at + i] = static_cast<char>(value >> (8 * i));
    }
    std::ofstream(path, std::ios::binary) << header;
    std::filesystem::resize_file(path, header.size() + std::uintmax_t{frames} * 4);
}

// Long sounds in runs whose address space is limited: a sound is held once, the device gets it
// a piece at a time, and the sound that played lets go of its memory before the next is
// decoded. Where the memory cannot suffice, a message says so, in both ways of playing.
TEST_F(PlaySound, LongSoundsAreHeldOnceOrRefusedWithAMessage) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    constexpr std::uint32_t k400MB = 100'000'000;
    constexpr std::uint32_t k511MB = (1u << 27) - 4096;
    WriteLongWave(Path("400.wav"), k400MB);
    WriteLongWave(Path("511.wav"), k511MB);
    const std::string both = "open {}\nmenu MenuPlayWaveSound\nopen {}\nmenu MenuPlaySys7sound\n";
    const std::string tooLong =
        "msgbox Cannot play '{}': its sound is too long to be held in memory (511 MB of samples).";
    const auto with = [](std::string text, const std::string& file) {
        for (auto at = text.find("{}"); at != std::string::npos; at = text.find("{}")) {
            text.replace(at, 2, file);
        }
        return text;
    };
    const struct {
        const char* label;
        std::uint64_t addressSpace;
        std::string file;
        std::vector<std::string> plays;
        std::vector<std::string> msgboxes;
    } cases[] = {
        {"400 MB in 800 MB",
         800'000'000,
         Path("400.wav"),
         std::vector<std::string>(2, "play 44100 Hz 2 ch 16 bit 100000000 frames"),
         {}},
        {"511 MB twice in 800 MB",
         800'000'000,
         Path("511.wav"),
         std::vector<std::string>(2, "play 44100 Hz 2 ch 16 bit 134213632 frames"),
         {}},
        {"511 MB in 500 MB",
         500'000'000,
         Path("511.wav"),
         {},
         std::vector<std::string>(2, with(tooLong, Path("511.wav")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScriptedRun run(with(both, c.file), {},
                              ScriptedRun::AddressSpaceLimit{c.addressSpace});
        ASSERT_EQ(run.Status(), 0);
        EXPECT_EQ(run.Lines("error "), std::vector<std::string>{});
        EXPECT_EQ(run.Lines("play "), c.plays);
        EXPECT_EQ(run.Lines("msgbox "), c.msgboxes);
    }
}

// The signals the process catches, from its status in /proc.
std::uint64_t CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
}

// The program this test started last (by fork, from this thread).
pid_t StartedProgram() {
    std::ifstream children("/proc/thread-self/children");
    pid_t pid = 0;
    for (pid_t next = 0; children >> next;) pid = next;
    return pid;
}

// After a sound has played the program still ends on SIGTERM (and would on SIGINT), also in the
// middle of writing a file, which then is not left under the chosen name.
TEST_F(PlaySound, SigtermEndsTheProgramAfterASoundHasPlayed) {
    const TempDir files;
    std::vector<soundset::MacSound> sounds(3);
    for (std::uint32_t i = 0; i < 3; ++i) sounds[i].samples = soundset::Samples(100000, i);
    soundset::WriteFile(files.Path() / "CC Sounds", soundset::MacSoundFile(sounds));
    const auto output = files.Path() / "Sounds.cc2";
    std::uint64_t caught = 0;
    bool signalled = false;
    const ScriptedRun run("open " + Path("wave.wav") + "\nmenu MenuPlayWaveSound\nopen " +
                              (files.Path() / "CC Sounds").string() + "\nsave " + output.string() +
                              "\nclick PushButtonMacToPC\nquit\n",
                          {}, {.creationFolder = files.Path(), .beforeCreation = [&] {
                                   const pid_t program = StartedProgram();
                                   if (program <= 0) return;
                                   caught = CaughtSignals(program);
                                   signalled = ::kill(program, SIGTERM) == 0;
                               }});
    ASSERT_TRUE(signalled);
    EXPECT_EQ(run.Lines("play ").size(), 1u);
    EXPECT_EQ(caught & (1u << (SIGTERM - 1)), 0u) << "SIGTERM is caught";
    EXPECT_EQ(caught & (1u << (SIGINT - 1)), 0u) << "SIGINT is caught";
    EXPECT_EQ(run.Status(), -1) << "the program did not end on SIGTERM";
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
