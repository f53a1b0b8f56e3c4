// The "Import single sound" dialog in scripted runs: entries of the open pair replaced by the
// first 'snd ' resource of a chosen file, every refusal leaving the pair as it was, and the
// dialog made anew after Cancel or its close box.
#include <gtest/gtest.h>

#include "ForkPairRun.h"
#include "Ima4Snd.h"

namespace {

using namespace forkpair;
using rt::fixtures::FixtureResource;
using rt::fixtures::Text;
using soundset::MacImage;
using soundset::WriteFile;

const std::string kNoForks = "no resource forks defined to store the new data in.";

std::string Warning(const std::string& id) {
    return "WARNING: sound-ID entered is out of bounds: limit is 322, you entered: " + id;
}

// The new sound: 500 frames, so that playing it shows.
MacSound NewSound() {
    MacSound sound;
    sound.samples = soundset::Samples(500, 99);
    return sound;
}

// A System 7 sound file with a string and two sounds: the first one is the new sound.
std::vector<FixtureResource> Sys7Resources() {
    return {{"STR ", -16396, std::nullopt, 0, Text("\x0Esignature here")},
            mactab::SndResource(3005, "new", MacImage(NewSound())),
            mactab::SndResource(3004, "other", MacImage(PairSound(7)))};
}

// A folder with the 323 entries translated into F1 and F2, and a System 7 sound file "sys7".
class ImportFolder : public TranslatedPair {
  public:
    ImportFolder() { WriteForkFile(File("sys7"), Sys7Resources()); }
    // Imports the file into the entry typed in the dialog.
    std::string Import(const std::string& typed, const std::string& file) const {
        return "click PushButtonImport\ntype ImportWindow.EditFieldImport " + typed + "\nopen " +
               file + "\nclick ImportWindow.PushButton1\n";
    }
    void ExpectPairUnchanged() const {
        EXPECT_EQ(ReadSndResources(File("F1")), PairResources(sounds, 0, 160));
        EXPECT_EQ(ReadSndResources(File("F2")), PairResources(sounds, 161, 322));
    }
};

// The pair's resources of entries first to last with the replaced ones taken out and added
// last, in the order of their import, each with its new image.
std::vector<SndResource> ReplacedBy(const std::vector<MacSound>& sounds, std::size_t first,
                                    std::size_t last,
                                    const std::vector<std::pair<std::size_t, Bytes>>& entries) {
    auto resources = PairResources(sounds, first, last);
    for (const auto& [entry, image] : entries) {
        const int id = static_cast<int>(3000 + entry);
        std::erase_if(resources, [id](const SndResource& r) { return r.id == id; });
        resources.push_back({id, "newSound" + std::to_string(entry), image});
    }
    return resources;
}

// The same with every replaced entry taking the new sound.
std::vector<SndResource> Replaced(const std::vector<MacSound>& sounds, std::size_t first,
                                  std::size_t last, const std::vector<std::size_t>& entries) {
    std::vector<std::pair<std::size_t, Bytes>> replaced;
    for (const std::size_t entry : entries) replaced.emplace_back(entry, MacImage(NewSound()));
    return ReplacedBy(sounds, first, last, replaced);
}

TEST(ImportSound, ReplacesEntriesInTheFileThatHoldsThemAndPlaysThemAtOnce) {
    const ImportFolder folder;
    std::string script = folder.OpenPair();
    for (const char* entry : {"0", "160", "161", "323"}) {
        script += folder.Import(entry, folder.Path("sys7"));
        script += "type EditFieldMacEntryNumber " + std::string(entry) + "\nclick PushButtonPlay\n";
    }
    // The pair's own file as the source: its first sound, entry 1's, read before it goes.
    script += folder.Import("1", folder.Path("F1"));
    const PairRun run = folder.Run(script + "dump dialog\n");

    EXPECT_EQ(run.msgboxes, std::vector<std::string>{Warning("323")});
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>(4, PlayLine(500)));
    auto fork1 = Replaced(folder.sounds, 0, 160, {0, 160});
    // Entry 1 was first now that entry 0 went last: it is replaced by itself.
    fork1.erase(fork1.begin());
    fork1.push_back({3001, "newSound1", MacImage(folder.sounds[1])});
    EXPECT_EQ(ReadSndResources(folder.File("F1")), fork1);
    EXPECT_EQ(ReadSndResources(folder.File("F2")), Replaced(folder.sounds, 161, 322, {161, 323}));
    // The dialog stays open with the last number.
    EXPECT_EQ(
        ScriptedRun::Control(folder.Dumped("dialog"), "EditFieldImport", "ImportWindow")["text"]
            .toString(),
        "1");
}

// A System 7 sound file that "Extract as MAC-snd" wrote, taken into entry 7 of the open pair:
// entry 7 then plays the exported sound, and F1 holds its image as resource 3007.
TEST(ImportSound, TakesAFileThatTheSys7ExportWrote) {
    const ImportFolder folder;
    std::vector<soundset::PcSound> pcSounds(8);
    for (std::size_t i = 0; i < pcSounds.size(); ++i) {
        pcSounds[i].samples = soundset::Samples(600 + i, static_cast<std::uint32_t>(70 + i));
    }
    WriteFile(folder.File("Sounds.cc2"), soundset::PcSoundFile(pcSounds));
    std::filesystem::create_directory(folder.File("out"));
    const std::string exported = folder.Path("out") + "/CC2sound007";

    const PairRun run = folder.Run(
        folder.OpenPair() + "open " + folder.Path("Sounds.cc2") + "\nfolder " + folder.Path("out") +
        "\nclick PushButtonExtractAsMACsnd\n" + folder.Import("7", exported) +
        "type EditFieldMacEntryNumber 7\nclick PushButtonPlay\n");

    EXPECT_EQ(run.msgboxes, std::vector<std::string>{soundset::CountBox(8)});
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{PlayLine(607)});
    auto fork1 = PairResources(folder.sounds, 0, 160);
    std::erase_if(fork1, [](const SndResource& r) { return r.id == 3007; });
    fork1.push_back({3007, "newSound7", MacImage(soundset::MacOf(pcSounds[7]))});
    EXPECT_EQ(ReadSndResources(folder.File("F1")), fork1);
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(folder.sounds, 161, 322));
}

// A file and its own sidecar opened as the pair hold one fork: both imports reach it, and
// neither undoes the other when the fork is written back.
TEST(ImportSound, AFileAndItsOwnSidecarAsThePairAreOneFork) {
    const ImportFolder folder;
    const PairRun run = folder.Run(
        "open " + folder.Path("F1") + "\nopen " + folder.Path("._F1") + "\nclick PushButtonOpen\n" +
        folder.Import("5", folder.Path("sys7")) + folder.Import("200", folder.Path("sys7")));
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    EXPECT_EQ(ReadSndResources(folder.File("F1")), Replaced(folder.sounds, 0, 160, {5, 200}));
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(folder.sounds, 161, 322));
}

// A field that holds no number names no entry (Val would make entry 0 of it, whose sound would
// be lost): an empty one, as a new dialog opens, and words are refused where a negative number
// is, and the pair stays byte for byte as it was once the dialog and the program are closed.
TEST(ImportSound, AFieldWithoutANumberIsRefused) {
    const ImportFolder folder;
    const auto pairFiles = [&] {
        std::vector<Bytes> files;
        for (const char* name : {"F1", "._F1", "F2", "._F2"}) {
            files.push_back(soundset::ReadFile(folder.File(name)));
        }
        return files;
    };
    const auto before = pairFiles();
    const std::string sys7 = folder.Path("sys7");
    const PairRun run = folder.Run(folder.OpenPair() + "click PushButtonImport\nopen " + sys7 +
                                   "\nclick ImportWindow.PushButton1\n" +
                                   folder.Import("abc", sys7) + folder.Import("x12", sys7) +
                                   folder.Import("12abc", sys7) + "close ImportWindow\n");
    EXPECT_EQ(run.msgboxes,
              std::vector<std::string>(4, "no valid sound-ID entered in edit field."));
    EXPECT_EQ(pairFiles(), before);
}

// Numbers import as before: a fraction into the entry of its whole part.
TEST(ImportSound, NumbersInTheFieldImport) {
    const ImportFolder folder;
    const std::string sys7 = folder.Path("sys7");
    const PairRun run = folder.Run(folder.OpenPair() + folder.Import("0", sys7) +
                                   folder.Import("12", sys7) + folder.Import("20.5", sys7));
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    EXPECT_EQ(ReadSndResources(folder.File("F1")), Replaced(folder.sounds, 0, 160, {0, 12, 20}));
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(folder.sounds, 161, 322));
}

// The entries of an AppleSingle or AppleDouble file, as IDs and contents in descriptor order.
std::vector<std::pair<std::uint32_t, rt::Bytes>> AppleEntries(const rt::Bytes& file) {
    using rt::fixtures::Get;
    std::vector<std::pair<std::uint32_t, rt::Bytes>> entries;
    for (std::size_t at = 26; at < 26 + 12 * Get(file, 24, 2); at += 12) {
        const auto begin = file.begin() + static_cast<std::ptrdiff_t>(Get(file, at + 4, 4));
        entries.emplace_back(
            static_cast<std::uint32_t>(Get(file, at, 4)),
            rt::Bytes(begin, begin + static_cast<std::ptrdiff_t>(Get(file, at + 8, 4))));
    }
    return entries;
}

// Sidecars as other programs write them: F1's with its Finder info and fork among 400 entries,
// whose table runs on past the first 4096 bytes, and the imported file's with its fork's reserved
// map bytes neither a copy of the header nor zeros. The sound goes from the one into the other,
// whose other entries stay as they were.
TEST(ImportSound, ReadsAndWritesSidecarsOfOtherPrograms) {
    const ImportFolder folder;
    const auto written = AppleEntries(rt::fixtures::ReadFile(folder.File("._F1")));
    ASSERT_EQ(written.size(), 2u);
    ASSERT_EQ(written[0].first, 9u);
    ASSERT_EQ(written[1].first, 2u);
    const rt::Bytes sidecar = rt::fixtures::AppleFile(
        0x00051607, rt::fixtures::ManyEntries(400, written[1].second, written[0].second));
    rt::fixtures::WriteFile(folder.File("._F1"), sidecar);
    WriteFile(folder.File("sys7other"), {});
    const rt::Bytes sys7 =
        rt::fixtures::WithReservedMapBytes(rt::fixtures::HandMadeFork(Sys7Resources()));
    rt::fixtures::WriteFile(
        folder.File("._sys7other"),
        rt::fixtures::AppleFile(0x00051607, rt::fixtures::ManyEntries(2, sys7)));

    const PairRun run =
        folder.Run(folder.OpenPair() + folder.Import("5", folder.Path("sys7other")));
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    EXPECT_EQ(ReadSndResources(folder.File("F1")), Replaced(folder.sounds, 0, 160, {5}));
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(folder.sounds, 161, 322));
    auto entries = AppleEntries(rt::fixtures::ReadFile(folder.File("._F1")));
    auto expected = AppleEntries(sidecar);
    ASSERT_EQ(entries.size(), 400u);
    ASSERT_EQ(entries[399].first, 2u);
    entries.pop_back();
    expected.pop_back();
    EXPECT_TRUE(entries == expected);
}

std::string NoSoundHeader(const std::string& path) {
    return "The first 'snd ' resource of " + path +
           " cannot be read: it holds no sound header. Nothing was changed.";
}

// First 'snd ' resources in which no sound header can be found, each followed by a good one.
std::vector<std::pair<std::string, Bytes>> SoundsWithoutAHeader() {
    const Bytes good = MacImage(NewSound());
    Bytes pointingOutside = good;
    pointingOutside[17] = 0x01;  // param2 of the buffer command: 65556, past the end
    Bytes format2WithoutHeader;
    for (const int word : {2, 0, 1, 0x8051, 0, 0, 14}) soundset::Be16(format2WithoutHeader, word);
    Bytes unknownEncode = good;
    unknownEncode[40] = 0x01;
    return {{"empty snd", {}},
            {"fifty bytes", Bytes(50, 0xAB)},
            {"header cut", Bytes(good.begin(), good.begin() + 30)},
            {"command pointing outside", pointingOutside},
            {"format 2 without a header", format2WithoutHeader},
            {"unknown encode", unknownEncode}};
}

TEST(ImportSound, RefusalsChangeNothing) {
    const ImportFolder folder;
    WriteFile(folder.File("plain"), {1, 2, 3});
    WriteForkFile(folder.File("no snd"), {{"STR ", 128, std::nullopt, 0, Text("text")}});
    std::string unreadable;
    std::vector<std::string> unreadableBoxes;
    for (const auto& [name, sound] : SoundsWithoutAHeader()) {
        WriteForkFile(folder.File(name),
                      {mactab::SndResource(1, std::nullopt, sound), Sys7Resources()[1]});
        unreadable += folder.Import("5", folder.Path(name));
        unreadableBoxes.push_back(NoSoundHeader(folder.Path(name)));
    }
    const std::string sys7 = folder.Path("sys7");
    const PairRun run = folder.Run(
        folder.Import("5", sys7) +  // no pair open yet
        folder.OpenPair() + folder.Import("-4", sys7) + folder.Import("29768", sys7) +
        folder.Import("99999999999", sys7) + folder.Import("5", folder.Path("gone")) +
        folder.Import("5", folder.Path("plain")) + folder.Import("5", folder.Path("no snd")) +
        unreadable + "click PushButtonImport\ncancel\nclick ImportWindow.PushButton1\n" +
        // Forks closed with the main window take nothing in.
        "close ZerlMainWindow\nmenu AppleAboutmyZerl\n" + folder.Import("5", sys7));

    std::vector<std::string> boxes = {
        kNoForks,
        "no valid sound-ID entered in edit field.",
        Warning("29768"),
        "sound-ID 29768 cannot be stored: its resource ID 32768 is beyond 32767, the "
        "highest a resource fork holds. Nothing was changed.",
        Warning("2147483647"),
        "sound-ID 2147483647 cannot be stored: its resource ID 2147486647 is beyond "
        "32767, the highest a resource fork holds. Nothing was changed.",
        // The reason follows: neither a fork in the file nor a sidecar beside it.
        "no resource fork found in file " + folder.Path("plain") + ". '" + folder.Path("plain") +
            "' holds no resource fork, and there is no '" + folder.Path("._plain") + "' beside it.",
        "now 'snd ' resources in found in file " + folder.Path("no snd"),
    };
    boxes.insert(boxes.end(), unreadableBoxes.begin(), unreadableBoxes.end());
    boxes.push_back(kNoForks);
    EXPECT_EQ(run.msgboxes, boxes);
    folder.ExpectPairUnchanged();
}

// Sounds that the program does not play but in which a sound header is found go in byte for byte,
// and the players say why they do not play them: an IMA 4:1 sound as Mac tools write it into
// entries 12 and 200, one of the game's images marked compressed, and one whose rate is 0.
TEST(ImportSound, TakesEverySoundWithASoundHeaderCompressedOnesToo) {
    const ImportFolder folder;
    const std::vector<std::int16_t> sine = ima4snd::Sine(640, 1, 200.0, 12000);
    const Bytes ima4 = ima4snd::Ima4SndResource(sine, 1, 22050);
    ASSERT_EQ(ima4snd::ReadIma4Snd(ima4).error, "");
    Bytes markedCompressed = MacImage(NewSound());
    markedCompressed[40] = 0xFE;  // the header's encode; its format field is sample bytes now
    MacSound rateZero = NewSound();
    rateZero.rate = 0;
    const std::vector<std::pair<std::size_t, Bytes>> imports = {
        {12, ima4}, {200, ima4}, {5, markedCompressed}, {7, MacImage(rateZero)}};
    std::string script = folder.OpenPair();
    for (const auto& [entry, image] : imports) {
        const std::string name = "sound" + std::to_string(entry);
        WriteForkFile(folder.File(name), {mactab::SndResource(3000, std::nullopt, image)});
        script += folder.Import(std::to_string(entry), folder.Path(name));
    }
    for (const char* entry : {"12", "200", "7"}) {
        script += "type EditFieldMacEntryNumber " + std::string(entry) + "\nclick PushButtonPlay\n";
    }
    script += "choose PopupMenuPlay 12\nchoose PopupMenuPlay 200\n";
    const PairRun run = folder.Run(script);

    const std::string ima4Box = "is compressed (IMA 4:1); only uncompressed sounds are played.";
    EXPECT_EQ(run.msgboxes, (std::vector<std::string>{
                                "Sound 12 " + ima4Box,
                                "Sound 200 " + ima4Box,
                                "Sound 7 cannot be played: its sample rate is 0.",
                                "Sound 12 " + ima4Box,
                                "Sound 200 " + ima4Box,
                            }));
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{});
    EXPECT_EQ(ReadSndResources(folder.File("F1")),
              ReplacedBy(folder.sounds, 0, 160, {imports[0], imports[2], imports[3]}));
    EXPECT_EQ(ReadSndResources(folder.File("F2")),
              ReplacedBy(folder.sounds, 161, 322, {imports[1]}));
}

TEST(ImportSound, ADroppedPairTakesNothingIn) {
    const ImportFolder folder;
    // A second pair: copies of the first under other names.
    for (const char* name : {"F1", "F2"}) {
        std::filesystem::copy_file(folder.File(name), folder.File(std::string("G") + name));
        std::filesystem::copy_file(folder.File(std::string("._") + name),
                                   folder.File(std::string("._G") + name));
    }
    const PairRun run = folder.Run(folder.OpenPair() + "open " + folder.Path("GF1") + "\nopen " +
                                   folder.Path("GF2") + "\nclick PushButtonOpen\n" +
                                   folder.Import("5", folder.Path("sys7")));
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    folder.ExpectPairUnchanged();
    EXPECT_EQ(ReadSndResources(folder.File("GF1")), Replaced(folder.sounds, 0, 160, {5}));
}

// Writes "huge", a file whose sound no fork holds; gives the refusal of its import into entry 17.
std::string WriteHugeSound(const ImportFolder& folder) {
    MacSound huge;
    huge.samples = soundset::Samples(17000000, 5);
    WriteForkFile(folder.File("huge"), {mactab::SndResource(1, std::nullopt, MacImage(huge))});
    return "Resource 'snd ' 3017 was not added to the resource fork of '" + folder.Path("F1") +
           "': a resource fork holds at most 16 MB of resource data. Put the rest into another "
           "file.";
}

TEST(ImportSound, ASoundTooBigForTheForkLeavesTheEntry) {
    const ImportFolder folder;
    const std::string refusal = WriteHugeSound(folder);
    const PairRun run = folder.Run(folder.OpenPair() + folder.Import("17", folder.Path("huge")));
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{refusal});
    folder.ExpectPairUnchanged();
}

// A refusal is told once: neither the handlers after it nor closing the window, which writes the
// pair without trouble, tell it again; a good import after it is kept.
TEST(ImportSound, ARefusalIsToldOnceAndTheNextImportIsKept) {
    const ImportFolder folder;
    const std::string refusal = WriteHugeSound(folder);
    const PairRun run = folder.Run(folder.OpenPair() + folder.Import("17", folder.Path("huge")) +
                                   folder.Import("5", folder.Path("sys7")) +
                                   "type EditFieldMacEntryNumber 5\nclick PushButtonPlay\n"
                                   "close ZerlMainWindow\n");
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{refusal});
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{PlayLine(500)});
    EXPECT_EQ(ReadSndResources(folder.File("F1")), Replaced(folder.sounds, 0, 160, {5}));
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(folder.sounds, 161, 322));
}

// The disk takes no more than 1 MB at a time: the pair cannot be written with the big sound in it
// when the import's handler ends, and the user is told once, naming the file. What was told stays
// true: the sound that was not saved is dropped, so neither a later import nor closing the main
// window writes it; the later import, which fits, is saved.
TEST(ImportSound, AForkThatCannotBeSavedIsToldAndItsChangeDropped) {
    const ImportFolder folder;
    MacSound big;
    big.samples = soundset::Samples(1500000, 3);
    WriteForkFile(folder.File("big"), {mactab::SndResource(1, std::nullopt, MacImage(big))});
    const PairRun run =
        folder.Run(folder.OpenPair() + folder.Import("17", folder.Path("big")) +
                       "type EditFieldMacEntryNumber 17\nclick PushButtonPlay\n" +
                       folder.Import("5", folder.Path("sys7")) + "close ZerlMainWindow\n",
                   1000000);
    ASSERT_EQ(run.msgboxes.size(), 1u);
    const std::string notSaved = "The resource fork of '" + folder.Path("F1") + "' was not saved.";
    EXPECT_EQ(run.msgboxes[0].substr(0, notSaved.size()), notSaved);
    EXPECT_NE(run.msgboxes[0].find(kFileTooLarge), std::string::npos) << run.msgboxes[0];
    EXPECT_NE(run.msgboxes[0].find("The change was dropped"), std::string::npos) << run.msgboxes[0];
    // Entry 17 plays as the file holds it.
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{PlayLine(10 + 17)});
    EXPECT_EQ(ReadSndResources(folder.File("F1")), Replaced(folder.sounds, 0, 160, {5}));
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(folder.sounds, 161, 322));
}

TEST(ImportSound, TheDialogShowsItsFiveControlsInTheirPlaces) {
    const PairFolder folder;
    const PairRun run = folder.Run("click PushButtonImport\n");
    QJsonObject dialog;
    for (const auto& window : run.dump["windows"].toArray()) {
        if (window.toObject()["name"] == "ImportWindow") dialog = window.toObject();
    }
    const struct {
        const char* name;
        const char* cls;
        int left, top, width, height;
        const char* text;
    } layout[] = {
        {"StaticText1", "StaticText", 15, 19, 168, 38,
         "Enter sound-ID to be replaced by new one (range 0..322):"},
        {"EditFieldImport", "EditField", 195, 20, 80, 22, ""},
        {"PushButton1", "PushButton", 121, 110, 154, 20, "Import new sound"},
        {"PushButtonCancel", "PushButton", 26, 110, 69, 20, "Cancel"},
        {"StaticText2", "StaticText", 15, 66, 260, 38,
         "...then select System-7-sound file for import:"},
    };
    const QJsonArray controls = dialog["controls"].toArray();
    ASSERT_EQ(controls.size(), static_cast<qsizetype>(std::size(layout)));
    for (std::size_t i = 0; i < std::size(layout); ++i) {
        const auto& row = layout[i];
        const QJsonObject control = controls[static_cast<qsizetype>(i)].toObject();
        EXPECT_EQ(control["name"].toString().toStdString(), row.name);
        EXPECT_EQ(control["class"].toString().toStdString(), row.cls) << row.name;
        EXPECT_EQ(control["left"].toInt(), row.left) << row.name;
        EXPECT_EQ(control["top"].toInt(), row.top) << row.name;
        EXPECT_EQ(control["width"].toInt(), row.width) << row.name;
        EXPECT_EQ(control["height"].toInt(), row.height) << row.name;
        EXPECT_EQ(control["text"].toString().toStdString(), row.text) << row.name;
        EXPECT_TRUE(control["visible"].toBool()) << row.name;
    }
}

TEST(ImportSound, CancelAndTheCloseBoxGiveANewEmptyDialog) {
    const PairFolder folder;
    const std::string field = "ImportWindow.EditFieldImport";
    const PairRun run = folder.Run("click PushButtonImport\ntype " + field +
                                   " 17\nclick PushButtonImport\ndump again\n"
                                   "click ImportWindow.PushButtonCancel\ndump cancelled\n"
                                   "click PushButtonImport\ndump new\ntype " +
                                   field + " 18\nclose ImportWindow\nclick PushButtonImport\n");
    const auto text = [&](const QJsonObject& dump) {
        return ScriptedRun::Control(dump, "EditFieldImport", "ImportWindow")["text"]
            .toString()
            .toStdString();
    };
    // Pressed again while open: the same dialog with its text.
    EXPECT_EQ(text(folder.Dumped("again")), "17");
    QStringList windows;
    for (const auto& window : folder.Dumped("cancelled")["windows"].toArray()) {
        windows.append(window.toObject()["name"].toString());
    }
    EXPECT_EQ(windows, QStringList{"ZerlMainWindow"});
    EXPECT_EQ(text(folder.Dumped("new")), "");
    EXPECT_EQ(text(run.dump), "");
    for (const auto& window : run.dump["windows"].toArray()) {
        if (window.toObject()["name"] != "ImportWindow") continue;
        EXPECT_EQ(window.toObject()["title"], "Import single sound");
        EXPECT_EQ(window.toObject()["width"], 295);
        EXPECT_EQ(window.toObject()["height"], 146);
    }
}

}  // namespace
