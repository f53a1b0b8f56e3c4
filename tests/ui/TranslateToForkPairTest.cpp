// "Translate" in scripted runs: a Mac sound file into the sound fork pair, checked by the
// independent fork reader and ours, the listing, and every way the translation ends early.
#include <gtest/gtest.h>

#include <optional>

#include "ForkPairRun.h"
#include "InjectedFailure.h"

namespace {

using namespace forkpair;
using mactab::Processed;
using mactab::TabState;
using soundset::CountBox;
using soundset::EntryNumber;
using soundset::Hex;
using soundset::MacImage;
using soundset::MacSoundFile;
using soundset::ReadFile;
using soundset::SetBe32;
using soundset::WriteFile;

const std::string kEndOfFile = "unexpected end-of-file after offset-table";
const std::string kCannotCreate = "unable to create output file";
const std::string kTooMany = "Too many entries found, cant process so many entries, limit is 1400.";

std::string Counted(std::int64_t count) {
    return "number of entries in sound file: " + std::to_string(count);
}

// The hidden files a run may leave: only the pair's sidecars.
void ExpectOnlyPairFiles(const PairFolder& folder, const std::vector<std::string>& names) {
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(folder.File("")), expected);
}

TEST(TranslateToForkPair, GameSetIsListedAndSplitIntoTwoForks) {
    const PairFolder folder;
    const auto sounds = PairSet(323);
    WriteFile(folder.File("CC Sounds"), MacSoundFile(sounds));
    const PairRun run = folder.Run(folder.Translate(folder.Path("CC Sounds")));

    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    EXPECT_EQ(run.transcript,
              (std::vector<std::string>{
                  "dialog open \"\" -> " + folder.Path("CC Sounds"),
                  "dialog save \"Save in resource fork #1\" -> " + folder.Path("F1"),
                  "dialog save \"Save in resource fork #2\" -> " + folder.Path("F2"),
                  "progress ProgressBar1 visible", "progress ProgressBar1 hidden"}));
    EXPECT_EQ(ReadSndResources(folder.File("F1")), PairResources(sounds, 0, 160));
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(sounds, 161, 322));
    // Nothing goes into the data forks.
    EXPECT_EQ(std::filesystem::file_size(folder.File("F1")), 0u);
    EXPECT_EQ(std::filesystem::file_size(folder.File("F2")), 0u);
    ExpectOnlyPairFiles(folder, {"CC Sounds", "F1", "F2", "._F1", "._F2"});

    ASSERT_EQ(run.rows.size(), 323u);
    const auto names = run.dump["app"].toObject()["gSoundList"].toArray();
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const auto size = static_cast<std::int64_t>(MacImage(sounds[i]).size());
        EXPECT_EQ(run.rows[i],
                  (std::vector<std::string>{
                      EntryNumber(i), names[static_cast<qsizetype>(i)].toString().toStdString(),
                      Hex(offset) + "h", std::to_string(size)}));
        offset += size;
    }
    const auto alignments = ScriptedRun::Control(run.dump, "ListBoxMac")["alignments"].toArray();
    EXPECT_EQ(alignments[322].toArray(), (QJsonArray{0, 0, 3, 3}));
    EXPECT_EQ(run.protocol, (std::vector<std::string>{Counted(323), Processed(323)}));
    EXPECT_EQ(run.status, Processed(323));
    EXPECT_EQ(run.EntryCount(), 323);
}

// One way a translation goes: the input, the dialog answers and all that must show.
struct TranslateCase {
    std::string name = {};
    Bytes input = {};
    std::string answers = {};  // after the input's open answer; {F1}, {F2}, {in} expand
    std::vector<std::string> msgboxes = {};
    std::vector<std::string> protocol = {};
    std::size_t rows = 0;
    // The pair's 'snd ' resources; nothing: the file must not exist.
    std::optional<std::vector<SndResource>> fork1 = {};
    std::optional<std::vector<SndResource>> fork2 = {};
    std::string statusText = {};
    int numberOfEntries = 0;
};

// What {F1}, {F2}, {in} and {files} stand for in the folder.
std::vector<std::pair<std::string, std::string>> Paths(const PairFolder& folder) {
    return {{"F1", folder.Path("F1")},
            {"F2", folder.Path("F2")},
            {"in", folder.Path("in")},
            {"files", folder.Path("")}};
}

void Check(const TranslateCase& c) {
    SCOPED_TRACE(c.name);
    const PairFolder folder;
    WriteFile(folder.File("in"), c.input);
    const auto paths = Paths(folder);
    const PairRun run =
        folder.Run("open " + folder.Path("in") + "\n" + soundset::Expand(c.answers, paths) +
                   "\nclick PushButtonTranslate");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.msgboxes, soundset::Expand(c.msgboxes, paths));
    EXPECT_EQ(run.protocol, soundset::Expand(c.protocol, paths));
    EXPECT_EQ(run.rows.size(), c.rows);
    EXPECT_EQ(run.status, soundset::Expand(c.statusText, paths));
    EXPECT_EQ(run.EntryCount(), c.numberOfEntries);
    EXPECT_EQ(ReadFile(folder.File("in")), c.input) << "the input changed";
    std::vector<std::string> files = {"in"};
    for (const auto& [name, expected] : {std::pair{"F1", c.fork1}, std::pair{"F2", c.fork2}}) {
        if (expected) {
            EXPECT_EQ(ReadSndResources(folder.File(name)), *expected) << name;
            files.push_back(name);
            files.push_back(std::string("._") + name);
        }
    }
    ExpectOnlyPairFiles(folder, files);
}

// The file without its last `bytes` bytes.
Bytes DropLast(Bytes file, std::size_t bytes) {
    file.resize(file.size() - bytes);
    return file;
}

std::vector<TranslateCase> Cases() {
    const std::string both = "save {F1}\nsave {F2}";
    const std::vector<SndResource> none;
    std::vector<TranslateCase> cases;

    // Sets of up to 161 entries go into file #1 whole; file #2 is made and stays empty.
    for (const std::size_t count : {161u, 100u}) {
        const auto sounds = PairSet(count);
        const auto n = static_cast<int>(count);
        cases.push_back({.name = std::to_string(count) + " entries all in file #1",
                         .input = MacSoundFile(sounds),
                         .answers = both,
                         .msgboxes = {CountBox(n)},
                         .protocol = {Counted(n), Processed(n)},
                         .rows = count,
                         .fork1 = PairResources(sounds, 0, count - 1),
                         .fork2 = none,
                         .statusText = Processed(n),
                         .numberOfEntries = n});
    }

    Bytes tooMany;
    soundset::Be32(tooMany, 1401);
    tooMany.resize(4 + 8 * 1401 + 50, 1);
    cases.push_back({.name = "1401 entries",
                     .input = tooMany,
                     .msgboxes = {CountBox(1401), kTooMany},
                     .protocol = {Counted(1401)},
                     .numberOfEntries = 1401});
    Bytes negative;
    soundset::Be32(negative, -3);
    soundset::Be32(negative, 0);
    cases.push_back({.name = "negative count",
                     .input = negative,
                     .answers = both,
                     .msgboxes = {CountBox(-3)},
                     .protocol = {Counted(-3), Processed(-3)},
                     .fork1 = none,
                     .fork2 = none,
                     .statusText = Processed(-3),
                     .numberOfEntries = -3});

    const auto set3 = PairSet(3);
    const Bytes three = MacSoundFile(set3);
    cases.push_back({.name = "table cut short",
                     .input = Bytes(three.begin(), three.begin() + 4 + 8 + 4),
                     .msgboxes = {CountBox(3), kEndOfFile},
                     .protocol = {Counted(3)},
                     .rows = 2,
                     .numberOfEntries = 3});
    cases.push_back({.name = "file ends right after its table",
                     .input = Bytes(three.begin(), three.begin() + 28),
                     .msgboxes = {CountBox(3), kEndOfFile},
                     .protocol = {Counted(3)},
                     .rows = 3,
                     .numberOfEntries = 3});
    // Three entries of which some get no resource, all into file #1: the closing line counts
    // the resources written.
    const auto skipping = [&](const std::string& name, const Bytes& input,
                              const std::vector<std::string>& boxes,
                              const std::vector<SndResource>& written) {
        const auto n = static_cast<std::int64_t>(written.size());
        cases.push_back({.name = name,
                         .input = input,
                         .answers = both,
                         .msgboxes = boxes,
                         .protocol = {Counted(3), Processed(n)},
                         .rows = 3,
                         .fork1 = written,
                         .fork2 = none,
                         .statusText = Processed(n),
                         .numberOfEntries = 3});
    };
    // Entry 2's image lacks its last byte: no resource for it.
    skipping("image cut short", DropLast(three, 1), {CountBox(3), kEndOfFile},
             PairResources(set3, 0, 1));
    // Entry 1 is cut short, entry 2 finds the file at its end.
    const std::size_t image2 = MacImage(set3[2]).size();
    skipping("sample data cut short", DropLast(three, image2 + 3),
             {CountBox(3), kEndOfFile, kEndOfFile}, PairResources(set3, 0, 0));
    // Entry 1 has a negative size and no image: it takes no bytes, entry 2 stays whole.
    Bytes negativeSize = MacSoundFile({set3[0], set3[2]});
    negativeSize.insert(negativeSize.begin() + 12, 8, 0);
    SetBe32(negativeSize, 0, 3);
    SetBe32(negativeSize, 12, 77);
    SetBe32(negativeSize, 16, -5);
    auto withoutEntry1 = PairResources(set3, 0, 2);
    withoutEntry1.erase(withoutEntry1.begin() + 1);
    skipping("negative size", negativeSize, {CountBox(3), "out of bounds: entry #1"},
             withoutEntry1);

    cases.push_back({.name = "empty file"});
    // Three entries listed, then no file: a message box, and the same line in the protocol
    // where the operation refuses rather than fails.
    const auto noFile = [&](const std::string& name, const std::string& answers,
                            const std::string& text, bool inProtocol) {
        std::vector<std::string> protocol = {Counted(3)};
        if (inProtocol) protocol.push_back(text);
        cases.push_back({.name = name,
                         .input = three,
                         .answers = answers,
                         .msgboxes = {CountBox(3), text},
                         .protocol = protocol,
                         .rows = 3,
                         .numberOfEntries = 3});
    };
    noFile("save dialog #1 cancelled", "cancel", kCannotCreate, false);
    noFile("save dialog #2 cancelled", "save {F1}\ncancel", kCannotCreate, false);
    // A fork that cannot be created: the message says why.
    noFile("fork #2's folder missing", "save {F1}\nsave {F1}/F2",
           kCannotCreate + ". '{F1}' is not a folder that exists.", false);
    noFile("fork #1 is a folder", "save {files}\nsave {F2}",
           kCannotCreate + ". '{files}' is a folder.", false);
    noFile("one file for both parts", "save {F1}\nsave {F1}",
           "The two parts of the sound datas cannot share one file: '{F1}' was chosen for both. "
           "Choose two names; nothing was written.",
           true);
    // The second part's sidecar would be the first's file, or the other way round.
    noFile("file #2 is file #1's sidecar", "save {F1}\nsave {files}._F1",
           "The two parts of the sound datas cannot share one file: '{files}._F1' was chosen for "
           "both. Choose two names; nothing was written.",
           true);
    noFile("file #1 is file #2's sidecar", "save {files}._F2\nsave {F2}",
           "The two parts of the sound datas cannot share one file: '{files}._F2' was chosen for "
           "both. Choose two names; nothing was written.",
           true);
    noFile("the input as file #2", "save {F1}\nsave {in}",
           "The output must not replace the input: '{in}' is the file being converted. Choose "
           "another name; nothing was written.",
           true);
    return cases;
}

// Counts from the file's first four bytes, each followed by one more zero long: the passes'
// bounds come from the count, and none may overflow into a pass over slots the table lacks.
std::vector<TranslateCase> HostileCountCases() {
    std::vector<TranslateCase> cases;
    for (const std::int64_t count : {std::int64_t{INT32_MIN}, std::int64_t{-1}, std::int64_t{0},
                                     std::int64_t{1401}, std::int64_t{INT32_MAX}}) {
        TranslateCase c;
        c.name = "count " + std::to_string(count);
        soundset::Be32(c.input, count);
        soundset::Be32(c.input, 0);
        const int n = static_cast<int>(count);
        c.numberOfEntries = n;
        if (n > 1400) {
            // Refused before the table: no dialog, no file.
            c.msgboxes = {CountBox(n), kTooMany};
            c.protocol = {Counted(n)};
        } else {
            // No entry: both passes are empty and both forks are written without resources.
            c.answers = "save {F1}\nsave {F2}";
            c.msgboxes = {CountBox(n)};
            c.protocol = {Counted(n), Processed(n)};
            c.fork1 = c.fork2 = std::vector<SndResource>{};
            c.statusText = Processed(n);
        }
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST(TranslateToForkPair, HostileCountsGiveTheirArithmeticsPasses) {
    for (const TranslateCase& c : HostileCountCases()) Check(c);
}

TEST(TranslateToForkPair, CountsEndsAndRefusals) {
    for (const TranslateCase& c : Cases()) Check(c);
}

TEST(TranslateToForkPair, NoInputReadEndsWithoutAFile) {
    const PairFolder folder;
    // Cancelled, a missing file, a folder (which is no plain file, and the user is told).
    const PairRun run = folder.Run("cancel\nclick PushButtonTranslate\nopen " +
                                   folder.Path("gone") + "\nclick PushButtonTranslate\nopen " +
                                   folder.Path("") + "\nclick PushButtonTranslate");
    EXPECT_EQ(run.msgboxes,
              std::vector<std::string>{"Cannot open '" + folder.Path("") +
                                       "': it is not a plain file (a folder, a pipe or a device). "
                                       "Choose a file."});
    EXPECT_EQ(run.protocol, std::vector<std::string>{});
    EXPECT_EQ(run.EntryCount(), 0);
    ExpectOnlyPairFiles(folder, {});
}

// A fork goes to its file and its sidecar: a folder in the place of either stops the
// translation before anything is written, and the message names it.
TEST(TranslateToForkPair, AFolderWhereAForkGoesIsNamed) {
    for (const std::string taken : {"F1", "._F1", "F2", "._F2"}) {
        SCOPED_TRACE(taken);
        const PairFolder folder;
        WriteFile(folder.File("in"), MacSoundFile(PairSet(3)));
        std::filesystem::create_directory(folder.File(taken));
        const PairRun run = folder.Run(folder.Translate(folder.Path("in")));
        EXPECT_EQ(run.msgboxes,
                  (std::vector<std::string>{
                      CountBox(3), kCannotCreate + ". '" + folder.Path(taken) + "' is a folder."}));
        EXPECT_EQ(run.protocol, std::vector<std::string>{Counted(3)});
        ExpectOnlyPairFiles(folder, {"in", taken});
    }
}

TEST(TranslateToForkPair, AForkOverItsSixteenMegabytesKeepsTheEarlierFiles) {
    const PairFolder folder;
    std::vector<MacSound> sounds(2);
    sounds[0].samples = soundset::Samples(9000000, 1);
    sounds[1].samples = soundset::Samples(8000000, 2);
    WriteFile(folder.File("in"), MacSoundFile(sounds));
    WriteEarlierPair(folder);
    const PairRun run = folder.Run(folder.Translate(folder.Path("in")));

    const std::string refused = "Resource 'snd ' 3001 was not added to the resource fork of '" +
                                folder.Path("F1") +
                                "': a resource fork holds at most 16 MB of resource data. Put "
                                "the rest into another file. The file was not written.";
    const std::string closing = "stopped: no 'snd '-resources were written.";
    EXPECT_EQ(run.msgboxes, (std::vector<std::string>{CountBox(2), refused}));
    EXPECT_EQ(run.protocol, (std::vector<std::string>{Counted(2), refused, closing}));
    EXPECT_EQ(run.status, closing);
    ExpectEarlierFile(folder, "F1");
    ExpectEarlierFile(folder, "F2");
    ExpectOnlyPairFiles(folder, {"in", "F1", "F2", "._F1", "._F2"});
}

TEST(TranslateToForkPair, AFailedWriteOfForkTwoKeepsItsEarlierFileAndSaysWhatWasWritten) {
    const PairFolder folder;
    // File #1 stays small; file #2 passes the program's file size limit.
    auto sounds = PairSet(162);
    sounds[161].samples = soundset::Samples(600000, 161);
    WriteFile(folder.File("in"), MacSoundFile(sounds));
    WriteEarlierPair(folder);
    const PairRun run = folder.Run(folder.Translate(folder.Path("in")), 500000);

    ASSERT_EQ(run.msgboxes.size(), 2u);
    EXPECT_EQ(run.msgboxes[0], CountBox(162));
    const std::string& failure = run.msgboxes[1];
    EXPECT_EQ(failure.rfind("The resource fork of '" + folder.Path("F2") + "' was not saved", 0),
              0u)
        << failure;
    EXPECT_NE(failure.find(kFileTooLarge), std::string::npos) << failure;
    const std::string closing = "stopped: 161 'snd '-resources were written to '" +
                                folder.Path("F1") + "', none to '" + folder.Path("F2") + "'.";
    EXPECT_EQ(run.protocol, (std::vector<std::string>{Counted(162), failure, closing}));
    EXPECT_EQ(run.status, closing);
    EXPECT_EQ(ReadSndResources(folder.File("F1")), PairResources(sounds, 0, 160));
    ExpectEarlierFile(folder, "F2");
    ExpectOnlyPairFiles(folder, {"in", "F1", "F2", "._F1", "._F2"});
}

TEST(TranslateToForkPair, IntoTheOpenPairItsPlayersHearTheNewSounds) {
    const PairFolder folder;
    WriteFile(folder.File("old"), MacSoundFile(PairSet(323)));
    auto newer = PairSet(323);
    for (auto& sound : newer) sound.samples.resize(sound.samples.size() + 400, 0x80);
    WriteFile(folder.File("new"), MacSoundFile(newer));
    const std::string play = "type EditFieldMacEntryNumber 200\nclick PushButtonPlay\n";
    const PairRun run = folder.Run(folder.Translate(folder.Path("old")) + folder.OpenPair() + play +
                                   folder.Translate(folder.Path("new")) + play);
    EXPECT_EQ(run.Lines("play "), (std::vector<std::string>{PlayLine(210), PlayLine(610)}));
    EXPECT_EQ(run.dump["app"].toObject()["gResFork2"].toString(), "open");
    EXPECT_EQ(ReadSndResources(folder.File("F2")), PairResources(newer, 161, 322));
}

// "Translate" onto the pair that is open opens its forks again once they are written. A fork
// that the system fails to read then is told at once, naming the file and the reason, and the
// players name that reason too, not a fork that is merely not there.
TEST(TranslateToForkPair, APairThatCannotBeReadAgainOnceWrittenIsTold) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const PairFolder folder;
    WriteFile(folder.File("old"), MacSoundFile(PairSet(323)));
    WriteFile(folder.File("new"), MacSoundFile(PairSet(323)));
    folder.Run(folder.Translate(folder.Path("old")));
    const std::filesystem::path dir = folder.File("").parent_path().parent_path();
    const std::filesystem::path sidecar = folder.File("._F1");
    // The reads of the open come first; the one after them is the reopening's.
    const ScriptedRun opening("tab 1\n" + folder.OpenPair() + "quit\n", dir,
                              InjectedFailure{sidecar, FailedCall::kRead, EIO, 0});
    ASSERT_GT(opening.InjectedCalls(), 0);
    const std::string play = "type EditFieldMacEntryNumber 5\nclick PushButtonPlay\n";
    const ScriptedRun run(
        "tab 1\n" + folder.OpenPair() + folder.Translate(folder.Path("new")) + play +
            "dump after\nquit\n",
        dir, InjectedFailure{sidecar, FailedCall::kRead, EIO, opening.InjectedCalls() + 1});
    ASSERT_EQ(run.Status(), 0);
    EXPECT_TRUE(run.FailureInjected());
    const std::string failure = "Cannot read '" + sidecar.string() + "': Input/output error.";
    EXPECT_EQ(run.Lines("msgbox "),
              (std::vector<std::string>{"msgbox The resource fork of '" + folder.Path("F1") +
                                            "' was written but cannot be opened again. " + failure,
                                        "msgbox resource fork not found: " + folder.Path("F1") +
                                            " or opened by another program. " + failure}));
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{});
    const TabState after = mactab::StateOf(run.Dump("after"));
    EXPECT_EQ(after.status, Processed(323));
    EXPECT_TRUE(after.app["gResFork1"].isNull());
    EXPECT_EQ(after.app["gResFork2"].toString(), "open");
    // The pair was written whole.
    EXPECT_EQ(ReadSndResources(folder.File("F1")), PairResources(PairSet(323), 0, 160));
}

// An index imported on the tab after "Translate" has listed the file: the names go into the
// "Snd-Name" column of the rows they reach, the rows beyond keep theirs, and the pop-up's rows
// become the new names, as many as there are.
TEST(TranslateToForkPair, AnImportedIndexRenamesTheListedEntriesAndRebuildsThePopup) {
    const PairFolder folder;
    WriteFile(folder.File("CC Sounds"), MacSoundFile(PairSet(4)));
    const std::string fewer = "Alpha\nBeta\n\n//eof\nignored\n";
    const std::string more = " one\ntwo \n//x\nfour\nfive\nsix";
    WriteFile(folder.File("fewer.txt"), Bytes(fewer.begin(), fewer.end()));
    WriteFile(folder.File("more.txt"), Bytes(more.begin(), more.end()));
    const PairRun run =
        folder.Run(folder.Translate(folder.Path("CC Sounds")) + "dump before\nopen " +
                   folder.Path("fewer.txt") + "\nmenu MenuImportIndex\ndump fewer\nopen " +
                   folder.Path("more.txt") + "\nmenu MenuImportIndex\n");
    const auto rowsOf = [&](const std::string& dump, const char* control) {
        return ScriptedRun::Rows(ScriptedRun::Control(folder.Dumped(dump), control));
    };
    const mactab::Rows listed = rowsOf("before", "ListBoxMac");
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[3][1], "Error click");  // the built-in name

    mactab::Rows renamed = listed;
    const char* const fewerNames[] = {"Alpha", "Beta", ""};
    for (std::size_t row = 0; row < 3; ++row) renamed[row][1] = fewerNames[row];
    EXPECT_EQ(rowsOf("fewer", "ListBoxMac"), renamed);  // row 3 keeps its name
    EXPECT_EQ(rowsOf("fewer", "PopupMenuPlay"),
              (mactab::Rows{{"000 - Alpha"}, {"001 - Beta"}, {"002 - "}}));

    const char* const moreNames[] = {" one", "two ", "//x", "four"};
    for (std::size_t row = 0; row < 4; ++row) renamed[row][1] = moreNames[row];
    EXPECT_EQ(run.rows, renamed);
    EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(run.dump, "PopupMenuPlay")),
              (mactab::Rows{{"000 -  one"},
                            {"001 - two "},
                            {"002 - //x"},
                            {"003 - four"},
                            {"004 - five"},
                            {"005 - six"}}));
    // The Mac tab's import leaves ListBoxPC alone.
    EXPECT_TRUE(ScriptedRun::Rows(ScriptedRun::Control(run.dump, "ListBoxPC")).empty());
}

}  // namespace
