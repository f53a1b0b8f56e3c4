// "Convert PC to MAC" in scripted runs: the game's set converted completely, and every way the
// operation can end early.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ConversionRun.h"
#include "ProgressPercent.h"
#include "Unprivileged.h"

namespace {

using namespace soundset;

// The listing's row: the rates' low halves masked, as the reader holds them.
std::vector<std::string> RowOf(std::size_t i, const PcSound& sound, std::int64_t offset,
                               const std::string& name) {
    // Splits a 32-bit value into its low 16 bits and the value shifted right by 16; for 22050 the
    // low half is 22050 and the high half 0, so the cell is the hex of 22050, a colon, the hex of
    // 0 and "h".
    const auto rate = [](std::int32_t value) {
        return Hex(value & 0xFFFF) + ":" + Hex(value >> 16) + "h";
    };
    // Eleven cells, as many as the alignments checked per row below; the sixth is "1h" for every
    // sound, whatever its fields.
    return {EntryNumber(i),
            name,
            Hex(offset) + "h",
            std::to_string(sound.samples.size()),
            Hex(sound.channels) + "h",
            "1h",
            rate(sound.rate),
            rate(sound.byteRate),
            std::to_string(sound.blockAlign),
            std::to_string(sound.bits),
            Hex(sound.unknown7) + "h"};
}

// Converts each PC record with MacOf in input order, so entry i of the expected Mac file comes
// from sound i.
std::vector<MacSound> MacSet(const std::vector<PcSound>& sounds) {
    std::vector<MacSound> mac;
    for (const PcSound& sound : sounds) mac.push_back(MacOf(sound));
    return mac;
}

TEST(ConvertPC2Mac, GameSetIsListedReportedAndWrittenByteForByte) {
    const std::vector<PcSound> sounds = PcGameSet();
    // The offsets are kept so that each row's offset cell can be compared with the offset the file
    // was written with.
    const std::vector<std::int64_t> offsets = OffsetsWithStray(sounds, 30, 0);
    const ConversionFolder folder;
    const auto input = folder.File("Sounds.cc2");
    const auto output = folder.File("CC sounds");
    WriteFile(input, PcSoundFile(sounds, offsets));

    // The answers are queued before the click and used in order: the open dialog takes the input,
    // then the save dialog takes the output path.
    const CaseResult run = folder.Run("open " + input.string() + "\nsave " + output.string() +
                                      "\nclick PushButtonPCtoMAC");
    // Stops here on a failed run, so the output is never read after a run that did not finish.
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(output), MacSoundFile(MacSet(sounds)));

    // Asserted before the loop indexes pcRows, pcAlignments and gSoundList by i; gSoundList may
    // hold more names than there are sounds, and only the first sounds.size() are used.
    ASSERT_EQ(run.pcRows.size(), sounds.size());
    ASSERT_GE(run.gSoundList.size(), sounds.size());
    // Counts the records with a block alignment of 1, the number the report gives as entries in
    // mono.
    std::size_t mono = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(run.pcRows[i], RowOf(i, sounds[i], offsets[i], run.gSoundList[i]));
        EXPECT_EQ(run.pcAlignments[i], (std::vector<int>{0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
        if (sounds[i].blockAlign == 1) ++mono;
    }
    const std::string report = "MAC-file was written to '" + output.string() + "' with " +
                               std::to_string(mono) + " entries in mono.";
    // The closing line's 323 is written out rather than taken from sounds.size(), so it holds only
    // while PcGameSet has 323 records.
    EXPECT_EQ(run.protocol, (std::vector<std::string>{report, "323 entries written to MAC file."}));
    EXPECT_EQ(run.report, report);
    EXPECT_EQ(run.wasWritten, "323 entries written to MAC file.");

    // The bar counts percent; its Value starts at 0 and its Maximum at 100 already.
    std::vector<std::string> transcript = {
        "dialog open \"\" -> " + input.string(),
        "dialog save \"Save in CC2-MAC format\" -> " + output.string()};
    // The bar's lines come after both dialog lines, because the conversion starts only once both
    // dialogs are answered.
    for (const auto& line : progress::BarLines("ProgressBar2", progress::GameSetBarValues())) {
        transcript.push_back(line);
    }
    EXPECT_EQ(run.transcript, transcript);
}

// Three small entries of 8 bits.
std::vector<PcSound> Three() {
    // Entry i gets 10 + i samples built from seed i, so the three entries differ in length: 10, 11
    // and 12.
    std::vector<PcSound> sounds(3);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].samples = Samples(10 + i, static_cast<std::uint32_t>(i));
    }
    return sounds;
}

// Passes the count through as given, so a negative count gives a closing line such as "-3 entries
// written to MAC file."
std::string Closing(std::int64_t count) {
    return std::to_string(count) + " entries written to MAC file.";
}

// The input's name is fixed as 'in.cc2', the name CheckCase is given for each case.
std::string Refusal(const std::string& problem) {
    return "Cannot convert 'in.cc2', " + problem + " Process stopped.";
}

// A Mac file holding only the big-endian 32-bit count and no entries; a count of -3 is expected in
// the output as it stands.
Bytes MacCount(std::int32_t count) {
    Bytes bytes;
    Be32(bytes, count);
    return bytes;
}

std::vector<ConversionCase> Cases() {
    const std::string write = "open {in}\nsave {out}";
    const std::string written0 = "MAC-file was written to '{out}' with 0 entries in mono.";
    std::vector<ConversionCase> cases;

    cases.push_back({.name = "count 0",
                     .makeInput = Writes(PcSoundFile({})),
                     .answers = write,
                     .msgboxes = {CountBox(0)},
                     .protocol = {written0, Closing(0)},
                     .rows = 0,
                     .output = MacCount(0),
                     .report = written0,
                     .progressShown = true});
    // Overwrites the little-endian count at byte 0 with -3; the report still says 0 entries in
    // mono while the closing line says -3.
    Bytes negative = PcSoundFile({});
    SetLe32(negative, 0, -3);
    cases.push_back({.name = "negative count",
                     .makeInput = Writes(negative),
                     .answers = write,
                     .msgboxes = {CountBox(-3)},
                     .protocol = {written0, Closing(-3)},
                     .rows = 0,
                     .output = MacCount(-3),
                     .report = written0,
                     .progressShown = true});

    // 401 entries of one sample each; the byte value i wraps past 255, and 401 is the largest
    // count that is converted.
    std::vector<PcSound> capacity(401);
    for (std::size_t i = 0; i < capacity.size(); ++i) {
        capacity[i].samples = {static_cast<std::uint8_t>(i)};
    }
    const std::string written401 = "MAC-file was written to '{out}' with 401 entries in mono.";
    cases.push_back({.name = "401 entries",
                     .makeInput = Writes(PcSoundFile(capacity)),
                     .answers = write,
                     .msgboxes = {CountBox(401)},
                     .protocol = {written401, Closing(401)},
                     .rows = 401,
                     .output = MacSoundFile(MacSet(capacity)),
                     .report = written401,
                     .progressShown = true});
    // With 402 entries the run stops after the count box, so only the open dialog is answered and
    // no rows are given.
    std::vector<PcSound> beyond(402);
    const std::string tooMany = "Cannot process more than 401 entries. Process stopped.";
    cases.push_back({.name = "402 entries stop before listing",
                     .makeInput = Writes(PcSoundFile(beyond)),
                     .answers = "open {in}",
                     .msgboxes = {CountBox(402), tooMany},
                     .protocol = {tooMany}});

    const Bytes three = PcSoundFile(Three());
    // Files that cannot supply what their records promise.
    AddRefusedPcInputCases(cases, three, Refusal);

    // Two entries of 1.1 GB (a hole on the disk): the Mac file's third image offset would pass
    // 2 GB.
    const std::string overflowText = Refusal(
        "entry #2: its offset in the Mac sound file would be beyond the 2 GB that the "
        "file's 32-bit offsets reach.");
    // Each record is 28 bytes, starting at byte 16, with its size at the record's start; two sizes
    // of 1,100,000,000 put the third image at 2,200,000,000, past 2,147,483,648.
    cases.push_back({.name = "offsets beyond 32 bits",
                     .makeInput =
                         [](const std::filesystem::path& path) {
                             const std::int64_t huge = 1100000000;
                             Bytes file = PcSoundFile(std::vector<PcSound>(3));
                             SetLe32(file, 16, huge);
                             SetLe32(file, 16 + 28, huge);
                             // Extends the file by both sizes as a sparse hole, so the records'
                             // sizes fit within the file and only the offset check can refuse it.
                             WriteSparseFile(path, file, file.size() + 2 * huge);
                         },
                     .answers = "open {in}",
                     .msgboxes = {CountBox(3), overflowText},
                     .protocol = {overflowText},
                     .rows = 3});

    // The status says the write failed.
    std::vector<PcSound> big(2);
    // A first entry of 3,000,000 samples, given to CommonCases along with kWriteFailed.
    big[0].samples = Samples(3000000, 1);
    big[1].samples = Samples(10, 2);
    for (ConversionCase& c : CommonCases(three, PcSoundFile(big), Closing, kWriteFailed)) {
        cases.push_back(std::move(c));
    }
    return cases;
}

// Run by a user who is not root: an output that user replaces keeps its permissions (a private
// file stays private); one that user may not write to is refused before anything is written, and
// the message box says why.
TEST(ConvertPC2Mac, ReplacedOutputKeepsItsPermissionsAndAWriteProtectedOneIsRefused) {
    std::vector<PcSound> three(3);
    for (std::size_t i = 0; i < three.size(); ++i) {
        three[i].samples = Samples(10 + i, static_cast<std::uint32_t>(i));
    }
    for (const mode_t mode : {mode_t{0600}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        const TempDir dir;
        // The folder is opened to 0755 so the other user can enter it and read the input.
        std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
        const auto input = dir.Path() / "Sounds.cc2";
        const auto output = dir.Path() / "CC sounds";
        WriteFile(input, PcSoundFile(three));
        // The bytes "old" let the final check tell whether the output was replaced.
        WriteFile(output, Bytes{'o', 'l', 'd'});
        std::filesystem::permissions(output, std::filesystem::perms(mode));
        ASSERT_TRUE(HandOver(output));
        const ScriptedRun run("open " + input.string() + "\nsave " + output.string() +
                                  "\nclick PushButtonPCtoMAC\nquit\n",
                              dir.Path(), ScriptedRun::AsUnprivilegedUser{});
        // Skips the mode when the run cannot change to another user.
        if (run.Status() == kCouldNotDropPrivileges) GTEST_SKIP() << "no other user";
        ASSERT_EQ(run.Status(), 0);
        struct stat after {};
        // lstat reads the path itself; the 07777 mask keeps the permission and special bits and
        // drops the file type.
        ASSERT_EQ(::lstat(output.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
        // The owner is checked against kUnprivilegedId only when the tests run as root.
        if (RunningAsRoot()) {
            EXPECT_EQ(after.st_uid, kUnprivilegedId);
        }
        std::vector<std::string> boxes = {"msgbox " + CountBox(3)};
        // Only the write-protected output adds the refusal box, and it comes after the count box.
        if (mode == 0444) {
            boxes.push_back("msgbox cannot create output file. '" + output.string() +
                            "' cannot be replaced: you may not write to it (permission denied).");
        }
        EXPECT_EQ(run.Lines("msgbox "), boxes);
        const Bytes old = {'o', 'l', 'd'};
        EXPECT_EQ(ReadFile(output), mode == 0444 ? old : MacSoundFile(MacSet(three)));
    }
}

TEST(ConvertPC2Mac, EndsAndRefusals) {
    // Each case is run with the PC-to-MAC button and the input name 'in.cc2'.
    for (const ConversionCase& c : Cases()) CheckCase(c, "PushButtonPCtoMAC", "in.cc2");
}

}  // namespace
