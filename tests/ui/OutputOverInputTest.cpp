// Every operation that writes refuses, before it writes anything, when one of the files it would
// write (a data file, or the AppleDouble sidecar `._NAME` a resource fork goes to) is a file it
// reads: the input, or the fork being read from its sidecar (a link's target's, for a fork
// opened through a link). A new file takes the name chosen: a link of that name is replaced,
// and a new fork's sidecar goes beside it, so the link's target stays as it was.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "SoundSetFiles.h"
#include "TempDir.h"
#include "WaveFiles.h"
#include "runtime/ResourceForkFixtures.h"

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

// Writes these bytes as the folder's file name, making its folder.
std::function<void(const fs::path&)> Writes(const std::string& name, const Bytes& bytes) {
    return [name, bytes](const fs::path& folder) {
        fs::create_directories((folder / name).parent_path());
        soundset::WriteFile(folder / name, bytes);
    };
}

// Every file below the folder by its relative path: a link as its target, a file as its bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            tree[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            const Bytes bytes = soundset::ReadFile(entry.path());
            tree[name] = std::string(bytes.begin(), bytes.end());
        } else {
            tree[name] = "folder";
        }
    }
    return tree;
}

// The fork of one 'snd ' resource of this text beside file, as macOS stores it: an empty data
// file and its AppleDouble sidecar.
void WriteForkBeside(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    const rt::Bytes fork =
        rt::fixtures::HandMadeFork({{"snd ", 3000, "a", 0, rt::fixtures::Text(text)}});
    rt::fixtures::WriteFile(file, {});
    rt::fixtures::WriteFile(file.parent_path() / ("._" + file.filename().string()),
                            rt::fixtures::AppleFile(0x00051607, {{2, fork}}));
}

// A link at name (relative to the folder) to target (relative to the link's folder).
void Link(const fs::path& folder, const std::string& name, const std::string& target) {
    fs::create_directories((folder / name).parent_path());
    fs::create_symlink(target, folder / name);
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
    // The pair opened through a link d/one to e/one: its fork is read from e/._one, which the
    // output must not replace; nor the file a sidecar link leads to.
    const std::string build =
        "tab 1\nopen {files}/d/one\nopen {files}/e/two\nclick "
        "PushButtonOpen\nsave {files}/";
    const auto linkedPair = [](bool sidecarLinked) {
        return [sidecarLinked](const fs::path& folder) {
            WriteForkBeside(folder / "e" / "one", "first");
            WriteForkBeside(folder / "e" / "two", "second");
            Link(folder, "d/one", "../e/one");
            if (sidecarLinked) {
                WriteForkBeside(folder / "s" / "store", "stored");
                fs::remove(folder / "e" / "._one");
                Link(folder, "e/._one", "../s/._store");
            }
        };
    };
    cases.push_back({.name = "Create new 'CC Sounds': the output is the sidecar of a link's target",
                     .prepare = linkedPair(false),
                     .script = build + "e/._one\nclick PushButtonBuild",
                     .replaced = "e/._one",
                     .countBoxes = {}});
    cases.push_back(
        {.name = "Create new 'CC Sounds': the output is the file a sidecar link leads to",
         .prepare = linkedPair(true),
         .script = build + "s/._store\nclick PushButtonBuild",
         .replaced = "s/._store",
         .countBoxes = {}});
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
        const auto before = Tree(files);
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
        EXPECT_EQ(Tree(files), before) << "a file was written";
    }
}

// An operation whose chosen output names are links to files elsewhere, none of them a file it
// reads: it writes under the chosen names, and the files outside the chosen folder stay.
struct LinkedOutputCase {
    std::string name;
    std::function<void(const fs::path& folder)> prepare;
    std::string script;
    std::vector<std::string> msgboxes;
    std::string link;     // the link the operation replaces by a file of its own
    bool fork = false;    // ... and a sidecar beside it
    std::string outside;  // the folder whose files must stay as they were
};

std::vector<LinkedOutputCase> LinkedOutputCases() {
    const std::string macSnd = "folder {files}/out\nclick PushButtonExtractAsMACsnd";
    // e/._real is the input, e/real its empty data file.
    const auto inputBesideTarget = [](const Bytes& input, const std::string& link) {
        return [input, link](const fs::path& folder) {
            Writes("e/._real", input)(folder);
            Writes("e/real", {})(folder);
            Link(folder, link, "../e/real");
        };
    };
    // elsewhere/precious is a file no operation reads.
    const auto precious = [](const std::string& link) {
        return [link](const fs::path& folder) {
            Writes("in", ThreePc())(folder);
            Writes("elsewhere/precious", {'k', 'e', 'e', 'p'})(folder);
            Link(folder, link, "../elsewhere/precious");
        };
    };
    return {
        {.name = "Translate: fork #1 a link to the file whose sidecar is the input",
         .prepare = inputBesideTarget(ThreeMac(), "d/out"),
         .script = "open {files}/e/._real\nsave {files}/d/out\nsave {files}/d/two\nclick "
                   "PushButtonTranslate",
         .msgboxes = {soundset::CountBox(3)},
         .link = "d/out",
         .fork = true,
         .outside = "e"},
        {.name = "Extract as MAC-snd: a file's name a link to the file whose sidecar is the input",
         .prepare = inputBesideTarget(ThreePc(), "out/CC2sound002"),
         .script = "open {files}/e/._real\n" + macSnd,
         .msgboxes = {soundset::CountBox(3)},
         .link = "out/CC2sound002",
         .fork = true,
         .outside = "e"},
        {.name = "Extract as MAC-snd: a file's name a link to a file elsewhere",
         .prepare = precious("out/CC2sound002"),
         .script = "open {files}/in\n" + macSnd,
         .msgboxes = {soundset::CountBox(3)},
         .link = "out/CC2sound002",
         .fork = true,
         .outside = "elsewhere"},
        {.name = "Extract as WAVEs: a file's name a link to a file elsewhere",
         .prepare = precious("out/Wave002.wav"),
         .script = "open {files}/in\nfolder {files}/out\nclick PushButtonExtractAsWave",
         .msgboxes = {soundset::CountBox(3)},
         .link = "out/Wave002.wav",
         .outside = "elsewhere"},
    };
}

TEST(OutputOverInput, ALinkAtAChosenNameIsReplacedAndItsTargetStays) {
    for (const LinkedOutputCase& c : LinkedOutputCases()) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const fs::path files = dir.Path() / "files";
        fs::create_directories(files / "out");
        c.prepare(files);
        const auto outside = Tree(files / c.outside);
        const std::string script =
            soundset::Expand(c.script, {{"files", files.string()}}) + "\nquit\n";
        const ScriptedRun run(script, dir.Path());
        ASSERT_EQ(run.Status(), 0);

        std::vector<std::string> boxes;
        for (const auto& text : c.msgboxes) boxes.push_back("msgbox " + text);
        EXPECT_EQ(run.Lines("msgbox "), boxes);
        EXPECT_EQ(Tree(files / c.outside), outside) << "a file outside the chosen names changed";
        const fs::path link = files / c.link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link))) << "the link was not replaced";
        const fs::path sidecar = link.parent_path() / ("._" + link.filename().string());
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(sidecar)), c.fork);
    }
}

}  // namespace
