// "Open..." and the two players of the sound fork pair in scripted runs: entries by number and
// by pop-up row, what the players say without a pair, after the window was closed and made
// anew, and with files that are missing or hold no fork.
#include <gtest/gtest.h>

#include <fstream>

#include "ForkPairRun.h"
#include "Ima4Snd.h"

namespace {

using namespace forkpair;
using mactab::kSecondLabel;
using soundset::MacSoundFile;
using soundset::WriteFile;

const std::string kNoFile = "no file for input selected";

// The lines the players leave: what played and what they said.
std::vector<std::string> PlayerLines(const PairRun& run) {
    std::vector<std::string> lines;
    for (const auto& line : run.transcript) {
        if (line.rfind("play ", 0) == 0 || line.rfind("msgbox ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST(PlayForkPair, EntriesByNumberAndByPopupRow) {
    const PairFolder folder;
    WriteFile(folder.File("CC Sounds"), MacSoundFile(PairSet(323)));
    // Right after "Open..." the field shows the count just translated: "Play" takes it.
    std::string script =
        folder.Translate(folder.Path("CC Sounds")) + folder.OpenPair() + "click PushButtonPlay\n";
    for (const char* typed : {"0", "160", "160.5", "161", "322", "no number", "-1", "1e300"}) {
        script += "type EditFieldMacEntryNumber " + std::string(typed) + "\nclick PushButtonPlay\n";
    }
    for (const int row : {0, 160, 161, 322}) {
        script += "choose PopupMenuPlay " + std::to_string(row) + "\n";
    }
    const PairRun run = folder.Run(script);

    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(PlayerLines(run), (std::vector<std::string>{
                                    "msgbox Sound not found 323",
                                    PlayLine(10),
                                    PlayLine(170),
                                    "msgbox Sound not found 160.5",  // file #2 has no 3160
                                    PlayLine(171),
                                    PlayLine(332),
                                    PlayLine(10),  // no number reads as 0
                                    "msgbox Sound not found -1",
                                    "msgbox Sound not found 1e+300",
                                    PlayLine(10),
                                    PlayLine(170),
                                    PlayLine(171),
                                    PlayLine(332),
                                }));
    EXPECT_EQ(run.paths, kSecondLabel + "\r" + folder.Path("F1") + "\r" + folder.Path("F2"));
}

TEST(PlayForkPair, WithoutAPairOrWithTheWindowMadeAnewNothingPlays) {
    const TranslatedPair folder;
    const std::string play =
        "type EditFieldMacEntryNumber 0\nclick PushButtonPlay\n"
        "choose PopupMenuPlay 200\n";
    // Before any "Open...", then after the window that closed the forks was made anew.
    const PairRun run = folder.Run(play + folder.OpenPair() +
                                   "close ZerlMainWindow\nmenu AppleAboutmyZerl\ntab 1\n" + play);
    EXPECT_EQ(PlayerLines(run), (std::vector<std::string>{
                                    "msgbox " + kNoFile,
                                    "msgbox " + kNoFile,
                                    "msgbox Sound not found 0",
                                    "msgbox Sound not found 200",
                                }));
    EXPECT_EQ(run.dump["app"].toObject()["gResFork1"].toString(), "closed");
    // The new window's label starts anew.
    EXPECT_EQ(run.paths, kSecondLabel);
}

TEST(PlayForkPair, OpenWithMissingFilesOrFilesWithoutForks) {
    const TranslatedPair folder;
    WriteFile(folder.File("plain1"), {1, 2, 3});
    WriteFile(folder.File("plain2"), {4, 5, 6});
    const std::string play =
        "type EditFieldMacEntryNumber 5\nclick PushButtonPlay\n"
        "type EditFieldMacEntryNumber 200\nclick PushButtonPlay\n";
    const PairRun run = folder.Run(
        // Files without forks: the paths are shown, the players name the file.
        "open " + folder.Path("plain1") + "\nopen " + folder.Path("plain2") +
        "\nclick PushButtonOpen\n" + play +
        // Then the pair, whose second file is missing: the players stop without a word.
        "open " + folder.Path("F1") + "\nopen " + folder.Path("gone") +
        "\nclick PushButtonOpen\ndump missing\n" + play +
        // A completed "Open..." again, then one whose first dialog is cancelled.
        folder.OpenPair() + play + "cancel\nclick PushButtonOpen\n" + play);

    // The reason follows the message: the file holds no fork, and there is no sidecar.
    const auto notFound = [&](const char* file) {
        return "msgbox resource fork not found: " + folder.Path(file) +
               " or opened by another program. '" + folder.Path(file) +
               "' holds no resource fork, and there is no '" +
               folder.Path(std::string("._") + file) + "' beside it.";
    };
    EXPECT_EQ(PlayerLines(run), (std::vector<std::string>{
                                    notFound("plain1"),
                                    notFound("plain2"),
                                    PlayLine(15),
                                    PlayLine(210),
                                    "msgbox " + kNoFile,
                                    "msgbox " + kNoFile,
                                }));
    EXPECT_EQ(run.paths, kSecondLabel + "\r" + folder.Path("plain1") + "\r" +
                             folder.Path("plain2") + "\r" + folder.Path("F1") + "\r" +
                             folder.Path("F2"));
    EXPECT_EQ(ScriptedRun::Control(folder.Dumped("missing"), "EditFieldMacEntryNumber")["text"]
                  .toString(),
              "not found");
}

// File #1 of the pair without a fork that can be read: the player's message says why, so that
// a damaged fork is told from a missing one.
TEST(PlayForkPair, AForkThatIsNotFoundIsToldWhy) {
    const TranslatedPair folder;
    const soundset::Bytes written = soundset::ReadFile(folder.File("._F1"));
    const rt::Bytes fork(written.begin(), written.end());
    rt::Bytes forkBeyondTheEnd = fork;
    rt::fixtures::Put(forkBeyondTheEnd, 26 + 12 + 8, 4, fork.size());  // entry 2's length
    rt::Bytes damagedMap = fork;
    rt::fixtures::Put(damagedMap, 82 + 4, 4, 0x7FFFFFFF);  // the fork's map offset
    rt::Bytes countTooHigh = fork;
    rt::fixtures::Put(countTooHigh, 24, 2, 3);  // the descriptors run on over the Finder info
    rt::Bytes noForkEntry = fork;
    rt::fixtures::Put(noForkEntry, 26 + 12, 4, 7);  // entry 2 is now entry 7
    const struct {
        const char* name;
        rt::Bytes sidecar;  // none when empty
        std::string reason;
    } cases[] = {
        {"no sidecar",
         {},
         "'{file}' holds no resource fork, and there is no '{sidecar}' beside it."},
        {"sidecar without a fork", noForkEntry,
         "Neither '{file}' nor '{sidecar}' holds a resource fork."},
        {"fork entry beyond the sidecar's end", forkBeyondTheEnd,
         "'{sidecar}' holds no readable resource fork: its AppleDouble entry 2 lies outside the "
         "file."},
        {"fork damaged", damagedMap,
         "'{sidecar}' holds no readable resource fork: its AppleDouble resource fork is damaged "
         "(map beyond the end)."},
        {"entry count one too high", countTooHigh,
         "'{sidecar}' holds no readable resource fork: its AppleDouble entry 1 lies over the "
         "header."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("file ") + c.name;
        WriteFile(folder.File(name), {});
        if (!c.sidecar.empty()) rt::fixtures::WriteFile(folder.File("._" + name), c.sidecar);
        const PairRun run = folder.Run("open " + folder.Path(name) + "\nopen " + folder.Path("F2") +
                                       "\nclick PushButtonOpen\ntype EditFieldMacEntryNumber "
                                       "5\nclick PushButtonPlay\n");
        const std::string reason = soundset::Expand(
            c.reason, {{"file", folder.Path(name)}, {"sidecar", folder.Path("._" + name)}});
        EXPECT_EQ(PlayerLines(run),
                  std::vector<std::string>{"msgbox resource fork not found: " + folder.Path(name) +
                                           " or opened by another program. " + reason});
    }
}

// Entries that are there but that the program does not play: each player names the compression
// of a compressed sound, or says what else keeps it from playing; "Sound not found" is left for
// an entry the pair does not hold.
TEST(PlayForkPair, EntriesThatAreNotPlayedAreNamedWithTheReason) {
    const PairFolder folder;
    const auto compressed = [](const char(&format)[5], std::int16_t compressionId) {
        return ima4snd::CompressedSndResource(format, compressionId, 1, 22050, 1, Bytes(34, 0));
    };
    MacSound rateZero = PairSound(7);
    rateZero.rate = 0;
    MacSound threeChannels = PairSound(8);
    threeChannels.initOptions = 0xC0;
    threeChannels.bits = 16;
    Bytes threeChannelImage = MacImage(threeChannels);
    threeChannelImage[27] = 3;  // numChannels
    const struct {
        int entry;
        Bytes image;
        std::string box;  // what follows "Sound N "
    } entries[] = {
        {0, ima4snd::Ima4SndResource(ima4snd::Sine(128, 2, 100.0, 8000), 2, 22050),
         "is compressed (IMA 4:1); only uncompressed sounds are played."},
        {1, compressed("\0\0\0\0", 3),
         "is compressed (MACE 3:1); only uncompressed sounds are played."},
        {2, compressed("MAC6", -1),
         "is compressed (MACE 6:1); only uncompressed sounds are played."},
        {3, compressed("ulaw", -2), "is compressed (µ-law); only uncompressed sounds are played."},
        {4, compressed("alaw", -2), "is compressed (A-law); only uncompressed sounds are played."},
        {5, compressed("QDM2", -2), "is compressed ('QDM2'); only uncompressed sounds are played."},
        {6, {}, "cannot be played: its 'snd ' resource holds no sound header."},
        {7, MacImage(rateZero), "cannot be played: its sample rate is 0."},
        {8, threeChannelImage,
         "cannot be played: it has 3 channels, and only sounds of 1 or 2 are played."},
        {9, MacImage(PairSound(9)), ""},
        {161, compressed("MAC3", -1),
         "is compressed (MACE 3:1); only uncompressed sounds are played."},
    };
    std::vector<rt::fixtures::FixtureResource> fork1;
    std::vector<rt::fixtures::FixtureResource> fork2;
    std::string script = folder.OpenPair();
    std::vector<std::string> byNumber;
    for (const auto& e : entries) {
        (e.entry < 161 ? fork1 : fork2)
            .push_back(mactab::SndResource(3000 + e.entry, std::nullopt, e.image));
        const std::string n = std::to_string(e.entry);
        script += "type EditFieldMacEntryNumber " + n + "\nclick PushButtonPlay\n";
        byNumber.push_back(e.box.empty() ? PlayLine(19) : "msgbox Sound " + n + " " + e.box);
    }
    for (const auto& e : entries)
        script += "choose PopupMenuPlay " + std::to_string(e.entry) + "\n";
    // Entries the pair does not hold, in either file.
    script += "type EditFieldMacEntryNumber 10\nclick PushButtonPlay\nchoose PopupMenuPlay 162\n";
    WriteForkFile(folder.File("F1"), fork1);
    WriteForkFile(folder.File("F2"), fork2);
    const PairRun run = folder.Run(script);

    std::vector<std::string> expected = byNumber;
    expected.insert(expected.end(), byNumber.begin(), byNumber.end());
    expected.push_back("msgbox Sound not found 10");
    expected.push_back("msgbox Sound not found 162");
    EXPECT_EQ(PlayerLines(run), expected);
}

TEST(PlayForkPair, NewPopupRowsFromASoundIndexFilePlayNothingByThemselves) {
    const TranslatedPair folder;
    std::ofstream(folder.File("names.txt")) << "first\nsecond\nthird\n//EOF\n";
    const PairRun run =
        folder.Run(folder.OpenPair() + "choose PopupMenuPlay 2\nopen " + folder.Path("names.txt") +
                   "\nmenu MenuImportIndex\nchoose PopupMenuPlay 1\n");
    EXPECT_EQ(PlayerLines(run), (std::vector<std::string>{PlayLine(12), PlayLine(11)}));
    const auto rows = ScriptedRun::Rows(ScriptedRun::Control(run.dump, "PopupMenuPlay"));
    EXPECT_EQ(rows, (soundset::Rows{{"000 - first"}, {"001 - second"}, {"002 - third"}}));
}

}  // namespace
