// Reads the system fails (EIO, EMFILE) in the operations that read a resource fork, a sound file
// or a sound index file: every open and every read of each input failed once, one run each.
// Each run must stop with one message that names the file and the system's reason, play
// nothing, and leave every file as it was, with nothing new beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

#include "ForkPairRun.h"
#include "InjectedFailure.h"
#include "runtime/Text.h"

namespace {

using namespace forkpair;
using mactab::TabState;

// A 16-bit stereo WAVE file of `frames` frames at 44100 Hz, its samples in several reads.
Bytes WaveFile(std::uint32_t frames) {
    Bytes wave = {'R', 'I', 'F', 'F'};
    soundset::Le32(wave, 36 + frames * 4);
    for (const char c : std::string("WAVEfmt ")) wave.push_back(static_cast<std::uint8_t>(c));
    soundset::Le32(wave, 16);
    soundset::Le16(wave, 1);
    soundset::Le16(wave, 2);
    soundset::Le32(wave, 44100);
    soundset::Le32(wave, 44100 * 4);
    soundset::Le16(wave, 4);
    soundset::Le16(wave, 16);
    for (const char c : std::string("data")) wave.push_back(static_cast<std::uint8_t>(c));
    soundset::Le32(wave, frames * 4);
    const Bytes samples = soundset::Samples(frames * 4, 3);
    wave.insert(wave.end(), samples.begin(), samples.end());
    return wave;
}

// The fork of 'snd ' resources of these entries, each resource 3000 + entry.
rt::Bytes PairFork(std::size_t first, std::size_t last) {
    std::vector<rt::fixtures::FixtureResource> resources;
    for (std::size_t i = first; i <= last; ++i) {
        resources.push_back(mactab::SndResource(static_cast<int>(3000 + i),
                                                "CC2Sound" + std::to_string(i),
                                                soundset::MacImage(PairSound(i))));
    }
    return rt::fixtures::HandMadeFork(resources);
}

// The inputs of every operation, small: a pair F1/F2 and an earlier pair G1/G2 (sidecar forks),
// a CC1 sound fork (sidecar), System 7 sound files with the fork in the file and in a sidecar,
// a WAVE file and a sound index file.
class InputFolder {
  public:
    InputFolder() {
        std::filesystem::create_directory(Files());
        for (const char* pair : {"F", "G"}) {
            mactab::WriteSidecarFork(File(std::string(pair) + "1"), PairFork(0, 5));
            mactab::WriteSidecarFork(File(std::string(pair) + "2"), PairFork(161, 165));
        }
        mactab::WriteSidecarFork(File("cc1"), PairFork(128, 131));
        WriteForkFile(File("sys7"),
                      {mactab::SndResource(3005, "new", soundset::MacImage(PairSound(50)))});
        mactab::WriteSidecarFork(File("side7"), PairFork(7, 7));
        soundset::WriteFile(File("wave.wav"), WaveFile(6000));
        std::ofstream(File("names.txt")) << "first\nsecond\nthird\n";
    }

    std::filesystem::path Files() const { return dir_.Path() / "files"; }
    std::filesystem::path File(const std::string& name) const { return Files() / name; }
    std::string Path(const std::string& name) const { return File(name).string(); }

    // Every file of the folder with its bytes.
    std::map<std::string, Bytes> Contents() const {
        std::map<std::string, Bytes> contents;
        for (const auto& entry : std::filesystem::directory_iterator(Files())) {
            contents[entry.path().filename().string()] = soundset::ReadFile(entry.path());
        }
        return contents;
    }

    // Puts the files back as they were (a run without a failure may have written the pair).
    void Restore(const std::map<std::string, Bytes>& contents) const {
        for (const auto& entry : std::filesystem::directory_iterator(Files())) {
            if (!contents.contains(entry.path().filename().string())) {
                std::filesystem::remove(entry.path());
            }
        }
        for (const auto& [name, bytes] : contents) soundset::WriteFile(File(name), bytes);
    }

    // Runs the script with the failure; the run's own files lie beside the inputs' folder.
    ScriptedRun Run(const std::string& script, const InjectedFailure& failure) const {
        return ScriptedRun(script, dir_.Path(), failure);
    }

    std::string OpenPair(const char* pair) const {
        return "open " + Path(std::string(pair) + "1") + "\nopen " + Path(std::string(pair) + "2") +
               "\nclick PushButtonOpen\n";
    }
    std::string Import(const std::string& file) const {
        return "click PushButtonImport\ntype ImportWindow.EditFieldImport 5\nopen " + Path(file) +
               "\nclick ImportWindow.PushButton1\n";
    }

  private:
    TempDir dir_;
};

// One operation: what comes before it, the operation itself, the files whose calls fail, and
// what must be as it was after a failure besides the files.
struct Operation {
    std::string name;
    std::string setup;
    std::string operation;
    std::vector<std::string> inputs;
    std::function<void(const TabState& before, const TabState& after)> check = nullptr;
};

std::vector<Operation> Operations(const InputFolder& folder) {
    const auto labelAndCountKept = [](const TabState& before, const TabState& after) {
        EXPECT_EQ(after.paths, before.paths);
        EXPECT_EQ(after.entryField, before.entryField);
    };
    // The file chosen in the open dialog, then the command that shows the dialog.
    const auto chosen = [&](const char* file, const char* command) {
        return "open " + folder.Path(file) + "\n" + command + "\n";
    };
    const std::string playSys7 = "menu MenuPlaySys7sound";
    return {
        {"Open...",
         folder.OpenPair("G"),
         folder.OpenPair("F"),
         {"._F1", "._F2", "F1", "F2"},
         labelAndCountKept},
        {"Open CC1...",
         "",
         chosen("cc1", "click PushButtonCC1Open"),
         {"._cc1", "cc1"},
         [&](const TabState& before, const TabState& after) {
             labelAndCountKept(before, after);
             EXPECT_EQ(after.rows, before.rows);
             EXPECT_EQ(after.EntryCount(), before.EntryCount());
         }},
        {"Import, the fork in the file", folder.OpenPair("F"), folder.Import("sys7"), {"sys7"}},
        {"Import, the fork in a sidecar",
         folder.OpenPair("F"),
         folder.Import("side7"),
         {"._side7", "side7"}},
        {"Play Sys7, a System 7 sound file",
         "",
         chosen("side7", playSys7.c_str()),
         {"._side7", "side7"}},
        {"Play Sys7, the fork in the file", "", chosen("sys7", playSys7.c_str()), {"sys7"}},
        {"Play Sys7, a WAVE file", "", chosen("wave.wav", playSys7.c_str()), {"wave.wav"}},
        {"Play WAV sound file...", "", chosen("wave.wav", "menu MenuPlayWaveSound"), {"wave.wav"}},
        {"Play WAVE file...",
         "tab 2\n",
         chosen("wave.wav", "click PushButtonPlayWave"),
         {"wave.wav"}},
        {"Import sound index file...",
         "",
         chosen("names.txt", "menu MenuImportIndex"),
         {"names.txt"},
         [](const TabState& before, const TabState& after) {
             EXPECT_EQ(after.soundNames, before.soundNames);
         }},
    };
}

TEST(ForkReadFailure, EveryFailedOpenAndReadOfAnInputStopsTheOperationNamingIt) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const InputFolder folder;
    const auto contents = folder.Contents();
    for (const Operation& op : Operations(folder)) {
        int reads = 0;
        const std::string script =
            "tab 1\n" + op.setup + "dump before\n" + op.operation + "dump after\nquit\n";
        for (const std::string& input : op.inputs) {
            for (const auto& [call, error] :
                 {std::pair{FailedCall::kOpen, EMFILE}, std::pair{FailedCall::kRead, EIO}}) {
                const std::filesystem::path file = folder.File(input);
                SCOPED_TRACE(op.name + ": " + CallName(call) + " of " + input);
                // Nothing fails: the operation runs without a word, and its calls are counted.
                const ScriptedRun counted = folder.Run(script, {file, call, error, 0});
                ASSERT_EQ(counted.Status(), 0);
                EXPECT_EQ(counted.Lines("msgbox "), std::vector<std::string>{});
                folder.Restore(contents);
                if (call == FailedCall::kRead) reads += counted.InjectedCalls();
                for (int nth = 1; nth <= counted.InjectedCalls(); ++nth) {
                    SCOPED_TRACE("call " + std::to_string(nth) + " of " +
                                 std::to_string(counted.InjectedCalls()));
                    const ScriptedRun run = folder.Run(script, {file, call, error, nth});
                    ASSERT_EQ(run.Status(), 0);
                    EXPECT_TRUE(run.FailureInjected());
                    const auto boxes = run.Lines("msgbox ");
                    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
                    const std::string& box = boxes[0];
                    const std::string named = rt::Quoted(folder.Path(input));
                    EXPECT_TRUE(box.starts_with("msgbox Cannot open " + named) ||
                                box.starts_with("msgbox Cannot read " + named))
                        << box;
                    EXPECT_NE(box.find(std::string(": ") + std::strerror(error) + "."),
                              std::string::npos)
                        << box;
                    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{});
                    EXPECT_EQ(folder.Contents(), contents);
                    if (op.check) {
                        op.check(mactab::StateOf(run.Dump("before")),
                                 mactab::StateOf(run.Dump("after")));
                    }
                }
            }
        }
        // The operation reads its input: the runs above failed its reads.
        EXPECT_GT(reads, 0) << op.name;
    }
}

// "Open..." whose file #1's fork cannot be read tells so at once, in a message box and the
// protocol, and keeps the pair opened before whole: its files, forks, label and count. The
// players and the import then work on that pair alone, never on a mix of it and the new one
// (entries of file #2 played or replaced in the new file #2 while the label shows the old pair).
TEST(ForkReadFailure, OpenTellsAForkThatCannotBeReadAndKeepsTheEarlierPair) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const InputFolder folder;
    const auto contents = folder.Contents();
    const std::string importInto162 =
        "click PushButtonImport\ntype ImportWindow.EditFieldImport "
        "162\nopen " +
        folder.Path("sys7") + "\nclick ImportWindow.PushButton1\n";
    const ScriptedRun run =
        folder.Run("tab 1\n" + folder.OpenPair("G") + "dump before\n" + folder.OpenPair("F") +
                       "dump after\ntype EditFieldMacEntryNumber 5\nclick PushButtonPlay\n"
                       "type EditFieldMacEntryNumber 162\nclick PushButtonPlay\n" +
                       folder.Import("sys7") + importInto162 + "quit\n",
                   {folder.File("._F1"), FailedCall::kRead, EIO, 2});
    ASSERT_EQ(run.Status(), 0);
    const std::string failure = "Cannot read '" + folder.Path("._F1") + "': Input/output error.";
    EXPECT_EQ(run.Lines("msgbox "), std::vector<std::string>{"msgbox " + failure});
    EXPECT_EQ(run.Lines("play "), (std::vector<std::string>{PlayLine(10 + 5), PlayLine(10 + 162)}));
    const TabState before = mactab::StateOf(run.Dump("before"));
    const TabState after = mactab::StateOf(run.Dump("after"));
    EXPECT_EQ(after.paths, before.paths);
    EXPECT_EQ(after.entryField, before.entryField);
    EXPECT_EQ(after.app, before.app);
    EXPECT_EQ(mactab::Text(after.app["gFile2"]), folder.Path("G2"));
    ASSERT_FALSE(after.protocol.empty());
    EXPECT_EQ(after.protocol.back(), failure);
    // Both imports went into the pair the label shows; the pair that failed is as it was.
    auto changed = folder.Contents();
    for (const char* name : {"._G1", "._G2"}) {
        EXPECT_NE(changed[name], contents.at(name)) << name;
        changed[name] = contents.at(name);
    }
    EXPECT_EQ(changed, contents);
}

}  // namespace
