// "Extract as WAVEs" in scripted runs: the game's set into an empty folder, the progress, and
// every way the export ends early.
#include <gtest/gtest.h>

#include "ProgressPercent.h"
#include "WaveFiles.h"

namespace {

using namespace soundset;

// Builds the expected listing of the output folder: the first count entries, each named "Wave"
// plus EntryNumber(i) plus ".wav" and holding WaveOf of that entry. count must not exceed
// sounds.size(), so WavesOf(eight, 5) gives Wave000 to Wave004.
std::vector<std::pair<std::string, Bytes>> WavesOf(const std::vector<PcSound>& sounds,
                                                   std::size_t count) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (std::size_t i = 0; i < count; ++i) {
        files.emplace_back("Wave" + EntryNumber(i) + ".wav", WaveOf(sounds[i]));
    }
    return files;
}

// The full game set has 323 entries, indices 0 to 322. The folder listing is compared whole, so
// any extra or missing file fails the test.
TEST(ExtractAsWaves, GameSetGivesOneWaveFilePerEntryThatSoundToolsRead) {
    const std::vector<PcSound> sounds = PcGameSet();
    const ConversionFolder folder;
    const auto input = folder.File("Sounds.cc2");
    const auto out = folder.File("out");
    std::filesystem::create_directory(out);
    // A record whose dataOffset points elsewhere: the samples follow one another regardless.
    WriteFile(input, PcSoundFile(sounds, OffsetsWithStray(sounds, 30, 12)));

    // The script answers the open dialog with the input and the folder dialog with out, then
    // presses the export button. The expected transcript below shows both dialogs, with their
    // titles.
    const CaseResult run = folder.Run("tab 2\nopen " + input.string() + "\nfolder " + out.string() +
                                      "\nclick PushButtonExtractAsWave");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(FolderFiles(out), WavesOf(sounds, sounds.size()));
    // The sampled entries include the first (0) and the last (322). Each file is read back with an
    // outside sound tool, so the rate, channels and samples are checked independently of WaveOf.
    for (const std::size_t i : {0u, 5u, 7u, 45u, 322u}) {
        SCOPED_TRACE(i);
        const SoundToolView view = ReadWithSoundTool(out / ("Wave" + EntryNumber(i) + ".wav"));
        ASSERT_TRUE(view.opened);
        EXPECT_EQ(view.rate, sounds[i].rate);
        EXPECT_EQ(view.channels, sounds[i].channels);
        EXPECT_EQ(view.samples, sounds[i].samples);
    }

    // The folder path in this line ends with "/". The protocol has exactly two lines, this one and
    // the count, and the report holds only this one.
    const std::string target = "WAVE -files will be written to '" + out.string() + "/'";
    EXPECT_EQ(run.protocol, (std::vector<std::string>{target, "323 WAVE files written."}));
    EXPECT_EQ(run.report, target);
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    ASSERT_EQ(run.pcRows.size(), 323u);
    EXPECT_EQ(run.pcRows[30][2], "Ch");

    std::vector<std::string> transcript = {
        "dialog open \"\" -> " + input.string(),
        "dialog folder \"Select folder for WAVE-file ouput\" -> " + out.string()};
    // After the two dialog lines, the transcript must contain exactly the bar lines for the game
    // set, in order.
    for (const auto& line : progress::BarLines("ProgressBar2", progress::GameSetBarValues())) {
        transcript.push_back(line);
    }
    EXPECT_EQ(run.transcript, transcript);
}

// The MAC conversion runs first on the same bar. The export must still set its own maximum of 100
// and count in percent.
TEST(ExtractAsWaves, BarCountsPercentWhateverScaleTheLastOperationLeft) {
    const ConversionFolder folder;
    std::vector<MacSound> mac(3);
    for (MacSound& sound : mac) sound.samples = {1, 2};
    WriteFile(folder.File("mac"), MacSoundFile(mac));
    std::vector<PcSound> four(4);
    for (PcSound& sound : four) sound.samples = {3, 4, 5};
    WriteFile(folder.File("four.cc2"), PcSoundFile(four));
    std::filesystem::create_directory(folder.File("out"));

    // "Convert MAC to PC" leaves the bar at 2 of 3.
    const CaseResult run = folder.Run(
        "open " + folder.File("mac").string() + "\nsave " + folder.File("pc.cc2").string() +
        "\nclick PushButtonMacToPC\nopen " + folder.File("four.cc2").string() + "\nfolder " +
        folder.File("out").string() + "\nclick PushButtonExtractAsWave");
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> progress;
    bool extracting = false;
    // rfind(prefix, 0) == 0 is a prefix test. Collecting starts at the folder dialog, so bar lines
    // from the earlier conversion are left out.
    for (const auto& line : run.transcript) {
        if (line.rfind("dialog folder", 0) == 0) extracting = true;
        if (extracting && line.rfind("progress ProgressBar2 ", 0) == 0) progress.push_back(line);
    }
    // With four entries, the values are i*100/4 for i = 0..3, giving 0, 25, 50, 75. The bar is
    // hidden without ever reaching 100. "value 0" is listed here because the conversion left the
    // bar elsewhere.
    EXPECT_EQ(progress, (std::vector<std::string>{
                            "progress ProgressBar2 maximum 100", "progress ProgressBar2 visible",
                            "progress ProgressBar2 value 0", "progress ProgressBar2 value 25",
                            "progress ProgressBar2 value 50", "progress ProgressBar2 value 75",
                            "progress ProgressBar2 hidden"}));
    EXPECT_EQ(FolderFiles(folder.File("out")), WavesOf(four, 4));
}

// Gives the refusal wording for a file named in.cc2. RefusedPcInputs uses it to build the expected
// protocol line of each refused input.
std::string Refusal(const std::string& problem) {
    return "Cannot extract 'in.cc2', " + problem + " Process stopped.";
}

// The bytes are captured by value, so the step writes the same in.cc2 whenever the case is
// prepared.
std::function<void(const ConversionFolder&)> Input(const Bytes& bytes) {
    return [bytes](const ConversionFolder& folder) { WriteFile(folder.File("in.cc2"), bytes); };
}

// The strings here use the placeholders {in}, {out} and {files} for the case's paths. Fields a
// case leaves out stay at their defaults, so an omitted protocol or progress expects none.
std::vector<WaveCase> Cases() {
    const std::string target = "WAVE -files will be written to '{out}/'";
    const std::string run = "open {in}\nfolder {out}";
    std::vector<PcSound> three(3);
    for (std::size_t i = 0; i < three.size(); ++i) {
        // Sample counts of 10, 11 and 12 give every entry its own length.
        three[i].samples = Samples(10 + i, static_cast<std::uint32_t>(i));
    }
    const Bytes threeFile = PcSoundFile(three);
    std::vector<WaveCase> cases;

    // Even an empty file still shows the count box and writes both protocol lines. The bar is
    // shown and hidden with no value between.
    cases.push_back({.name = "count 0",
                     .prepare = Input(PcSoundFile({})),
                     .answers = run,
                     .msgboxes = {CountBox(0)},
                     .protocol = {target, "0 WAVE files written."},
                     .rows = 0,
                     .progress = {"visible", "hidden"},
                     .report = target});
    // Only the open dialog is answered. Nothing is read, so no box, row or line is expected.
    cases.push_back(
        {.name = "open dialog cancelled", .prepare = Input(threeFile), .answers = "cancel"});
    // The count box and the three rows come from opening the file. Cancelling the folder dialog
    // leaves the protocol empty and writes no file.
    cases.push_back({.name = "folder dialog cancelled",
                     .prepare = Input(threeFile),
                     .answers = "open {in}\ncancel",
                     .msgboxes = {CountBox(3)},
                     .rows = 3});

    // Wave005.wav is a folder: the files before it stay, and the closing line counts them.
    std::vector<PcSound> eight(8);
    // Each entry holds one sample equal to its index, so every file's bytes differ.
    for (std::size_t i = 0; i < eight.size(); ++i)
        eight[i].samples = {static_cast<std::uint8_t>(i)};
    const std::string cannot =
        "cannot create file for output: {out}/Wave005.wav. '{out}/Wave005.wav' is a folder.";
    // Wave005.wav is the folder created below, listed with empty bytes.
    auto upToFive = WavesOf(eight, 5);
    upToFive.emplace_back("Wave005.wav", Bytes{});
    // The bar is set before each entry: i*100/8 gives 12, 25, 37, 50 for entries 1 to 4, then 62
    // for entry 5, which fails. No "value 0" appears, since a fresh bar starts there.
    cases.push_back({.name = "a file cannot be created at entry 5",
                     .prepare =
                         [eight](const ConversionFolder& folder) {
                             WriteFile(folder.File("in.cc2"), PcSoundFile(eight));
                             std::filesystem::create_directory(folder.File("out/Wave005.wav"));
                         },
                     .answers = run,
                     .msgboxes = {CountBox(8), cannot},
                     .protocol = {target, cannot, "5 WAVE files written."},
                     .rows = 8,
                     .outFiles = upToFive,
                     .progress = {"visible", "value 12", "value 25", "value 37", "value 50",
                                  "value 62", "hidden"},
                     .report = target});

    // Twice into one folder: no question, the second run's files.
    std::vector<PcSound> other = three;
    // The second input has the same three records but different samples. The expected files
    // therefore show the second run's output replacing the first's.
    for (PcSound& sound : other) sound.samples = Samples(7, 99);
    // The first run leaves the bar at 66, so the second run shows "value 0" again before counting.
    cases.push_back({.name = "twice into one folder",
                     .prepare =
                         [threeFile, other](const ConversionFolder& folder) {
                             WriteFile(folder.File("first.cc2"), threeFile);
                             WriteFile(folder.File("in.cc2"), PcSoundFile(other));
                         },
                     .answers = "open {files}/first.cc2\nfolder {out}\nclick "
                                "PushButtonExtractAsWave\n" +
                                run,
                     .msgboxes = {CountBox(3), CountBox(3)},
                     .protocol = {target, "3 WAVE files written.", target, "3 WAVE files written."},
                     .rows = 3,
                     .outFiles = WavesOf(other, 3),
                     .progress = {"visible", "value 33", "value 66", "hidden", "visible", "value 0",
                                  "value 33", "value 66", "hidden"},
                     .report = target});

    // Inputs that cannot supply what their records promise: no folder dialog, no file, no
    // closing line.
    for (const RefusedPcInput& r : RefusedPcInputs(threeFile, Refusal)) {
        // Only the open dialog is answered. A refused input stops before the folder dialog, so the
        // case writes no file and has no closing line.
        cases.push_back({.name = r.name,
                         .prepare = Input(r.input),
                         .answers = "open {in}",
                         .msgboxes = r.msgboxes,
                         .protocol = {r.refusal},
                         .rows = r.rows});
    }
    // With 402 entries, one over the limit of 401, no rows and no target line are expected. Only
    // the count box and the stop message appear.
    cases.push_back(
        {.name = "402 entries",
         .prepare = Input(PcSoundFile(std::vector<PcSound>(402))),
         .answers = "open {in}",
         .msgboxes = {CountBox(402), "Cannot process more than 401 entries. Process stopped."},
         .protocol = {"Cannot process more than 401 entries. Process stopped."}});

    // The program may write no more than 2 MB: Wave001.wav of 3 MB fails, its earlier file
    // stays, and no line says the files were written.
    std::vector<PcSound> big(3);
    // Samples(3000000, 2) makes Wave001.wav larger than the fileSizeLimit of 2000000, while
    // Wave000.wav stays small. big[2] keeps its default.
    big[0].samples = Samples(10, 1);
    big[1].samples = Samples(3000000, 2);
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const std::string failed =
        "Cannot write to '{out}/Wave001.wav': " + kFileTooLarge + ". The file was not written.";
    // The existing Wave001.wav keeps its seven bytes, so the failed write must leave it unchanged.
    // The bar shows only 33, the value for entry 1 of 3.
    cases.push_back({.name = "a file cannot be written",
                     .prepare =
                         [big, earlier](const ConversionFolder& folder) {
                             WriteFile(folder.File("in.cc2"), PcSoundFile(big));
                             WriteFile(folder.File("out/Wave001.wav"), earlier);
                         },
                     .answers = run,
                     .msgboxes = {CountBox(3), failed},
                     .protocol = {target, failed},
                     .rows = 3,
                     .outFiles = {{"Wave000.wav", WaveOf(big[0])}, {"Wave001.wav", earlier}},
                     .progress = {"visible", "value 33", "hidden"},
                     .report = target,
                     .fileSizeLimit = 2000000});
    return cases;
}

// The PC sound file cut short after the check, when the first WAVE file is created: the copy
// of the last entry falls short, its file is not written and no line says the files were.
TEST(ExtractAsWaves, AnInputCutAfterTheCheckFailsTheWrite) {
    const ConversionFolder folder;
    std::vector<PcSound> three(3);
    for (std::size_t i = 0; i < three.size(); ++i) {
        three[i].samples = Samples(10, static_cast<std::uint32_t>(i));
    }
    const Bytes input = PcSoundFile(three);
    const auto in = folder.File("in.cc2");
    const auto out = folder.File("out");
    std::filesystem::create_directory(out);
    WriteFile(in, input);
    const TempDir runFolder;
    // "dump after" records the controls once the export has ended, and Dump("after") reads that
    // record back for the protocol check.
    const ScriptedRun run("open " + in.string() + "\nfolder " + out.string() +
                              "\nclick PushButtonExtractAsWave\ndump after\nquit\n",
                          runFolder.Path(), {.creationFolder = out, .beforeCreation = [&] {
                                                 std::filesystem::resize_file(in, input.size() - 4);
                                             }});
    ASSERT_EQ(run.Status(), 0);
    const std::string failed = "Cannot read all of '" + in.string() +
                               "': the file became shorter while it was read; another program "
                               "may have changed it. '" +
                               out.string() + "/Wave002.wav' was not written.";
    EXPECT_EQ(run.Lines("msgbox "),
              (std::vector<std::string>{"msgbox " + CountBox(3), "msgbox " + failed}));
    EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(run.Dump("after"), "ListBoxProtocol")),
              (Rows{{"WAVE -files will be written to '" + out.string() + "/'"}, {failed}}));
    EXPECT_EQ(FolderFiles(out), WavesOf(three, 2));
}

TEST(ExtractAsWaves, EndsAndRefusals) {
    // Every case from Cases() is run against the same export button.
    for (const WaveCase& c : Cases()) CheckWaveCase(c, "PushButtonExtractAsWave");
}

}  // namespace
