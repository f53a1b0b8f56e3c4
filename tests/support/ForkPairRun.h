#pragma once

// Scripted runs of the "Mac sound file" tab: a sound set whose entries tell themselves apart
// when played, System 7 sound files made by hand, and the forks the program writes read back by
// the independent reader and by ours.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ConversionRun.h"
#include "ForkLayoutReader.h"
#include "MacTabRun.h"
#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"
#include "runtime/ResourceFork.h"
#include "runtime/ResourceForkFixtures.h"

namespace forkpair {

using soundset::Bytes;
using soundset::MacSound;

// Entry i of a set: 8-bit mono at 22050 Hz with 10 + i frames, so a play line names its entry.
inline MacSound PairSound(std::size_t i) {
    MacSound sound;
    sound.samples = soundset::Samples(10 + i, static_cast<std::uint32_t>(i));
    return sound;
}

inline std::vector<MacSound> PairSet(std::size_t count) {
    std::vector<MacSound> sounds;
    for (std::size_t i = 0; i < count; ++i) sounds.push_back(PairSound(i));
    return sounds;
}

inline std::string PlayLine(std::size_t frames) {
    return "play 22050 Hz 1 ch 8 bit " + std::to_string(frames) + " frames";
}

struct SndResource {
    int id = 0;
    std::string name;
    Bytes data;
    bool operator==(const SndResource&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SndResource& r) {
    return out << "{" << r.id << ", " << r.name << ", " << r.data.size() << " bytes}";
}

// The 'snd ' resources of entries first to last of a set as the pair holds them.
inline std::vector<SndResource> PairResources(const std::vector<MacSound>& sounds,
                                              std::size_t first, std::size_t last) {
    std::vector<SndResource> resources;
    for (std::size_t i = first; i <= last && i < sounds.size(); ++i) {
        resources.push_back({static_cast<int>(3000 + i), "CC2Sound" + std::to_string(i),
                             soundset::MacImage(sounds[i])});
    }
    return resources;
}

// The 'snd ' resources of the fork beside file, in index order, read by the independent reader;
// our reader must find the same. The pair's files are of the type "special/any".
inline std::vector<SndResource> ReadSndResources(const std::filesystem::path& file) {
    const forklayout::Fork fork = forklayout::ReadSidecar(file);
    EXPECT_EQ(fork.error, "") << file;
    EXPECT_EQ(fork.macType + fork.macCreator, "????????") << file;
    std::vector<SndResource> found;
    for (const auto* r : fork.OfType("snd ")) {
        found.push_back({r->id, r->name.value_or(""), r->data});
    }
    if (const auto ours = rt::ResourceFork::Open(file).Fork()) {
        std::vector<SndResource> oursFound;
        for (std::int32_t i = 0; i < ours->ResourceCount("snd "); ++i) {
            const std::int32_t id = ours->ResourceID("snd ", i);
            const rt::Bytes data = ours->GetResource("snd ", id);
            oursFound.push_back(
                {id, ours->ResourceName("snd ", i), Bytes(data.begin(), data.end())});
        }
        ours->Close();
        EXPECT_EQ(oursFound, found) << file;
    } else {
        ADD_FAILURE() << "our reader finds no fork in " << file;
    }
    return found;
}

// A file that is itself a bare resource fork, as a System 7 sound file copied off a Mac may be.
inline void WriteForkFile(const std::filesystem::path& path,
                          const std::vector<rt::fixtures::FixtureResource>& resources) {
    rt::fixtures::WriteFile(path, rt::fixtures::HandMadeFork(resources));
}

// What one run left: its transcript and the state of the "Mac sound file" tab at its end.
struct PairRun : mactab::TabState {
    int exitStatus = -1;
    std::vector<std::string> transcript;  // without the progress values
    std::vector<std::string> msgboxes;    // texts only
    QJsonObject dump;

    // The transcript lines that start with the prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        return ScriptedRun::StartingWith(transcript, prefix);
    }
};

// A folder for a run's files: File() for inputs and outputs, the run's own files beside them.
class PairFolder {
  public:
    PairFolder() { std::filesystem::create_directory(dir_.Path() / "files"); }
    std::filesystem::path File(const std::string& name) const {
        return dir_.Path() / "files" / name;
    }
    std::string Path(const std::string& name) const { return File(name).string(); }

    // Runs the script on the "Mac sound file" tab, then dumps and quits; the run must end with
    // exit status 0. A file size limit above 0 makes the program's writes beyond it fail.
    PairRun Run(const std::string& script, std::int64_t fileSizeLimit = 0) const {
        const ScriptedRun run(
            "tab 1\n" + script + "\ndump after\nquit\n", dir_.Path(),
            ScriptedRun::FileSizeLimit{static_cast<std::uint64_t>(fileSizeLimit)});
        PairRun result;
        result.exitStatus = run.Status();
        // Every run of these tests ends well (a sanitizer's finding ends it otherwise).
        EXPECT_EQ(result.exitStatus, 0) << "script:\n" << script;
        for (const auto& line : run.Transcript()) {
            if (line.rfind("progress ProgressBar1 value", 0) == 0) continue;
            result.transcript.push_back(line);
            if (line.rfind("msgbox ", 0) == 0) result.msgboxes.push_back(line.substr(7));
        }
        result.dump = run.Dump("after");
        static_cast<mactab::TabState&>(result) = mactab::StateOf(result.dump);

        return result;
    }

    // The JSON of a script's "dump NAME" of the last run.
    QJsonObject Dumped(const std::string& name) const {
        return ScriptedRun::ReadDump(dir_.Path(), name);
    }

    // Translates the file into the pair F1 and F2 of this folder.
    std::string Translate(const std::string& input) const {
        return "open " + input + "\nsave " + Path("F1") + "\nsave " + Path("F2") +
               "\nclick PushButtonTranslate\n";
    }
    // Opens the pair F1 and F2 of this folder.
    std::string OpenPair() const {
        return "open " + Path("F1") + "\nopen " + Path("F2") + "\nclick PushButtonOpen\n";
    }

  private:
    TempDir dir_;
};

// A folder with the 323 entries of sounds translated into F1 and F2.
class TranslatedPair : public PairFolder {
  public:
    TranslatedPair() {
        soundset::WriteFile(File("CC Sounds"), soundset::MacSoundFile(sounds));
        const PairRun run = Run(Translate(Path("CC Sounds")));
        EXPECT_EQ(run.status, "processed: 323 'snd '-resources.");
    }

    const std::vector<MacSound> sounds = PairSet(323);
};

// Earlier files of the pair's names, each a data file and a sidecar whose fork holds one sound
// named "old".
inline void WriteEarlierPair(const PairFolder& folder) {
    for (const char* name : {"F1", "F2"}) {
        soundset::WriteFile(folder.File(name), {'e', 'a', 'r', 'l', 'y'});
        const rt::Bytes fork =
            rt::fixtures::HandMadeFork({{"snd ", 3000, "old", 0, rt::fixtures::Text("old sound")}});
        rt::fixtures::WriteFile(folder.File(std::string("._") + name),
                                rt::fixtures::AppleFile(0x00051607, {{2, fork}}));
    }
}

inline void ExpectEarlierFile(const PairFolder& folder, const char* name) {
    EXPECT_EQ(soundset::ReadFile(folder.File(name)), (Bytes{'e', 'a', 'r', 'l', 'y'})) << name;
    const auto fork = forklayout::ReadSidecar(folder.File(name));
    ASSERT_EQ(fork.resources.size(), 1u) << name;
    EXPECT_EQ(fork.resources[0].name, "old");
}

inline const std::string kOpenTranscript1 = "dialog open \"Open resource-fork file #1\" -> ";
inline const std::string kOpenTranscript2 = "dialog open \"Open resource-fork file #2\" -> ";

}  // namespace forkpair
