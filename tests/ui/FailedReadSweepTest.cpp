// A read or an open the system fails, as a bad sector, a dropped share or a system out of
// descriptors does, swept over every operation that reads a file: each read and each open the
// operation makes of its input is failed once, one run each. No run may change a file of its
// folder but into what the run without a failure makes of it (an export may keep the files of
// the entries it wrote before the failure; an earlier output otherwise stays byte for byte, and
// nothing else appears), claim what it did not do, or end without naming the file and the
// system's reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace soundset;

using Snapshot = std::map<std::string, Bytes>;

// Every file below folder, hidden ones too, by its path from there.
Snapshot SnapshotOf(const fs::path& folder) {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
        }
    }
    return files;
}

std::string Expanded(std::string text, const fs::path& folder) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        text.replace(at, 5, folder.string());
    }
    return text;
}

// A set of a few small entries of 8 and 16 bits, the first a little longer than the stream's
// buffer so that its samples take more than one read where they are read piece by piece.
std::vector<PcSound> PcSet() {
    std::vector<PcSound> sounds(4);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].samples = Samples(i == 0 ? 70000 : 300 + 10 * i, static_cast<std::uint32_t>(i));
    }
    sounds[2].blockAlign = 2;
    sounds[2].bits = 16;
    return sounds;
}

// Entries of both files of the pair: 163 of 500 bytes each, more than the stream's buffer holds.
std::vector<MacSound> BothFilesSet() {
    std::vector<MacSound> sounds(163);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].samples = Samples(500, static_cast<std::uint32_t>(i));
    }
    return sounds;
}

std::vector<MacSound> MacSet() {
    std::vector<MacSound> sounds;
    for (const PcSound& sound : PcSet()) sounds.push_back(MacOf(sound));
    return sounds;
}

// Runs the program once on a script in folder, to make the files a case reads (the fork pair,
// System 7 sound files, WAVE files) as the program itself writes them.
void Prepare(const fs::path& folder, const std::string& script) {
    const ScriptedRun run(Expanded(script, folder) + "\nquit\n");
    ASSERT_EQ(run.Status(), 0);
}

void WritePcFile(const fs::path& folder) {
    WriteFile(folder / "Sounds.cc2", PcSoundFile(PcSet()));
}

void WriteMacFile(const fs::path& folder) {
    WriteFile(folder / "CC Sounds", MacSoundFile(MacSet()));
}

const char* const kTranslate =
    "open {dir}/CC Sounds\nsave {dir}/F1\nsave {dir}/F2\nclick PushButtonTranslate";

void WritePair(const fs::path& folder) {
    WriteFile(folder / "CC Sounds", MacSoundFile(BothFilesSet()));
    Prepare(folder, kTranslate);
    fs::remove(folder / "CC Sounds");
}

// System 7 sound files of the set's entries, 000 to 003, each with its sidecar.
void WriteSys7Files(const fs::path& folder) {
    WritePcFile(folder);
    fs::create_directory(folder / "sys7");
    Prepare(folder, "open {dir}/Sounds.cc2\nfolder {dir}/sys7\nclick PushButtonExtractAsMACsnd");
    fs::remove(folder / "Sounds.cc2");
}

void WriteWaveFiles(const fs::path& folder) {
    WritePcFile(folder);
    fs::create_directory(folder / "waves");
    Prepare(folder, "open {dir}/Sounds.cc2\nfolder {dir}/waves\nclick PushButtonExtractAsWave");
    fs::remove(folder / "Sounds.cc2");
}

const Bytes kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

struct SweepCase {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;  // inputs and earlier outputs
    std::string script;                                   // "{dir}" is the folder
    std::vector<std::string> inputs;                      // the files whose calls fail
    // A text that only a run that did its work shows (transcript, protocol or status texts);
    // the run without a failure must show it, no failed run may.
    std::string success;
};

void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<SweepCase> Cases() {
    return {
        {"ConvertMacToPc",
         [](const fs::path& f) {
             WriteMacFile(f);
             WriteFile(f / "new Sounds.cc2", kEarlier);
         },
         "open {dir}/CC Sounds\nsave {dir}/new Sounds.cc2\nclick PushButtonMacToPC",
         {"CC Sounds"},
         "PC-file was written to"},
        {"ConvertPcToMac",
         [](const fs::path& f) {
             WritePcFile(f);
             WriteFile(f / "CC sounds", kEarlier);
         },
         "open {dir}/Sounds.cc2\nsave {dir}/CC sounds\nclick PushButtonPCtoMAC",
         {"Sounds.cc2"},
         "MAC-file was written to"},
        {"ExtractAsWaves",
         [](const fs::path& f) {
             WritePcFile(f);
             fs::create_directory(f / "out");
             for (const char* name : {"Wave000.wav", "Wave001.wav", "Wave003.wav"}) {
                 WriteFile(f / "out" / name, kEarlier);
             }
         },
         "open {dir}/Sounds.cc2\nfolder {dir}/out\nclick PushButtonExtractAsWave",
         {"Sounds.cc2"},
         "4 WAVE files written."},
        {"ExtractAsMacSnd",
         [](const fs::path& f) {
             WritePcFile(f);
             fs::create_directory(f / "out");
             for (const char* name : {"CC2sound000", "._CC2sound000", "CC2sound003"}) {
                 WriteFile(f / "out" / name, kEarlier);
             }
         },
         "open {dir}/Sounds.cc2\nfolder {dir}/out\nclick PushButtonExtractAsMACsnd",
         {"Sounds.cc2"},
         "4 'snd '-resources written."},
        {"RepackFromWaves",
         [](const fs::path& f) {
             WriteWaveFiles(f);
             WriteFile(f / "new Sounds.cc2", kEarlier);
         },
         "folder {dir}/waves\nsave {dir}/new Sounds.cc2\nclick PushButtonRepackFromWave",
         {"waves/Wave000.wav", "waves/Wave002.wav"},
         "4 WAVE files repacked."},
        {"Translate",
         [](const fs::path& f) {
             WriteMacFile(f);
             for (const char* name : {"F1", "._F1", "F2", "._F2"}) WriteFile(f / name, kEarlier);
         },
         kTranslate,
         {"CC Sounds"},
         "processed: 4 'snd '-resources."},
        {"TranslateIntoBothFiles",
         [](const fs::path& f) {
             WriteFile(f / "CC Sounds", MacSoundFile(BothFilesSet()));
             for (const char* name : {"F1", "._F1", "F2", "._F2"}) WriteFile(f / name, kEarlier);
         },
         kTranslate,
         {"CC Sounds"},
         "processed: 163 'snd '-resources."},
        // An entry of the file that was read whole plays: each file is failed with an entry of its
        // own.
        {"OpenPairAndPlayFromFile1",
         WritePair,
         "open {dir}/F1\nopen {dir}/F2\nclick PushButtonOpen\n"
         "type EditFieldMacEntryNumber 1\nclick PushButtonPlay",
         {"._F1"},
         " frames"},
        {"OpenPairAndPlayFromFile2",
         WritePair,
         "open {dir}/F1\nopen {dir}/F2\nclick PushButtonOpen\n"
         "type EditFieldMacEntryNumber 162\nclick PushButtonPlay",
         {"._F2"},
         " frames"},
        {"ImportIntoThePair",
         [](const fs::path& f) {
             WritePair(f);
             WriteSys7Files(f);
         },
         "open {dir}/F1\nopen {dir}/F2\nclick PushButtonOpen\nclick PushButtonImport\n"
         "type ImportWindow.EditFieldImport 2\nopen {dir}/sys7/CC2sound001\n"
         "click ImportWindow.PushButton1\nclose ImportWindow\nclose ZerlMainWindow",
         {"sys7/._CC2sound001"},
         ""},
        {"OpenCC1AndCreate",
         [](const fs::path& f) {
             WritePair(f);
             WriteFile(f / "CC Sounds CC2-like", kEarlier);
         },
         "tab 1\nopen {dir}/F1\nclick PushButtonCC1Open\nsave {dir}/CC Sounds CC2-like\n"
         "click PushButtonCC1Create",
         {"._F1"},
         ""},
        {"PlaySys7SoundFile",
         WriteSys7Files,
         "open {dir}/sys7/CC2sound002\nmenu MenuPlaySys7sound",
         {"sys7/._CC2sound002"},
         " frames"},
        {"PlayWaveFileFromTheMenu",
         WriteWaveFiles,
         "open {dir}/waves/Wave000.wav\nmenu MenuPlayWaveSound",
         {"waves/Wave000.wav"},
         " frames"},
        {"PlayWaveFileFromTheButton",
         WriteWaveFiles,
         "open {dir}/waves/Wave001.wav\nclick PushButtonPlayWave",
         {"waves/Wave001.wav"},
         " frames"},
        {"ImportSoundIndexFile",
         [](const fs::path& f) {
             std::string names;
             for (int i = 0; i < 400; ++i) names += "name of sound " + std::to_string(i) + "\r\n";
             WriteFile(f / "index.txt", Bytes(names.begin(), names.end()));
         },
         "tab 2\nopen {dir}/index.txt\nmenu MenuImportIndex",
         {"index.txt"},
         ""},
    };
}

// What a run showed: its transcript, and the protocol and status texts of its last dump.
std::vector<std::string> Shown(const ScriptedRun& run) {
    std::vector<std::string> shown = run.Transcript();
    const QJsonObject dump = run.Dump("after");
    for (const std::string& row : ScriptedRun::Protocol(dump)) shown.push_back(row);
    for (const char* name : {"StaticTextPCWasWritten", "StaticTextPCreport", "StaticText4",
                             "EditFieldMacEntryNumber"}) {
        shown.push_back(ScriptedRun::Control(dump, name)["text"].toString().toStdString());
    }
    return shown;
}

// The files that a failed run left neither as they were before nor as the run without a failure
// made them, and those it took away.
std::vector<std::string> WronglyChanged(const Snapshot& now, const Snapshot& before,
                                        const Snapshot& done) {
    std::vector<std::string> wrong;
    for (const auto& [name, bytes] : now) {
        const auto earlier = before.find(name);
        const auto made = done.find(name);
        if ((earlier == before.end() || earlier->second != bytes) &&
            (made == done.end() || made->second != bytes)) {
            wrong.push_back(name);
        }
    }
    for (const auto& [name, bytes] : before) {
        if (!now.contains(name)) wrong.push_back(name + " (gone)");
    }
    return wrong;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "  " + line + "\n";
    return text;
}

class FailedReadSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(FailedReadSweep, EveryFailedReadAndOpenIsToldAndChangesNothing) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const SweepCase& c = GetParam();
    TempDir fixture;
    c.prepare(fixture.Path());
    if (testing::Test::HasFatalFailure()) return;
    const Snapshot before = SnapshotOf(fixture.Path());
    const std::string script = c.script + "\ndump after\nquit\n";

    // One run in a copy of the fixture: the program's own files (script, transcript, dump) lie
    // beside the copy, not in it.
    const auto run = [&](const InjectedFailure& failure, auto&& check) {
        TempDir dir;
        const fs::path files = dir.Path() / "files";
        fs::copy(fixture.Path(), files, fs::copy_options::recursive);
        InjectedFailure inFolder = failure;
        inFolder.file = files / failure.file;
        const ScriptedRun done(Expanded(script, files), dir.Path(), inFolder);
        check(done, files);
        return done.InjectedCalls();
    };

    int runs = 0;
    for (const std::string& input : c.inputs) {
        for (const FailedCall call : {FailedCall::kRead, FailedCall::kOpen}) {
            SCOPED_TRACE(input + ", " + CallName(call));
            Snapshot made;
            const int calls =
                run({input, call, EIO, 0}, [&](const ScriptedRun& done, const fs::path& files) {
                    ASSERT_EQ(done.Status(), 0);
                    made = SnapshotOf(files);
                    if (!c.success.empty()) {
                        EXPECT_TRUE(AnyHolds(Shown(done), c.success));
                    }
                });
            ASSERT_GT(calls, 0) << "the operation never makes this call on its input";
            const std::vector<int> errors = call == FailedCall::kRead
                                                ? std::vector<int>{EIO}
                                                : std::vector<int>{EIO, EMFILE, ENFILE};
            for (const int error : errors) {
                for (int nth = 1; nth <= calls; ++nth) {
                    SCOPED_TRACE(std::string(std::strerror(error)) + " at call " +
                                 std::to_string(nth) + " of " + std::to_string(calls));
                    ++runs;
                    run({input, call, error, nth},
                        [&](const ScriptedRun& done, const fs::path& files) {
                            EXPECT_TRUE(done.FailureInjected());
                            EXPECT_EQ(done.Status(), 0);
                            EXPECT_EQ(WronglyChanged(SnapshotOf(files), before, made),
                                      std::vector<std::string>{});
                            const std::vector<std::string> shown = Shown(done);
                            if (!c.success.empty()) {
                                EXPECT_FALSE(AnyHolds(shown, c.success)) << Joined(shown);
                            }
                            // Told in a message box, naming the file (or the file whose fork it
                            // holds) and the system's reason.
                            const std::vector<std::string> boxes = done.Lines("msgbox ");
                            const std::string reason = std::strerror(error);
                            std::string name = fs::path(input).filename().string();
                            if (name.rfind("._", 0) == 0) name = name.substr(2);
                            bool told = false;
                            for (const auto& box : boxes) {
                                told = told || (box.find(reason) != std::string::npos &&
                                                box.find(name) != std::string::npos);
                            }
                            EXPECT_TRUE(told)
                                << "no message names " << name << " and " << reason << "\n"
                                << Joined(shown);
                        });
                }
            }
        }
    }
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(Operations, FailedReadSweep, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SweepCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
