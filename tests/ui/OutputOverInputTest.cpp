// Every operation that writes refuses, before it writes anything, when one of the files it would
// write (a data file, or the AppleDouble sidecar `._NAME` a resource fork goes to) is a file it
// reads: the input, or the fork being read from its sidecar.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"
#include "WaveFiles.h"

namespace {

using soundset::Bytes;
namespace fs = std::filesystem;

// One operation given an input and outputs among which one would replace a file it reads.
struct OverInputCase {
    std::string name;
    // Writes the folder's files (the input among them).
    std::function<void(const fs::path& folder)> prepare;
    std::string script;                   // dialog answers and the click; {files} is the folder
    std::string replaced;                 // the file that would be written over, in the folder
    std::vector<std::string> countBoxes;  // message boxes before the refusal
};

Bytes ThreeMac() {
    std::vector<soundset::MacSound> sounds(3);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].samples = soundset::Samples(10 + i, static_cast<std::uint32_t>(i));
    }
    return soundset::MacSoundFile(sounds);
}

Bytes ThreePc() {
    std::vector<soundset::PcSound> sounds(3);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].samples = soundset::Samples(10 + i, static_cast<std::uint32_t>(i));
    }
    return soundset::PcSoundFile(sounds);
}

// Writes these bytes as the folder's file name.
std::function<void(const fs::path&)> Writes(const std::string& name, const Bytes& bytes) {
    return [name, bytes](const fs::path& folder) { soundset::WriteFile(folder / name, bytes); };
}

// A case whose script opens the file it would write over, an input of three entries, then gives
// the rest of its answers and clicks.
OverInputCase OverOpened(std::string name, const std::string& input, const Bytes& bytes,
                         const std::string& rest) {
    return {.name = std::move(name),
            .prepare = Writes(input, bytes),
            .script = "open {files}/" + input + "\n" + rest,
            .replaced = input,
            .countBoxes = {soundset::CountBox(3)}};
}

std::vector<OverInputCase> Cases() {
    const std::string translate = "save {files}/foo\nsave {files}/bar\nclick PushButtonTranslate";
    const std::string waves = "folder {files}\nclick PushButtonExtractAsWave";
    const std::string macSnd = "folder {files}\nclick PushButtonExtractAsMACsnd";
    std::vector<OverInputCase> cases = {
        // Fork #1 of foo goes to foo and ._foo: the input ._foo would be lost.
        OverOpened("Translate: a fork's sidecar is the input", "._foo", ThreeMac(), translate),
        OverOpened("Translate: fork #2's sidecar is the input", "._bar", ThreeMac(), translate),
        OverOpened("Convert MAC to PC: the output is the input", "in", ThreeMac(),
                   "save {files}/in\nclick PushButtonMacToPC"),
        OverOpened("Convert PC to MAC: the output is the input", "in", ThreePc(),
                   "save {files}/in\nclick PushButtonPCtoMAC"),
        // The export writes Wave000.wav to Wave002.wav: the input is the last of them.
        OverOpened("Extract as WAVEs: the input is one of the files", "Wave002.wav", ThreePc(),
                   waves),
        OverOpened("Extract as MAC-snd: the input is one of the files", "CC2sound001", ThreePc(),
                   macSnd),
        OverOpened("Extract as MAC-snd: the input is one of the files' sidecars", "._CC2sound002",
                   ThreePc(), macSnd),
    };
    // A new 'Sounds.cc2' over one of the WAVE files it is made of.
    cases.push_back({.name = "Repack from WAVEs: the output is one of the WAVE files",
                     .prepare =
                         [](const fs::path& folder) {
                             soundset::PcSound a;
                             a.samples = soundset::Samples(20, 1);
                             soundset::PcSound b;
                             b.samples = soundset::Samples(30, 2);
                             soundset::WriteFile(folder / "a.wav", soundset::WaveOf(a));
                             soundset::WriteFile(folder / "b.wav", soundset::WaveOf(b));
                         },
                     .script = "folder {files}\nsave {files}/b.wav\nclick PushButtonRepackFromWave",
                     .replaced = "b.wav",
                     .countBoxes = {"2 *.wav files found, but 323 files expected to build a valid "
                                    "'Sounds.cc2'."}});
    return cases;
}

TEST(OutputOverInput, RefusedBeforeAnythingIsWritten) {
    for (const OverInputCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const fs::path files = dir.Path() / "files";
        fs::create_directory(files);
        c.prepare(files);
        const auto before = soundset::FolderFiles(files);
        const std::string script =
            soundset::Expand(c.script, {{"files", files.string()}}) + "\ndump after\nquit\n";
        const ScriptedRun run(script, dir.Path());
        ASSERT_EQ(run.Status(), 0);

        const std::string refusal = "The output must not replace the input: '" +
                                    (files / c.replaced).string() +
                                    "' is the file being converted. Choose another name; "
                                    "nothing was written.";
        std::vector<std::string> boxes;
        for (const auto& text : c.countBoxes) boxes.push_back("msgbox " + text);
        boxes.push_back("msgbox " + refusal);
        EXPECT_EQ(run.Lines("msgbox "), boxes);
        const std::vector<std::string> protocol = ScriptedRun::Protocol(run.Dump("after"));
        ASSERT_FALSE(protocol.empty());
        EXPECT_EQ(protocol.back(), refusal);
        EXPECT_EQ(run.Lines("progress "), std::vector<std::string>{});
        EXPECT_EQ(soundset::FolderFiles(files), before) << "a file was written";
    }
}

}  // namespace
