// "Convert MAC to PC" in scripted runs: the game's set converted completely, the round trip
// back to the Mac file, and every way the operation can end early.
#include <gtest/gtest.h>

#include "ConversionRun.h"

namespace {

using namespace soundset;

// A 16-bit word of a header as the operation reads it: sign-extended.
std::int32_t Word(std::int32_t value) {
    // The low 16 bits are read as signed: 44100 is 0xAC44 and becomes -21436, while 88200 & 0xFFFF
    // is 22664 and stays positive.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// 323 entries like the game's: standard headers at two rates, a few extended 16-bit ones with
// a byte rate whose word is negative when sign-extended, an extended 8-bit one, a header with
// init options 0x80 and, unless the set must survive the round trip, an 'E0' entry of 16 bits.
std::vector<MacSound> GameSet(bool roundTrip) {
    std::vector<MacSound> sounds(323);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        MacSound& sound = sounds[i];
        // Sample counts cycle from 20 to 56, and each entry's bytes are seeded by its index.
        sound.samples = Samples(20 + i % 37, static_cast<std::uint32_t>(i));
        // Odd indexes play at 11025, even ones at 22050.
        sound.rate = i % 2 ? 11025 : 22050;
        // Indexes 3, 53, ..., 303 are seven extended 16-bit entries whose byte rate 44100 turns
        // negative as a word.
        if (i % 50 == 3) {
            sound = {0xC0, 11025, 44100, 16, Samples(41 + i % 8, static_cast<std::uint32_t>(i))};
        } else if (i == 13) {
            // Entry 13 differs from a standard entry only in its init options and byte rate.
            sound.initOptions = 0xC0;
            sound.byteRate = 22050;
        } else if (i == 12) {
            // In the round trip entry 12 carries 0xA0 instead, so the set that is compared byte
            // for byte holds no 0x80 header.
            sound.initOptions = roundTrip ? 0xA0 : 0x80;
            sound.rate = 44100;
        } else if (i == 7 && !roundTrip) {
            // 88200 is masked to 16 bits before it is stored: 22664.
            sound = {0xE0, 22050, 88200 & 0xFFFF, 16, Samples(64, 7)};
        }
    }
    return sounds;
}

std::vector<std::string> RowOf(std::size_t i, const MacSound& sound, std::int64_t offset,
                               const std::string& name) {
    // The expected PC directory row for one sound: standard entries repeat the rate as byte rate
    // and list 8 bits, while extended ones list their own byte rate and bits, both as
    // sign-extended words.
    const bool extended = IsExtended(sound.initOptions);
    const std::int32_t rate = Word(sound.rate);
    const std::int32_t byteRate = extended ? Word(sound.byteRate) : rate;
    return {EntryNumber(i),
            name,
            Hex(offset) + "h",
            std::to_string(sound.samples.size()),
            extended ? "2h" : "1h",
            "1h",
            Hex(rate) + ":0h",
            Hex(byteRate) + ":0h",
            extended ? "2" : "1",
            std::to_string(extended ? Word(sound.bits) : 8),
            "0h"};
}

std::vector<PcSound> PcSet(const std::vector<MacSound>& sounds) {
    std::vector<PcSound> pc;
    for (const MacSound& sound : sounds) pc.push_back(PcOf(sound));
    return pc;
}

TEST(ConvertMac2PC, GameSetIsListedReportedAndWrittenByteForByte) {
    const std::vector<MacSound> sounds = GameSet(false);
    const ConversionFolder folder;
    const auto input = folder.File("CC Sounds");
    const auto output = folder.File("Sounds.cc2");
    WriteFile(input, MacSoundFile(sounds));

    const CaseResult run = folder.Run("open " + input.string() + "\nsave " + output.string() +
                                      "\nclick PushButtonMacToPC");
    ASSERT_EQ(run.status, 0);
    // The written file must equal PcSoundFile of the same sounds, byte for byte.
    EXPECT_EQ(ReadFile(output), PcSoundFile(PcSet(sounds)));

    ASSERT_EQ(run.pcRows.size(), sounds.size());
    // gSoundList may hold more names than there are entries; row i takes name i.
    ASSERT_GE(run.gSoundList.size(), sounds.size());
    // Images follow a 16-byte header and 28 bytes per entry, so entry 0 starts at 16 + 28 * 323 =
    // 9060; each later offset adds the previous entry's sample count, since the PC file holds
    // samples only.
    std::int64_t offset = 16 + 28 * 323;
    std::size_t mono = 0;
    std::vector<std::string> protocol;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(run.pcRows[i], RowOf(i, sounds[i], offset, run.gSoundList[i]));
        EXPECT_EQ(run.pcAlignments[i], (std::vector<int>{0, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
        offset += static_cast<std::int64_t>(sounds[i].samples.size());
        // Only entries that are not extended count as mono, and the report quotes this count.
        if (!IsExtended(sounds[i].initOptions)) ++mono;
        const std::string number = std::to_string(i);
        // The 'E0' warning is pushed before the bit-depth error, so entry 7 gives both lines in
        // that order.
        if (sounds[i].initOptions == 0xE0) {
            protocol.push_back("Warning: entry #" + number + " is 'E0hex' (16-bit) encoded.");
        }
        if (IsExtended(sounds[i].initOptions) && sounds[i].bits > 8) {
            protocol.push_back("Error: entry #" + number + " is encoded in " +
                               std::to_string(sounds[i].bits) +
                               "-bit, this is not allowed in PC-sound-files for CC2.");
        }
    }
    const std::string report = "PC-file was written to '" + output.string() + "' with " +
                               std::to_string(mono) + " entries in mono.";
    protocol.push_back(report);
    protocol.push_back("323 entries written to PC file.");
    EXPECT_EQ(run.protocol, protocol);
    EXPECT_EQ(run.report, report);
    EXPECT_EQ(run.wasWritten, "323 entries written to PC file.");

    std::vector<std::string> transcript = {
        "dialog open \"\" -> " + input.string(),
        "dialog save \"Save in CC2-PC format\" -> " + output.string(),
        "progress ProgressBar2 visible", "progress ProgressBar2 maximum 323"};
    // The bar steps from 1 to 322 only and is never set to 0 or to its maximum of 323.
    for (int i = 1; i < 323; ++i) {
        transcript.push_back("progress ProgressBar2 value " + std::to_string(i));
    }
    transcript.push_back("progress ProgressBar2 hidden");
    EXPECT_EQ(run.transcript, transcript);
}

TEST(ConvertMac2PC, RoundTripGivesBackTheMacFileOfThisProgramsHeaders) {
    const ConversionFolder folder;
    const auto mac = folder.File("CC Sounds");
    // GameSet(true) has no 'E0' entry and uses 0xA0 for entry 12, so every header can come back as
    // written.
    const Bytes original = MacSoundFile(GameSet(true));
    WriteFile(mac, original);
    const CaseResult run =
        folder.Run("open " + mac.string() + "\nsave " + folder.File("Sounds.cc2").string() +
                   "\nclick PushButtonMacToPC\nopen " + folder.File("Sounds.cc2").string() +
                   "\nsave " + folder.File("back").string() + "\nclick PushButtonPCtoMAC");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    // Converting back must give the exact Mac file, header for header.
    EXPECT_EQ(ReadFile(folder.File("back")), original);
    EXPECT_EQ(run.wasWritten, "323 entries written to MAC file.");
}

// Three small entries of 8 bits.
Bytes ThreeEntries() {
    std::vector<MacSound> sounds(3);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // Sample counts are 10, 11 and 12, each entry seeded by its index.
        sounds[i].samples = Samples(10 + i, static_cast<std::uint32_t>(i));
    }
    return MacSoundFile(sounds);
}

std::string Closing(std::int64_t count) {
    return std::to_string(count) + " entries written to PC file.";
}

std::string Refusal(const std::string& problem) {
    // The refusal text names the input 'in.snd', the name CheckCase is given.
    return "Cannot convert 'in.snd', " + problem + " Process stopped.";
}

// The expected 16-byte PC header with no entries after it: the count as written, then 69 and two
// zero words.
Bytes PcHeader(std::int32_t count) {
    Bytes header;
    Le32(header, count);
    Le32(header, 69);
    Le32(header, 0);
    Le32(header, 0);
    return header;
}

std::vector<ConversionCase> Cases() {
    const std::string write = "open {in}\nsave {out}";
    const std::string written0 = "PC-file was written to '{out}' with 0 entries in mono.";
    std::vector<ConversionCase> cases;

    // A count of 0 still writes a header, shows the bar and ends with the closing line.
    cases.push_back({.name = "count 0",
                     .makeInput = Writes(MacSoundFile({})),
                     .answers = write,
                     .msgboxes = {CountBox(0)},
                     .protocol = {written0, Closing(0)},
                     .rows = 0,
                     .output = PcHeader(0),
                     .report = written0,
                     .progressShown = true});
    // A file holding only a count of -5: the header and closing line carry -5 unchanged, while no
    // rows are listed and no entries are mono.
    Bytes negative;
    Be32(negative, -5);
    cases.push_back({.name = "negative count",
                     .makeInput = Writes(negative),
                     .answers = write,
                     .msgboxes = {CountBox(-5)},
                     .protocol = {written0, Closing(-5)},
                     .rows = 0,
                     .output = PcHeader(-5),
                     .report = written0,
                     .progressShown = true});

    // 1400 is the largest count accepted; each entry holds one sample, its index cut to a byte.
    std::vector<MacSound> most(1400);
    for (std::size_t i = 0; i < most.size(); ++i) most[i].samples = {static_cast<std::uint8_t>(i)};
    const std::string written1400 = "PC-file was written to '{out}' with 1400 entries in mono.";
    cases.push_back({.name = "1400 entries",
                     .makeInput = Writes(MacSoundFile(most)),
                     .answers = write,
                     .msgboxes = {CountBox(1400)},
                     .protocol = {written1400, Closing(1400)},
                     .rows = 1400,
                     .output = PcSoundFile(PcSet(most)),
                     .report = written1400,
                     .progressShown = true});
    Bytes tooMany;
    Be32(tooMany, 1401);
    // There is room for 1401 directory entries of 8 bytes plus 100 more bytes, so only the count
    // can cause the refusal, which comes before any row is listed.
    tooMany.resize(4 + 8 * 1401 + 100);
    cases.push_back(
        {.name = "1401 entries stop before listing",
         .makeInput = Writes(tooMany),
         .answers = "open {in}",
         .msgboxes = {CountBox(1401), "Cannot process more than 1400 entries. Process stopped."},
         .protocol = {"Cannot process more than 1400 entries. Process stopped."}});

    // Broken images: entry 1's size below its header, entry 2 reaching past the end, entry 0
    // beginning outside the file.
    Bytes shortImage = ThreeEntries();
    // Byte 4 + 8 + 4 = 16 is entry 1's size field (after the count, entry 0's eight bytes and
    // entry 1's offset); 30 is below the 42-byte header.
    SetBe32(shortImage, 4 + 8 + 4, 30);
    const std::string shortText =
        Refusal("entry #1: its image has 30 bytes, fewer than its sound header of 42 bytes.");
    cases.push_back({.name = "image shorter than its header",
                     .makeInput = Writes(shortImage),
                     .answers = "open {in}",
                     .msgboxes = {CountBox(3), shortText},
                     .protocol = {shortText},
                     .rows = 3});
    Bytes longImage = ThreeEntries();
    // Byte 24 is entry 2's size field; entry 2 holds 42 + 12 bytes, so a size of 64 reaches 10
    // bytes past the end of the file.
    SetBe32(longImage, 4 + 16 + 4, 42 + 12 + 10);
    const std::string longText = Refusal("entry #2: the file ends 10 bytes before its image ends.");
    cases.push_back({.name = "image past the end of the file",
                     .makeInput = Writes(longImage),
                     .answers = "open {in}",
                     .msgboxes = {CountBox(3), longText},
                     .protocol = {longText},
                     .rows = 3});
    Bytes farImage = ThreeEntries();
    // Byte 4 is entry 0's offset field; offsets count from the end of the 28-byte directory, so
    // the image would begin at 1000000 + 28 = 1000028.
    SetBe32(farImage, 4, 1000000);
    const std::string farText =
        Refusal("entry #0: its image would begin at byte 1000028, outside the file of " +
                std::to_string(farImage.size()) + " bytes.");
    cases.push_back({.name = "image outside the file",
                     .makeInput = Writes(farImage),
                     .answers = "open {in}",
                     .msgboxes = {CountBox(3), farText},
                     .protocol = {farText},
                     .rows = 3});

    // Three entries sharing one image of 1.1 GB (a hole on the disk): the PC file's third
    // offset would pass 2 GB.
    constexpr std::int64_t huge = 1100000000;
    // The PC directory of three entries ends at 16 + 28 * 3 = 100, so the images would sit at 100,
    // 1100000100 and 2200000100; the last is past 2147483647.
    const std::string overflowText = Refusal(
        "entry #2: its offset in the PC sound file would be beyond the 2 GB that the "
        "file's 32-bit offsets reach.");
    cases.push_back({.name = "offsets beyond 32 bits",
                     .makeInput =
                         [](const std::filesystem::path& path) {
                             Bytes file;
                             Be32(file, 3);
                             for (int i = 0; i < 3; ++i) {
                                 // Each entry points at offset 0 with size huge, so all three
                                 // share one image.
                                 Be32(file, 0);
                                 Be32(file, huge);
                             }
                             const Bytes image = MacImage({0xA0, 22050, 0, 8, {}});
                             file.insert(file.end(), image.begin(), image.end());
                             // The file is sparse: 28 + huge bytes long, with only the directory
                             // and one image header written.
                             WriteSparseFile(path, file, static_cast<std::uintmax_t>(28 + huge));
                         },
                     .answers = "open {in}",
                     .msgboxes = {CountBox(3), overflowText},
                     .protocol = {overflowText},
                     .rows = 3});

    std::vector<MacSound> big(2);
    // A first entry of three million samples makes a large input for the shared cases.
    big[0].samples = Samples(3000000, 1);
    big[1].samples = Samples(10, 2);
    // CommonCases supplies the shared ends from a small input, a large input and the builder of
    // the closing line.
    for (ConversionCase& c : CommonCases(ThreeEntries(), MacSoundFile(big), Closing, "")) {
        cases.push_back(std::move(c));
    }
    return cases;
}

// A failure shows in place of its run's closing line only: the next run that writes its file
// ends with the closing line again.
TEST(ConvertMac2PC, AFailureIsNotCarriedIntoTheNextRun) {
    const ConversionFolder folder;
    const auto input = folder.File("in.snd");
    const auto output = folder.File("out");
    WriteFile(input, ThreeEntries());
    // The first conversion saves onto its own input and is refused; the second one writes to out.
    const CaseResult run = folder.Run("open " + input.string() + "\nsave " + input.string() +
                                      "\nclick PushButtonMacToPC\nopen " + input.string() +
                                      "\nsave " + output.string() + "\nclick PushButtonMacToPC");
    ASSERT_EQ(run.status, 0);
    const std::string replaces = "The output must not replace the input: '" + input.string() +
                                 "' is the file being converted. Choose another name; nothing "
                                 "was written.";
    const std::string report =
        "PC-file was written to '" + output.string() + "' with 3 entries in mono.";
    // The refusal is recorded once, and then the second run's report and closing line follow as
    // usual.
    EXPECT_EQ(run.protocol, (std::vector<std::string>{replaces, report, Closing(3)}));
    EXPECT_EQ(run.wasWritten, Closing(3));
}

TEST(ConvertMac2PC, EndsAndRefusals) {
    // Each case runs with in.snd as the input name that the texts built by Refusal quote.
    for (const ConversionCase& c : Cases()) CheckCase(c, "PushButtonMacToPC", "in.snd");
}

}  // namespace
