// Every operation that writes, run where no file may grow beyond 50000 bytes (as `prlimit
// --fsize=50000` sets it): the write fails as on a full disk, the run goes on to its end, the
// user is told why in plain words, and the folder holds byte for byte what it held before.
#include <gtest/gtest.h>

#include <map>

#include "ForkPairRun.h"
#include "WaveFiles.h"
#include "runtime/Text.h"

namespace {

using soundset::Bytes;
using soundset::MacSound;
using soundset::PcSound;
using soundset::WriteFile;

constexpr std::uint64_t kLimit = 50000;
const Bytes kEarlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

// A sound whose file, image or fork passes the limit on its own.
Bytes BigSamples() {
    return soundset::Samples(kLimit + 10000, 3);
}

std::vector<MacSound> MacSet(std::size_t samplesEach) {
    std::vector<MacSound> sounds(323);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].samples = soundset::Samples(samplesEach, static_cast<std::uint32_t>(i));
    }
    return sounds;
}

// A PC sound file whose first entry passes the limit, so that its export fails at once.
Bytes PcInput() {
    std::vector<PcSound> sounds(3);
    sounds[0].samples = BigSamples();
    sounds[1].samples = soundset::Samples(10, 1);
    sounds[2].samples = soundset::Samples(10, 2);
    return soundset::PcSoundFile(sounds);
}

// The sound fork pair F1 and F2 of the set, as "Translate" leaves it.
void WritePair(const std::filesystem::path& files, const std::vector<MacSound>& sounds) {
    std::vector<rt::fixtures::FixtureResource> fork1;
    std::vector<rt::fixtures::FixtureResource> fork2;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        (i < 161 ? fork1 : fork2)
            .push_back(mactab::SndResource(static_cast<int>(3000 + i),
                                           "CC2Sound" + std::to_string(i),
                                           soundset::MacImage(sounds[i])));
    }
    mactab::WriteSidecarFork(files / "F1", rt::fixtures::HandMadeFork(fork1));
    mactab::WriteSidecarFork(files / "F2", rt::fixtures::HandMadeFork(fork2));
}

const std::string kOpenPair = "tab 1\nopen {files}/F1\nopen {files}/F2\nclick PushButtonOpen\n";

// Every regular file below the folder with its bytes.
std::map<std::string, Bytes> FilesBelow(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), folder).string()] =
                soundset::ReadFile(entry.path());
        }
    }
    return files;
}

struct LimitCase {
    std::string name;
    // Writes the inputs and the earlier outputs into the folder.
    std::function<void(const std::filesystem::path& files)> prepare;
    std::string script;  // {files}: the folder
    std::string failed;  // the file whose write fails, in the folder
};

std::vector<LimitCase> Cases() {
    const auto earlier = [](std::vector<std::string> names) {
        return [names](const std::filesystem::path& files) {
            for (const auto& name : names) WriteFile(files / name, kEarlier);
        };
    };
    const auto both = [](auto first, auto second) {
        return [first, second](const std::filesystem::path& files) {
            first(files);
            second(files);
        };
    };
    const auto macInput = [](const std::filesystem::path& files) {
        WriteFile(files / "CC Sounds", soundset::MacSoundFile(MacSet(400)));
    };
    const auto pcInput = [](const std::filesystem::path& files) {
        WriteFile(files / "in.cc2", PcInput());
        std::filesystem::create_directory(files / "out");
    };
    return {
        {"Convert MAC to PC", both(macInput, earlier({"out"})),
         "open {files}/CC Sounds\nsave {files}/out\nclick PushButtonMacToPC", "out"},
        {"Convert PC to MAC", both(pcInput, earlier({"mac"})),
         "open {files}/in.cc2\nsave {files}/mac\nclick PushButtonPCtoMAC", "mac"},
        {"Extract as WAVEs", both(pcInput, earlier({"out/Wave000.wav"})),
         "open {files}/in.cc2\nfolder {files}/out\nclick PushButtonExtractAsWave",
         "out/Wave000.wav"},
        {"Extract as MAC-snd", both(pcInput, earlier({"out/CC2sound000", "out/._CC2sound000"})),
         "open {files}/in.cc2\nfolder {files}/out\nclick PushButtonExtractAsMACsnd",
         "out/._CC2sound000"},
        {"Repack from WAVEs",
         both(
             [](const std::filesystem::path& files) {
                 std::filesystem::create_directory(files / "waves");
                 PcSound sound;
                 sound.samples = BigSamples();
                 WriteFile(files / "waves" / "a.wav", soundset::WaveOf(sound));
             },
             earlier({"new.cc2"})),
         "folder {files}/waves\nsave {files}/new.cc2\nclick PushButtonRepackFromWave", "new.cc2"},
        {"Translate",
         both(macInput, [](const std::filesystem::path& files) { WritePair(files, MacSet(10)); }),
         "tab 1\nopen {files}/CC Sounds\nsave {files}/F1\nsave {files}/F2\n"
         "click PushButtonTranslate",
         "F1"},
        {"Create new 'CC Sounds'...",
         both([](const std::filesystem::path& files) { WritePair(files, MacSet(400)); },
              earlier({"out"})),
         kOpenPair + "save {files}/out\nclick PushButtonBuild", "out"},
        {"Create CC1 'CC Sounds' CC2-like...",
         both(
             [](const std::filesystem::path& files) {
                 MacSound sound;
                 sound.samples = BigSamples();
                 mactab::WriteSidecarFork(files / "cc1",
                                          rt::fixtures::HandMadeFork({mactab::SndResource(
                                              128, "cc1 sound", soundset::MacImage(sound))}));
             },
             earlier({"out"})),
         "tab 1\nopen {files}/cc1\nclick PushButtonCC1Open\nsave {files}/out\n"
         "click PushButtonCC1Create",
         "out"},
        // The pair itself is small: the imported sound takes F1 past the limit.
        {"Import new sound",
         [](const std::filesystem::path& files) {
             WritePair(files, MacSet(10));
             MacSound sound;
             sound.samples = BigSamples();
             forkpair::WriteForkFile(files / "sys7",
                                     {mactab::SndResource(1, "new", soundset::MacImage(sound))});
         },
         kOpenPair +
             "click PushButtonImport\ntype ImportWindow.EditFieldImport 5\nopen {files}/sys7\n"
             "click ImportWindow.PushButton1",
         "F1"},
    };
}

TEST(FileSizeLimit, EveryWriteBeyondItIsToldAndLeavesTheFolderAsItWas) {
    for (const LimitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const auto files = dir.Path() / "files";
        std::filesystem::create_directory(files);
        c.prepare(files);
        const auto before = FilesBelow(files);

        const ScriptedRun run(soundset::Expand(c.script, {{"files", files.string()}}) + "\nquit\n",
                              dir.Path(), ScriptedRun::FileSizeLimit{kLimit});

        // Ended by its script, not by the system's signal.
        EXPECT_EQ(run.Status(), 0);
        const std::string named = rt::Quoted(files / c.failed);
        const std::string reason = ": " + kFileTooLarge + ".";
        const auto boxes = run.Lines("msgbox ");
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const std::string& box) {
            return box.find(named) != std::string::npos && box.find(reason) != std::string::npos;
        })) << ::testing::PrintToString(boxes);
        // Nor is the user sent to look for room on the disk.
        for (const auto& box : boxes) EXPECT_EQ(box.find("disk is not full"), std::string::npos);
        EXPECT_EQ(FilesBelow(files), before);
    }
}

}  // namespace
