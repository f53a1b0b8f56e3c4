#include "OperationSweep.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include "TempDir.h"
#include "runtime/ResourceForkFixtures.h"

namespace sweep {
namespace {

namespace fs = std::filesystem;
using namespace soundset;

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

// The frame counts of the two sounds of "both": the one in the file itself, and the one in its
// sidecar, which is the file's fork.
constexpr std::size_t kOwnForkFrames = 211;
constexpr std::size_t kSidecarFrames = 377;

// A MacBinary file "both" that carries a fork of its own, with one sound, beside an AppleDouble
// sidecar "._both" whose fork holds another sound: the sidecar is the file's fork.
void WriteForkBesideSidecar(const fs::path& folder) {
    namespace fixtures = rt::fixtures;
    const auto forkOf = [](std::size_t frames, std::uint32_t seed) {
        MacSound sound;
        sound.samples = Samples(frames, seed);
        const Bytes image = MacImage(sound);
        return fixtures::HandMadeFork(
            {{"snd ", 3000, "sound", 0, rt::Bytes(image.begin(), image.end())}});
    };
    rt::Bytes finderInfo(32, 0);
    std::copy_n("sfilmovr", 8, finderInfo.begin());
    fixtures::WriteFile(folder / "both", fixtures::MacBinaryFile(2, {}, forkOf(kOwnForkFrames, 1)));
    fixtures::WriteFile(
        folder / "._both",
        fixtures::AppleFile(0x00051607, {{9, finderInfo}, {2, forkOf(kSidecarFrames, 2)}}));
}

// The end of the play line of a sound of that many frames.
std::string Frames(std::size_t frames) {
    return "bit " + std::to_string(frames) + " frames";
}

const Bytes kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

// Opens the pair F1 and F2, imports the first sound of file as entry 2 and plays entry 2.
std::string ImportAndPlay(const std::string& file) {
    return "open {dir}/F1\nopen {dir}/F2\nclick PushButtonOpen\nclick PushButtonImport\n"
           "type ImportWindow.EditFieldImport 2\nopen {dir}/" +
           file +
           "\nclick ImportWindow.PushButton1\nclose ImportWindow\n"
           "type EditFieldMacEntryNumber 2\nclick PushButtonPlay\nclose ZerlMainWindow";
}

}  // namespace

std::vector<SweepCase> Cases() {
    return {
        {.name = "ConvertMacToPc",
         .prepare =
             [](const fs::path& f) {
                 WriteMacFile(f);
                 WriteFile(f / "new Sounds.cc2", kEarlier);
             },
         .script = "open {dir}/CC Sounds\nsave {dir}/new Sounds.cc2\nclick PushButtonMacToPC",
         .inputs = {"CC Sounds"},
         .success = "PC-file was written to",
         .examined = {"CC Sounds", ".", "new Sounds.cc2"}},
        {.name = "ConvertPcToMac",
         .prepare =
             [](const fs::path& f) {
                 WritePcFile(f);
                 WriteFile(f / "CC sounds", kEarlier);
             },
         .script = "open {dir}/Sounds.cc2\nsave {dir}/CC sounds\nclick PushButtonPCtoMAC",
         .inputs = {"Sounds.cc2"},
         .success = "MAC-file was written to",
         .examined = {"Sounds.cc2", ".", "CC sounds"}},
        {.name = "ExtractAsWaves",
         .prepare =
             [](const fs::path& f) {
                 WritePcFile(f);
                 fs::create_directory(f / "out");
                 for (const char* name : {"Wave000.wav", "Wave001.wav", "Wave003.wav"}) {
                     WriteFile(f / "out" / name, kEarlier);
                 }
             },
         .script = "open {dir}/Sounds.cc2\nfolder {dir}/out\nclick PushButtonExtractAsWave",
         .inputs = {"Sounds.cc2"},
         .success = "4 WAVE files written.",
         .leaves = Leaves::kEntriesWrittenFirst,
         .examined = {"Sounds.cc2", "out", "out/Wave001.wav", "out/Wave002.wav"}},
        {.name = "ExtractAsMacSnd",
         .prepare =
             [](const fs::path& f) {
                 WritePcFile(f);
                 fs::create_directory(f / "out");
                 for (const char* name : {"CC2sound000", "._CC2sound000", "CC2sound003"}) {
                     WriteFile(f / "out" / name, kEarlier);
                 }
             },
         .script = "open {dir}/Sounds.cc2\nfolder {dir}/out\nclick PushButtonExtractAsMACsnd",
         .inputs = {"Sounds.cc2"},
         .success = "4 'snd '-resources written.",
         .leaves = Leaves::kEntriesWrittenFirst,
         .examined = {"Sounds.cc2", "out", "out/CC2sound000", "out/._CC2sound000"}},
        {.name = "RepackFromWaves",
         .prepare =
             [](const fs::path& f) {
                 WriteWaveFiles(f);
                 WriteFile(f / "new Sounds.cc2", kEarlier);
             },
         .script = "folder {dir}/waves\nsave {dir}/new Sounds.cc2\nclick PushButtonRepackFromWave",
         .inputs = {"waves/Wave000.wav", "waves/Wave002.wav"},
         .success = "4 WAVE files repacked.",
         .examined = {"waves", "waves/Wave000.wav", "waves/Wave002.wav", ".", "new Sounds.cc2"}},
        {.name = "Translate",
         .prepare =
             [](const fs::path& f) {
                 WriteMacFile(f);
                 for (const char* name : {"F1", "._F1", "F2", "._F2"}) {
                     WriteFile(f / name, kEarlier);
                 }
             },
         .script = kTranslate,
         .inputs = {"CC Sounds"},
         .success = "processed: 4 'snd '-resources.",
         .leaves = Leaves::kNothingOrTheFirstOfThePair,
         .examined = {"CC Sounds", ".", "F1", "._F1", "F2", "._F2"}},
        {.name = "TranslateIntoBothFiles",
         .prepare =
             [](const fs::path& f) {
                 WriteFile(f / "CC Sounds", MacSoundFile(BothFilesSet()));
                 for (const char* name : {"F1", "._F1", "F2", "._F2"}) {
                     WriteFile(f / name, kEarlier);
                 }
             },
         .script = kTranslate,
         .inputs = {"CC Sounds"},
         .success = "processed: 163 'snd '-resources.",
         .leaves = Leaves::kNothingOrTheFirstOfThePair,
         .examined = {"CC Sounds", "F2", "._F2"}},
        // An entry of the file that was read whole plays: each file is failed with an entry of its
        // own.
        {.name = "OpenPairAndPlayFromFile1",
         .prepare = WritePair,
         .script = "open {dir}/F1\nopen {dir}/F2\nclick PushButtonOpen\n"
                   "type EditFieldMacEntryNumber 1\nclick PushButtonPlay",
         .inputs = {"._F1"},
         .success = " frames",
         .examined = {"._F1", "F1"}},
        {.name = "OpenPairAndPlayFromFile2",
         .prepare = WritePair,
         .script = "open {dir}/F1\nopen {dir}/F2\nclick PushButtonOpen\n"
                   "type EditFieldMacEntryNumber 162\nclick PushButtonPlay",
         .inputs = {"._F2"},
         .success = " frames",
         .examined = {"._F2", "F2"}},
        // The imported sound plays in place of the entry's own (500 frames).
        {.name = "ImportIntoThePair",
         .prepare =
             [](const fs::path& f) {
                 WritePair(f);
                 WriteSys7Files(f);
             },
         .script = ImportAndPlay("sys7/CC2sound001"),
         .inputs = {"sys7/._CC2sound001"},
         .success = Frames(310),
         .leaves = Leaves::kNothingOrAllOfTheImport,
         .examined = {"sys7/._CC2sound001", "sys7/CC2sound001", "F1", "._F1", "F2"}},
        // The rebuild of the fork that "Open CC1..." read takes as many sounds as Close Combat 1
        // has; without that fork there is none.
        {.name = "OpenCC1AndCreate",
         .prepare =
             [](const fs::path& f) {
                 WritePair(f);
                 WriteFile(f / "CC Sounds CC2-like", kEarlier);
             },
         .script = "tab 1\nopen {dir}/F1\nclick PushButtonCC1Open\nsave {dir}/CC Sounds CC2-like\n"
                   "click PushButtonCC1Create",
         .inputs = {"._F1"},
         .success = "processed: 161 'snd '-resources.",
         .examined = {"._F1", "F1", ".", "CC Sounds CC2-like"}},
        {.name = "PlaySys7SoundFile",
         .prepare = WriteSys7Files,
         .script = "open {dir}/sys7/CC2sound002\nmenu MenuPlaySys7sound",
         .inputs = {"sys7/._CC2sound002"},
         .success = " frames",
         .examined = {"sys7/._CC2sound002", "sys7/CC2sound002"}},
        // The sidecar's sound is the file's; the file's own fork must never stand in for it.
        {.name = "PlaySys7FileBesideASidecar",
         .prepare = WriteForkBesideSidecar,
         .script = "open {dir}/both\nmenu MenuPlaySys7sound",
         .success = " frames",
         .foreignWork = Frames(kOwnForkFrames),
         .examined = {"._both", "both"}},
        {.name = "ImportFileBesideASidecar",
         .prepare =
             [](const fs::path& f) {
                 WritePair(f);
                 WriteForkBesideSidecar(f);
             },
         .script = ImportAndPlay("both"),
         .success = Frames(kSidecarFrames),
         .leaves = Leaves::kNothingOrAllOfTheImport,
         .foreignWork = Frames(kOwnForkFrames),
         .examined = {"._both", "both"}},
        {.name = "PlayWaveFileFromTheMenu",
         .prepare = WriteWaveFiles,
         .script = "open {dir}/waves/Wave000.wav\nmenu MenuPlayWaveSound",
         .inputs = {"waves/Wave000.wav"},
         .success = " frames",
         .examined = {"waves/Wave000.wav"}},
        {.name = "PlayWaveFileFromTheButton",
         .prepare = WriteWaveFiles,
         .script = "open {dir}/waves/Wave001.wav\nclick PushButtonPlayWave",
         .inputs = {"waves/Wave001.wav"},
         .success = " frames",
         .examined = {"waves/Wave001.wav"}},
        // The names go into the PC tab's list, which a listing of Sounds.cc2 filled (the export
        // that lists it is cancelled at its folder dialog).
        {.name = "ImportSoundIndexFile",
         .prepare =
             [](const fs::path& f) {
                 WritePcFile(f);
                 std::string names;
                 for (int i = 0; i < 400; ++i) {
                     names += "name of sound " + std::to_string(i) + "\r\n";
                 }
                 WriteFile(f / "index.txt", Bytes(names.begin(), names.end()));
             },
         .script = "tab 2\nopen {dir}/Sounds.cc2\ncancel\nclick PushButtonExtractAsWave\n"
                   "open {dir}/index.txt\nmenu MenuImportIndex",
         .inputs = {"index.txt"},
         .success = "name of sound 3",
         .examined = {"index.txt"}},
    };
}

Snapshot SnapshotOf(const fs::path& folder) {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
        }
    }
    return files;
}

Fixture::Fixture(const SweepCase& c) {
    c.prepare(dir.Path());
    before = SnapshotOf(dir.Path());
}

std::vector<std::string> Differences(const Snapshot& now, const Snapshot& expected) {
    std::vector<std::string> differ;
    for (const auto& [name, bytes] : now) {
        const auto there = expected.find(name);
        if (there == expected.end()) {
            differ.push_back(name + " (new)");
        } else if (there->second != bytes) {
            differ.push_back(name);
        }
    }
    for (const auto& [name, bytes] : expected) {
        if (!now.contains(name)) differ.push_back(name + " (gone)");
    }
    return differ;
}

std::vector<std::string> WronglyChanged(const SweepCase& c, const Snapshot& now,
                                        const Snapshot& before, const Snapshot& done) {
    if (c.leaves == Leaves::kNothingOrAllOfTheImport && now == done) return {};
    if (c.leaves != Leaves::kEntriesWrittenFirst) return Differences(now, before);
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

std::vector<std::string> Shown(const ScriptedRun& run) {
    std::vector<std::string> shown = run.Transcript();
    const QJsonObject dump = run.Dump("after");
    for (const std::string& row : ScriptedRun::Protocol(dump)) shown.push_back(row);
    for (const char* name : {"StaticTextPCWasWritten", "StaticTextPCreport", "StaticText4",
                             "EditFieldMacEntryNumber"}) {
        shown.push_back(ScriptedRun::Control(dump, name)["text"].toString().toStdString());
    }
    for (const char* list : {"ListBoxPC", "ListBoxMac"}) {
        for (const auto& row : ScriptedRun::Rows(ScriptedRun::Control(dump, list))) {
            if (row.size() > 1) shown.push_back(row[1]);
        }
    }
    return shown;
}

std::vector<std::string> Holding(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> holding;
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) holding.push_back(line);
    }
    return holding;
}

std::vector<std::string> SuccessLines(const SweepCase& c, const ScriptedRun& run,
                                      const fs::path& files) {
    std::vector<std::string> lines = Holding(Shown(run), c.success);
    for (std::string& line : lines) {
        const std::string folder = files.string();
        for (std::size_t at; (at = line.find(folder)) != std::string::npos;) {
            line.replace(at, folder.size(), "{dir}");
        }
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += "  " + line + "\n";
    return text;
}

void RunInCopy(const SweepCase& c, const fs::path& fixture, const InjectedFailure& failure,
               const std::function<void(const ScriptedRun& run, const fs::path& files)>& check) {
    TempDir dir;
    const fs::path files = dir.Path() / "files";
    fs::copy(fixture, files, fs::copy_options::recursive);
    InjectedFailure inFolder = failure;
    inFolder.file = files / failure.file;
    const ScriptedRun done(Expanded(c.script + "\ndump after\nquit\n", files), dir.Path(),
                           inFolder);
    check(done, files);
}

}  // namespace sweep
