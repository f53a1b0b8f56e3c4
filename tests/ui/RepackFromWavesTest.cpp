// "Repack from WAVEs" in scripted runs: what the folder scan takes and lists, the file it
// writes, the round trip from a PC sound file and back, and every way the repack ends early.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "BoundedChild.h"
#include "Unprivileged.h"
#include "WaveFiles.h"

namespace {

using namespace soundset;

const std::string kRepack = "PushButtonRepackFromWave";

// The row of an accepted file: no offset yet, the rates' high halves and unknown7 0.
std::vector<std::string> RowOf(std::size_t k, const PcSound& sound, std::int64_t length,
                               const std::string& name) {
    return {EntryNumber(k),
            name,
            "0h",
            std::to_string(length),
            Hex(sound.channels) + "h",
            "1h",
            Hex(sound.rate & 0xFFFF) + ":0h",
            Hex(sound.byteRate & 0xFFFF) + ":0h",
            std::to_string(sound.blockAlign),
            std::to_string(sound.bits),
            "0h"};
}

// What the repack makes of a WAVE file's entry: the rates' high halves dropped, unknown7 0.
PcSound Repacked(PcSound sound) {
    sound.rate &= 0xFFFF;
    sound.byteRate &= 0xFFFF;
    sound.unknown7 = 0;
    return sound;
}

std::string CountLine(std::size_t count) {
    if (count == 323) return "323 *.wav files found to build a new 'Sounds.cc2'.";
    return std::to_string(count) +
           " *.wav files found, but 323 files expected to build a valid 'Sounds.cc2'.";
}

std::string Repacked(std::size_t count) {
    return std::to_string(count) + " WAVE files repacked.";
}

PcSound Sound(std::size_t length, std::uint32_t seed) {
    PcSound sound;
    sound.samples = Samples(length, seed);
    return sound;
}

// Names in the order the folder hands them out, which is the order of the entries.
TEST(RepackFromWaves, ScanTakesWaveFilesOfOurLayoutInNameOrderAndListsThem) {
    const ConversionFolder folder;
    const auto waves = folder.File("waves");
    std::filesystem::create_directories(waves / "x.wav");
    const PcSound plain = Sound(20, 1);
    PcSound rate96 = Sound(30, 2);
    rate96.rate = 96000;
    rate96.byteRate = 0x02B110;
    rate96.channels = 2;
    rate96.blockAlign = 4;
    rate96.bits = 16;
    const Bytes good = WaveOf(plain);
    WriteFile(waves / "a.wav", good);
    WriteFile(waves / "B.WaV", WaveOf(rate96));
    WriteFile(waves / ".wav", good);
    WriteFile(waves / "sound.wave", good);
    WriteFile(waves / "x.wav" / "inside.wav", good);
    WriteFile(waves / "c40.wav", Bytes(good.begin(), good.begin() + 40));
    Bytes fmt18 = good;
    SetLe32(fmt18, 16, 18);
    WriteFile(waves / "d18.wav", fmt18);
    Bytes list = good;
    std::copy_n("LIST", 4, list.begin() + 36);
    WriteFile(waves / "e-list.wav", list);
    WriteFile(waves / "f-zero.wav", WaveOf(Sound(0, 3)));
    WriteFile(waves / "g-empty.wav", {});
    Bytes riff = good;
    std::copy_n("riff", 4, riff.begin());
    WriteFile(waves / "h-riff.wav", riff);
    WriteFile(waves / "i.wav", WaveOf(Sound(5, 4)));
    ASSERT_EQ(::mkfifo((waves / "j-pipe.wav").c_str(), 0644), 0);  // its open would wait

    const CaseResult run = folder.Run("folder " + waves.string() + "\ncancel\nclick " + kRepack);
    ASSERT_EQ(run.status, 0);
    ASSERT_GE(run.gSoundList.size(), 3u);
    // File names sort by their bytes: upper case first.
    EXPECT_EQ(run.pcRows,
              (Rows{RowOf(0, rate96, 30, run.gSoundList[0]), RowOf(1, plain, 20, run.gSoundList[1]),
                    RowOf(2, Sound(5, 4), 5, run.gSoundList[2])}));
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{CountLine(3)});
    EXPECT_EQ(run.protocol, std::vector<std::string>{CountLine(3)});
    EXPECT_EQ(run.transcript,
              (std::vector<std::string>{
                  "dialog folder \"Convert WAVE files to 'Sounds.cc2'\" -> " + waves.string(),
                  "msgbox " + CountLine(3), "dialog save \"Save new Sounds.cc2\" -> cancel"}));
}

TEST(RepackFromWaves, OneFileOf144BytesGivesTheExampleFile) {
    const ConversionFolder folder;
    const auto waves = folder.File("waves");
    std::filesystem::create_directory(waves);
    PcSound sound = Sound(100, 7);
    sound.channels = 2;
    sound.rate = 44100;
    sound.byteRate = 0x02B110;  // 10 B1 02 00: only the low half remains
    sound.blockAlign = 4;
    sound.bits = 16;
    WriteFile(waves / "one.wav", WaveOf(sound));
    const auto output = folder.File("new.cc2");

    const CaseResult run =
        folder.Run("folder " + waves.string() + "\nsave " + output.string() + "\nclick " + kRepack);
    ASSERT_EQ(run.status, 0);
    Bytes expected;
    for (const std::int64_t word : {1, 69, 0, 0, 100, 44}) Le32(expected, word);
    for (const int byte : {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1,
                           0x00, 0x00, 0x04, 0x00, 0x10, 0x00, 0,    0,    0,    0}) {
        expected.push_back(static_cast<std::uint8_t>(byte));
    }
    expected.insert(expected.end(), sound.samples.begin(), sound.samples.end());
    EXPECT_EQ(ReadFile(output), expected);
    EXPECT_EQ(run.protocol, (std::vector<std::string>{CountLine(1), Repacked(1)}));
    EXPECT_EQ(
        run.transcript,
        (std::vector<std::string>{
            "dialog folder \"Convert WAVE files to 'Sounds.cc2'\" -> " + waves.string(),
            "msgbox " + CountLine(1), "dialog save \"Save new Sounds.cc2\" -> " + output.string(),
            "progress ProgressBar2 visible", "progress ProgressBar2 maximum 1",
            "progress ProgressBar2 value 1", "progress ProgressBar2 hidden"}));
}

TEST(RepackFromWaves, GameSetOf323FilesBecomesTheirPcSoundFile) {
    const ConversionFolder folder;
    const auto waves = folder.File("waves");
    std::filesystem::create_directory(waves);
    std::vector<PcSound> sounds;
    for (std::size_t i = 0; i < 323; ++i) {
        PcSound sound = Sound(1 + i % 53, static_cast<std::uint32_t>(i));
        if (i % 30 == 4) sound = {2, 96000, 384000, 4, 16, 0, Samples(64, 4)};
        Bytes file = WaveOf(sound);
        // Bytes after the samples (a pad byte, a further chunk) are not part of the entry.
        if (i % 7 == 0) file.insert(file.end(), {0, 'L', 'I', 'S', 'T'});
        WriteFile(waves / ("Wave" + EntryNumber(i) + ".wav"), file);
        sounds.push_back(Repacked(sound));
    }
    const auto output = folder.File("new.cc2");
    const CaseResult run = folder.Run("tab 2\nfolder " + waves.string() + "\nsave " +
                                      output.string() + "\nclick " + kRepack);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(output), PcSoundFile(sounds));
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{CountLine(323)});
    EXPECT_EQ(run.protocol, (std::vector<std::string>{CountLine(323), Repacked(323)}));
    EXPECT_EQ(run.pcRows.size(), 323u);
    std::vector<std::string> progress = {"progress ProgressBar2 visible",
                                         "progress ProgressBar2 maximum 323"};
    for (int k = 1; k <= 323; ++k)
        progress.push_back("progress ProgressBar2 value " + std::to_string(k));
    progress.push_back("progress ProgressBar2 hidden");
    EXPECT_EQ(std::vector<std::string>(run.transcript.begin() + 3, run.transcript.end()), progress);
}

// A PC sound file that the program wrote, extracted and repacked, comes back byte for byte.
TEST(RepackFromWaves, RoundTripGivesBackThePcSoundFile) {
    const ConversionFolder folder;
    std::vector<MacSound> mac(323);
    for (std::size_t i = 0; i < mac.size(); ++i) {
        mac[i].samples = Samples(1 + i % 61, static_cast<std::uint32_t>(i));
        mac[i].rate = i % 2 ? 11025 : 22050;
        if (i % 25 == 3) mac[i] = {0xC0, 22050, 44100, 16, Samples(40, 3)};
    }
    WriteFile(folder.File("CC Sounds"), MacSoundFile(mac));
    const auto pc = folder.File("Sounds.cc2");
    const auto back = folder.File("back.cc2");
    const auto waves = folder.File("waves");
    std::filesystem::create_directory(waves);
    const CaseResult run =
        folder.Run("open " + folder.File("CC Sounds").string() + "\nsave " + pc.string() +
                   "\nclick PushButtonMacToPC\nopen " + pc.string() + "\nfolder " + waves.string() +
                   "\nclick PushButtonExtractAsWave\nfolder " + waves.string() + "\nsave " +
                   back.string() + "\nclick " + kRepack);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{CountLine(323)});
    EXPECT_EQ(ReadFile(back), ReadFile(pc));
    EXPECT_EQ(run.protocol.back(), Repacked(323));
}

// 1400 acceptable files and then fileBeyond: the limit warning once, the last slot taken by
// that file.
CaseResult AtTheLimit(const ConversionFolder& folder, const Bytes& fileBeyond,
                      const std::string& answer) {
    const auto waves = folder.File("waves");
    std::filesystem::create_directory(waves);
    for (std::size_t i = 0; i < 1400; ++i) {
        // Built by appending: g++ 12 at -O3 sees an overlap in an operator+ chain here.
        std::string name = std::to_string(10000 + i);
        name += ".wav";
        WriteFile(waves / name, WaveOf(Sound(1 + i % 5, static_cast<std::uint32_t>(i))));
    }
    WriteFile(waves / "z.wav", fileBeyond);
    return folder.Run("folder " + waves.string() + "\n" + answer + "\nclick " + kRepack);
}

TEST(RepackFromWaves, The1401stFileTakesTheLastSlot) {
    const ConversionFolder folder;
    const PcSound last = Sound(9, 1401);
    const CaseResult run =
        AtTheLimit(folder, WaveOf(last), "save " + folder.File("new.cc2").string());
    ASSERT_EQ(run.status, 0);
    const std::string warning =
        "Warning: trying to read more than 1400 files. More than 1400 is not possible.";
    EXPECT_EQ(run.msgboxes, (std::vector<std::string>{warning, CountLine(1400)}));
    ASSERT_EQ(run.pcRows.size(), 1401u);
    EXPECT_EQ(run.pcRows[1399][0], "1399");
    EXPECT_EQ(run.pcRows[1400][0], "1399");
    EXPECT_EQ(run.pcRows[1400][3], "9");
    std::vector<PcSound> sounds;
    for (std::size_t i = 0; i < 1399; ++i)
        sounds.push_back(Sound(1 + i % 5, static_cast<std::uint32_t>(i)));
    sounds.push_back(last);
    const Bytes file = ReadFile(folder.File("new.cc2"));
    EXPECT_EQ(file, PcSoundFile(sounds));
    EXPECT_EQ(run.protocol, (std::vector<std::string>{CountLine(1400), Repacked(1400)}));
}

TEST(RepackFromWaves, AFileRefusedBeyondTheLimitGivesItsSlotBack) {
    const ConversionFolder folder;
    Bytes noData = WaveOf(Sound(9, 1));
    std::copy_n("junk", 4, noData.begin() + 36);
    const CaseResult run = AtTheLimit(folder, noData, "cancel");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.msgboxes,
              (std::vector<std::string>{
                  "Warning: trying to read more than 1400 files. More than 1400 is not possible.",
                  CountLine(1399)}));
    EXPECT_EQ(run.pcRows.size(), 1400u);
}

Bytes Earlier() {
    return {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
}

std::string Refusal(const std::string& name, const std::string& problem) {
    return "Cannot repack, '" + name + "': " + problem + " Process stopped.";
}

// Writes the WAVE files into {files}/waves.
std::function<void(const ConversionFolder&)> Waves(
    std::vector<std::pair<std::string, Bytes>> files) {
    return [files](const ConversionFolder& folder) {
        std::filesystem::create_directory(folder.File("waves"));
        for (const auto& [name, bytes] : files) WriteFile(folder.File("waves/" + name), bytes);
    };
}

std::vector<WaveCase> Cases() {
    const PcSound a = Sound(10, 1);
    const PcSound b = Sound(11, 2);
    const auto two = Waves({{"a.wav", WaveOf(a)}, {"b.wav", WaveOf(b)}});
    const std::string repack = "folder {files}/waves\nsave {pc}";
    std::vector<WaveCase> cases;

    cases.push_back({.name = "folder dialog cancelled", .prepare = two, .answers = "cancel"});
    cases.push_back({.name = "a plain file chosen as the folder",
                     .prepare = two,
                     .answers = "folder {files}/waves/a.wav"});
    cases.push_back({.name = "a missing folder", .answers = "folder {files}/missing"});
    cases.push_back({.name = "empty folder",
                     .prepare = Waves({}),
                     .answers = "folder {files}/waves",
                     .msgboxes = {"sorry, no valid *.wav files found for import."},
                     .rows = 0});
    cases.push_back({.name = "save dialog cancelled",
                     .prepare = two,
                     .answers = "folder {files}/waves\ncancel",
                     .msgboxes = {CountLine(2)},
                     .protocol = {CountLine(2)},
                     .rows = 2});

    // Slots that cannot supply their samples: refused before the save dialog.
    const std::string negative = Refusal("b.wav", "its data length -5 is negative.");
    cases.push_back({.name = "negative data length",
                     .prepare = Waves({{"a.wav", WaveOf(a)}, {"b.wav", WaveOf(b, -5)}}),
                     .answers = "folder {files}/waves",
                     .msgboxes = {CountLine(2), negative},
                     .protocol = {CountLine(2), negative},
                     .rows = 2});
    const std::string claims = Refusal("a.wav", "the file ends 100 bytes before its samples end.");
    cases.push_back({.name = "44 bytes claiming 100",
                     .prepare = Waves({{"a.wav", WaveOf(PcSound{}, 100)}, {"b.wav", WaveOf(b)}}),
                     .answers = "folder {files}/waves",
                     .msgboxes = {CountLine(2), claims},
                     .protocol = {CountLine(2), claims},
                     .rows = 2});
    Bytes cutShort = WaveOf(b);
    cutShort.resize(cutShort.size() - 1);
    const std::string oneShort = Refusal("b.wav", "the file ends 1 byte before its samples end.");
    cases.push_back({.name = "one byte short",
                     .prepare = Waves({{"a.wav", WaveOf(a)}, {"b.wav", cutShort}}),
                     .answers = "folder {files}/waves",
                     .msgboxes = {CountLine(2), oneShort},
                     .protocol = {CountLine(2), oneShort},
                     .rows = 2});
    // Two files of 1.1 GB (holes on the disk): the third slot's offset would pass 2 GB.
    const std::string beyond = Refusal(
        "c.wav",
        "its samples would begin at byte 2200000100, beyond the 2 GB that the PC sound file's "
        "32-bit offsets reach.");
    cases.push_back({.name = "offsets beyond 32 bits",
                     .prepare =
                         [a](const ConversionFolder& folder) {
                             const std::int64_t huge = 1100000000;
                             const auto waves = folder.File("waves");
                             std::filesystem::create_directory(waves);
                             for (const char* name : {"a.wav", "b.wav"}) {
                                 WriteSparseFile(waves / name, WaveOf(PcSound{}, huge), 44 + huge);
                             }
                             WriteFile(waves / "c.wav", WaveOf(a));
                         },
                     .answers = "folder {files}/waves",
                     .msgboxes = {CountLine(3), beyond},
                     .protocol = {CountLine(3), beyond},
                     .rows = 3});

    // An output that cannot be created: the message says why.
    for (const auto& [output, reason] : std::vector<std::pair<std::string, std::string>>{
             {"{files}/missing/new.cc2", "'{files}/missing' is not a folder that exists."},
             {"{files}/waves", "'{files}/waves' is a folder."}}) {
        const std::string cannot = "cannot create output file. " + reason;
        cases.push_back({.name = "output cannot be created: " + output,
                         .prepare = two,
                         .answers = "folder {files}/waves\nsave " + output,
                         .msgboxes = {CountLine(2), cannot},
                         .protocol = {CountLine(2), cannot},
                         .rows = 2});
    }

    // The program may write no more than 2 MB: the output of 3 MB fails, its earlier file stays.
    const std::string failed =
        "Cannot write to '{pc}': " + kFileTooLarge + ". The file was not written.";
    cases.push_back(
        {.name = "write fails",
         .prepare =
             [a](const ConversionFolder& folder) {
                 Waves({{"a.wav", WaveOf(a)}, {"b.wav", WaveOf(Sound(3000000, 5))}})(folder);
                 WriteFile(folder.File("new.cc2"), Earlier());
             },
         .answers = repack,
         .msgboxes = {CountLine(2), failed},
         .protocol = {CountLine(2), failed},
         .rows = 2,
         .pc = Earlier(),
         .progress = {"visible", "maximum 2", "value 1", "value 2", "hidden"},
         .fileSizeLimit = 2000000});
    return cases;
}

// What a repack of a.wav and b.wav (1000 sample bytes) in {files}/waves into {files}/new.cc2
// shows when change is done to b.wav at the moment the output is being created.
struct ChangedWaveRun {
    int status = -1;
    std::string output;
    std::vector<std::string> msgboxes;  // with "msgbox "
    Rows protocol;
    std::optional<Bytes> written;    // new.cc2 afterwards; nothing: no such file
    std::vector<std::string> names;  // of {files}
};

ChangedWaveRun RepackChangingB(const std::function<void(const std::filesystem::path&)>& change,
                               const std::optional<Bytes>& earlierOutput = {}) {
    const ConversionFolder folder;
    const auto waves = folder.File("waves");
    const auto output = folder.File("new.cc2");
    std::filesystem::create_directory(waves);
    WriteFile(waves / "a.wav", WaveOf(Sound(10, 1)));
    WriteFile(waves / "b.wav", WaveOf(Sound(1000, 2)));
    if (earlierOutput) WriteFile(output, *earlierOutput);
    const TempDir runFolder;
    const ScriptedRun run(
        "folder " + waves.string() + "\nsave " + output.string() + "\nclick " + kRepack +
            "\ndump after\nquit\n",
        runFolder.Path(),
        {.creationFolder = folder.FilesPath(), .beforeCreation = [&] { change(waves / "b.wav"); }});
    ChangedWaveRun result{run.Status(), output.string(), run.Lines("msgbox "), {},
                          {},           folder.Names()};
    if (result.status == 0) {
        result.protocol =
            ScriptedRun::Rows(ScriptedRun::Control(run.Dump("after"), "ListBoxProtocol"));
    }
    if (std::filesystem::exists(output)) result.written = ReadFile(output);
    return result;
}

// A WAVE file cut short after the check, when the output is created: its copy finds it short,
// the write fails naming it, and the earlier file of the output's name stays.
TEST(RepackFromWaves, AFileCutAfterTheCheckFailsTheWrite) {
    const ChangedWaveRun run = RepackChangingB(
        [](const std::filesystem::path& wave) { std::filesystem::resize_file(wave, 44 + 995); },
        Earlier());
    ASSERT_EQ(run.status, 0);
    const std::string failed =
        "Cannot repack, 'b.wav': the file ends 5 bytes before its samples "
        "end. '" +
        run.output + "' was not written.";
    EXPECT_EQ(run.msgboxes,
              (std::vector<std::string>{"msgbox " + CountLine(2), "msgbox " + failed}));
    EXPECT_EQ(run.protocol, (Rows{{CountLine(2)}, {failed}}));
    EXPECT_EQ(run.written, Earlier());
    EXPECT_EQ(run.names, (std::vector<std::string>{"new.cc2", "waves"}));
}

// A WAVE file put in the place of a scanned one, or changed in its header, once the output is
// being created: its samples would go with the other file's record. The repack stops naming
// it, the output does not take its name, and no "repacked" line is written.
TEST(RepackFromWaves, AFileReplacedAfterTheScanStopsTheWrite) {
    PcSound other = Sound(1000, 3);  // the same length as b's, another format
    other.channels = 2;
    other.rate = other.byteRate = 11025;
    other.blockAlign = 2;
    other.bits = 16;
    const std::string replaced = "it was replaced by another file since the folder was read.";
    const auto putInPlace = [](const Bytes& bytes) {
        return [bytes](const std::filesystem::path& wave) {
            WriteFile(wave.string() + ".new", bytes);
            std::filesystem::rename(wave.string() + ".new", wave);
        };
    };
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path& wave)> change;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"another format in its place", putInPlace(WaveOf(other)), replaced},
        {"the same header with other samples in its place", putInPlace(WaveOf(Sound(1000, 4))),
         replaced},
        {"its header rewritten in place",
         [&](const std::filesystem::path& wave) {
             std::fstream file(wave, std::ios::in | std::ios::out | std::ios::binary);
             const Bytes header = WaveOf(other);
             file.write(reinterpret_cast<const char*>(header.data()), 44);
         },
         "its header changed since the folder was read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangedWaveRun run = RepackChangingB(c.change);
        ASSERT_EQ(run.status, 0);
        const std::string stopped =
            "Cannot repack, 'b.wav': " + c.problem + " '" + run.output + "' was not written.";
        EXPECT_EQ(run.msgboxes,
                  (std::vector<std::string>{"msgbox " + CountLine(2), "msgbox " + stopped}));
        EXPECT_EQ(run.protocol, (Rows{{CountLine(2)}, {stopped}}));
        EXPECT_EQ(run.written, std::nullopt);
        EXPECT_EQ(run.names, (std::vector<std::string>{"waves"}));
    }
}

// A WAVE file that the user may not read would leave a gap that every later file moves into:
// the repack stops before the save dialog, naming it. Other files we may not read are passed
// over as before, since their names leave them out.
TEST(RepackFromWaves, AWaveFileThatCannotBeReadStopsTheScan) {
    struct Case {
        std::string unreadable;
        std::vector<std::string> msgboxes;
        std::size_t rows;
        bool saveDialog;
    };
    const std::string stopped =
        "Cannot repack, 'b.wav': Cannot open '{waves}/b.wav': permission denied. Process stopped.";
    const std::vector<Case> cases = {
        {"b.wav", {stopped}, 1, false},
        {"b.txt", {CountLine(2)}, 2, true},
    };
    bool unprivileged = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unreadable);
        const TempDir dir;
        const auto waves = dir.Path() / "waves";
        std::filesystem::create_directory(waves);
        WriteFile(waves / "a.wav", WaveOf(Sound(10, 1)));
        WriteFile(waves / c.unreadable, WaveOf(Sound(11, 2)));
        WriteFile(waves / "c.wav", WaveOf(Sound(12, 3)));
        std::filesystem::permissions(waves / c.unreadable, std::filesystem::perms::none);
        // Only a user other than root may not read a file.
        const ScriptedRun run(
            "folder " + waves.string() + "\ncancel\nclick " + kRepack + "\ndump after\nquit\n",
            dir.Path(), ScriptedRun::AsUnprivilegedUser{});
        if (run.Status() == kCouldNotDropPrivileges) {
            unprivileged = false;
            continue;
        }
        ASSERT_EQ(run.Status(), 0);
        const std::vector<std::string> texts = Expand(c.msgboxes, {{"waves", waves.string()}});
        std::vector<std::string> boxes;
        for (const std::string& box : texts) boxes.push_back("msgbox " + box);
        EXPECT_EQ(run.Lines("msgbox "), boxes);
        const QJsonObject dump = run.Dump("after");
        EXPECT_EQ(ScriptedRun::Protocol(dump), texts);
        EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(dump, "ListBoxPC")).size(), c.rows);
        EXPECT_EQ(run.Lines("dialog save ").size(), c.saveDialog ? 1u : 0u);
    }
    if (!unprivileged) GTEST_SKIP() << "no unprivileged user to try it";
}

// A folder the user may not list would end the repack without a word, as a cancel does: the
// repack names it and stops before the scan, the list and the protocol untouched.
TEST(RepackFromWaves, AFolderThatCannotBeListedIsNamed) {
    using std::filesystem::perms;
    const std::vector<std::pair<std::string, perms>> cases = {
        {"no permission at all", perms::none},
        {"may be entered, not listed", perms::owner_exec | perms::group_exec | perms::others_exec},
    };
    for (const auto& [name, permissions] : cases) {
        SCOPED_TRACE(name);
        const TempDir dir;
        const auto waves = dir.Path() / "waves";
        std::filesystem::create_directory(waves);
        WriteFile(waves / "a.wav", WaveOf(Sound(10, 1)));
        std::filesystem::permissions(waves, permissions);
        const ScriptedRun run(
            "folder " + waves.string() + "\nclick " + kRepack + "\ndump after\nquit\n", dir.Path(),
            ScriptedRun::AsUnprivilegedUser{});
        if (run.Status() == kCouldNotDropPrivileges) GTEST_SKIP() << "no unprivileged user";
        ASSERT_EQ(run.Status(), 0);
        EXPECT_EQ(run.Lines("msgbox "),
                  std::vector<std::string>{"msgbox Cannot open '" + waves.string() +
                                           "/': permission denied."});
        const QJsonObject dump = run.Dump("after");
        EXPECT_EQ(ScriptedRun::Protocol(dump), std::vector<std::string>{});
        EXPECT_EQ(run.Lines("dialog save ").size(), 0u);
    }
}

TEST(RepackFromWaves, EndsAndRefusals) {
    for (const WaveCase& c : Cases()) CheckWaveCase(c, kRepack);
}

// A folder of WAVE files Wave000.wav to Wave010.wav and an earlier output new.cc2 beside it, for
// runs in which the system fails a call on one of them. Wave002.wav holds 2.5 MB of samples, so
// that its copy takes several reads.
class FailingWaveFolder {
  public:
    FailingWaveFolder() {
        std::filesystem::create_directory(Waves());
        for (std::size_t i = 0; i < 11; ++i) {
            sounds_.push_back(Sound(i == 2 ? 2500000 : 10 + i, static_cast<std::uint32_t>(i)));
            WriteFile(Wave(i), WaveOf(sounds_.back()));
        }
        WriteFile(Output(), Earlier());
    }

    std::filesystem::path Waves() const { return folder_.File("waves"); }
    std::filesystem::path Wave(std::size_t i) const {
        return Waves() / ("Wave" + EntryNumber(i) + ".wav");
    }
    std::filesystem::path Output() const { return folder_.File("new.cc2"); }
    std::string Script() const {
        return "folder " + Waves().string() + "\nsave " + Output().string() + "\nclick " + kRepack +
               "\ndump after\nquit\n";
    }
    // The file a whole repack writes.
    Bytes Repacked() const { return PcSoundFile(sounds_); }
    std::vector<std::string> Names() const { return folder_.Names(); }

  private:
    ConversionFolder folder_;
    std::vector<PcSound> sounds_;
};

// What a run with a failed call showed and left.
struct FailedRun {
    int status = -1;
    bool injected = false;
    std::vector<std::string> msgboxes;  // texts only
    std::vector<std::string> protocol;
    std::size_t rows = 0;  // of ListBoxPC
    bool saveDialog = false;
    Bytes output;
    std::vector<std::string> names;
};

FailedRun RunFailing(const FailingWaveFolder& folder, const InjectedFailure& failure) {
    WriteFile(folder.Output(), Earlier());
    const TempDir runFolder;
    const ScriptedRun run(folder.Script(), runFolder.Path(), failure);
    FailedRun result;
    result.status = run.Status();
    result.injected = run.FailureInjected();
    for (const auto& line : run.Lines("msgbox ")) result.msgboxes.push_back(line.substr(7));
    if (result.status == 0) {
        const QJsonObject dump = run.Dump("after");
        result.protocol = ScriptedRun::Protocol(dump);
        result.rows = ScriptedRun::Rows(ScriptedRun::Control(dump, "ListBoxPC")).size();
    }
    result.saveDialog = !run.Lines("dialog save ").empty();
    result.output = ReadFile(folder.Output());
    result.names = folder.Names();
    return result;
}

// The system fails one open or read of Wave002.wav, at the scan, at the check before the save
// dialog, or while its samples are copied: the repack stops naming the file and the system's
// reason, and the earlier output stays as it was. Before, a failed open or header read at the
// scan passed the file over, so that every later file took the entry of the one before; a
// failed open for the copy said only that the file "cannot be opened"; a failed header read
// there was taken for a changed header. The cases are every open and read the repack makes on
// the file (counted first), and the scan's open with each error a system out of descriptors
// or a bad disk gives.
TEST(RepackFromWaves, AFailedOpenOrReadOfAWaveFileStopsTheRepackNamingIt) {
    if (!kInjectionWorks) GTEST_SKIP() << "injection needs x86_64";
    const FailingWaveFolder folder;
    const std::filesystem::path wave = folder.Wave(2);
    {
        const TempDir runFolder;
        const ScriptedRun opens(folder.Script(), runFolder.Path(), {wave, FailedCall::kOpen, 0, 0});
        const ScriptedRun reads(folder.Script(), runFolder.Path(), {wave, FailedCall::kRead, 0, 0});
        ASSERT_EQ(ReadFile(folder.Output()), folder.Repacked());
        // The scan, the check, the copy; each reads the header, the copy its samples in pieces.
        ASSERT_EQ(opens.InjectedCalls(), 3);
        ASSERT_EQ(reads.InjectedCalls(), 6);
    }
    // The message names the file and the system's reason; it ends the scan and the check
    // before the save dialog, and the copy without the output.
    const auto message = [&](const InjectedFailure& failure, bool copying) {
        return "Cannot repack, 'Wave002.wav': Cannot " + CallName(failure.call) + " '" +
               wave.string() + "': " + std::strerror(failure.error) + "." +
               (copying ? " '" + folder.Output().string() + "' was not written."
                        : " Process stopped.");
    };
    enum class Stage { kScan, kCheck, kCopy };
    struct Case {
        std::string name;
        FailedCall call;
        int error;
        int nth;
        Stage stage;
    };
    const std::vector<Case> cases = {
        {"scan: open, no descriptors left", FailedCall::kOpen, EMFILE, 1, Stage::kScan},
        {"scan: open, none left in the system", FailedCall::kOpen, ENFILE, 1, Stage::kScan},
        {"scan: open, bad disk", FailedCall::kOpen, EIO, 1, Stage::kScan},
        {"scan: header read", FailedCall::kRead, EIO, 1, Stage::kScan},
        {"check: open", FailedCall::kOpen, EMFILE, 2, Stage::kCheck},
        {"check: header read", FailedCall::kRead, EIO, 2, Stage::kCheck},
        {"copy: open", FailedCall::kOpen, EMFILE, 3, Stage::kCopy},
        {"copy: header read", FailedCall::kRead, EIO, 3, Stage::kCopy},
        {"copy: first read of the samples", FailedCall::kRead, EIO, 4, Stage::kCopy},
        {"copy: a read in the middle of the samples", FailedCall::kRead, EIO, 5, Stage::kCopy},
        {"copy: last read of the samples", FailedCall::kRead, EIO, 6, Stage::kCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InjectedFailure failure{wave, c.call, c.error, c.nth};
        const FailedRun run = RunFailing(folder, failure);
        ASSERT_EQ(run.status, 0);
        EXPECT_TRUE(run.injected);
        const std::string stopped = message(failure, c.stage == Stage::kCopy);
        const std::vector<std::string> expected =
            c.stage == Stage::kScan ? std::vector<std::string>{stopped}
                                    : std::vector<std::string>{CountLine(11), stopped};
        EXPECT_EQ(run.msgboxes, expected);
        EXPECT_EQ(run.protocol, expected);  // and no "repacked" line
        // The scan stops at the file: the two before it are listed.
        EXPECT_EQ(run.rows, c.stage == Stage::kScan ? 2u : 11u);
        EXPECT_EQ(run.saveDialog, c.stage == Stage::kCopy);
        EXPECT_EQ(run.output, Earlier());
        EXPECT_EQ(run.names, (std::vector<std::string>{"new.cc2", "waves"}));
    }
}

// A folder whose listing the system fails (no descriptor left for it, a bad disk): the repack
// named no file and said "sorry, no valid *.wav files found for import.", or, when the listing
// broke off after a part, repacked that part over the earlier output. It stops naming the
// folder and the reason, before the list is emptied and before the save dialog.
TEST(RepackFromWaves, AFolderWhoseListingFailsStopsTheRepackNamingIt) {
    if (!kInjectionWorks) GTEST_SKIP() << "injection needs x86_64";
    const FailingWaveFolder folder;
    const std::filesystem::path waves = folder.Waves();
    // Enough files with long names that the folder is read in several pieces.
    for (std::size_t i = 0; i < 1200; ++i) {
        WriteFile(waves / ("Wave" + std::string(60, 'x') + std::to_string(10000 + i) + ".wav"),
                  WaveOf(Sound(3, static_cast<std::uint32_t>(i))));
    }
    const TempDir countFolder;
    const ScriptedRun counted(folder.Script(), countFolder.Path(),
                              {waves, FailedCall::kRead, 0, 0});
    ASSERT_GE(counted.InjectedCalls(), 3) << "the folder is read in one piece";

    const std::string cannot =
        "Cannot repack, 'waves': Cannot read the folder '" + waves.string() + "/': ";
    struct Case {
        std::string name;
        InjectedFailure failure;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"its open, no descriptors left",
         {waves, FailedCall::kOpen, EMFILE, 1},
         cannot + "Too many open files. Process stopped."},
        {"its first read",
         {waves, FailedCall::kRead, EIO, 1},
         cannot + "Input/output error. Process stopped."},
        {"a read after the first piece",
         {waves, FailedCall::kRead, EIO, 2},
         cannot + "Input/output error. Process stopped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FailedRun run = RunFailing(folder, c.failure);
        ASSERT_EQ(run.status, 0);
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.msgboxes, std::vector<std::string>{c.message});
        EXPECT_EQ(run.protocol, std::vector<std::string>{c.message});
        EXPECT_FALSE(run.saveDialog);
        EXPECT_EQ(run.output, Earlier());
        EXPECT_EQ(run.names, (std::vector<std::string>{"new.cc2", "waves"}));
    }
}

// A program that runs out of descriptors, as under `prlimit --nofile`: each limit from the
// lowest the program starts with up to the first under which the repack succeeds. Wherever an
// open fails, the repack says that there are too many open files and leaves the earlier output
// as it was; it never passes the files over ("sorry, no valid *.wav files found for import."),
// nor tells that a file "cannot be opened" without why. Which opens fail at a limit depends on
// what the system and its libraries hold open.
TEST(RepackFromWaves, RunningOutOfDescriptorsIsNamed) {
    if (kAddressSanitizer) {
        // UBSan reads /proc/self/maps to check an object's type: out of descriptors, its own
        // checks fail before the program's opens do.
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
    }
    const FailingWaveFolder folder;
    bool failed = false;
    bool succeeded = false;
    for (int limit = 4; limit <= 64 && !succeeded; ++limit) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        WriteFile(folder.Output(), Earlier());
        const TempDir runFolder;
        const ScriptedRun run(folder.Script(), runFolder.Path(),
                              ScriptedRun::DescriptorLimit{limit});
        if (run.Lines("dialog folder ").empty()) continue;  // it could not start
        ASSERT_EQ(run.Status(), 0);
        const QJsonObject dump = run.Dump("after");
        const std::vector<std::string> protocol = ScriptedRun::Protocol(dump);
        if (!protocol.empty() && protocol.back() == Repacked(11)) {
            EXPECT_EQ(ReadFile(folder.Output()), folder.Repacked());
            succeeded = true;
            continue;
        }
        failed = true;
        const std::vector<std::string> boxes = run.Lines("msgbox ");
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find("Too many open files"), std::string::npos) << boxes.back();
        EXPECT_EQ(ScriptedRun::Protocol(dump).back(), boxes.back().substr(7));
        EXPECT_EQ(ReadFile(folder.Output()), Earlier());
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.cc2", "waves"}));
    }
    EXPECT_TRUE(succeeded);
    if (!failed) GTEST_SKIP() << "no limit let the program start and then failed an open";
}

}  // namespace
