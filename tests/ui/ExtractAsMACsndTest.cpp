// "Extract as MAC-snd" in scripted runs: the game's set into System 7 sound files, checked with
// the tests' own fork reader, and every way the export can end early.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ConversionRun.h"
#include "ProgressPercent.h"
#include "Sys7SoundFiles.h"
#include "Unprivileged.h"

namespace {

using namespace soundset;
namespace fs = std::filesystem;

const std::string kButton = "click PushButtonExtractAsMACsnd";
const std::string kFolderDialog = "dialog folder \"Select folder for Sys7sound-file ouput\" -> ";

std::string FolderLine(const fs::path& folder) {
    return "System7Sound -files will be written to '" + folder.string() + "/'";
}

std::string Closing(std::int64_t count) {
    return std::to_string(count) + " 'snd '-resources written.";
}

std::string CannotCreate(const fs::path& folder, std::size_t entry) {
    return "cannot create file for output: " + folder.string() + "/CC2sound" + EntryNumber(entry);
}

// The image the export writes for a record: the conversion's for a block alignment of 1 or 2;
// for any other, init options 0xE0, length / block alignment frames and the sample rate in the
// AIFF rate field.
Bytes Sys7Image(const PcSound& sound) {
    Bytes image = MacImage(MacOf(sound));
    if (sound.blockAlign == 1 || sound.blockAlign == 2) return image;
    const auto frames = sound.blockAlign == 0
                            ? 0
                            : static_cast<std::int64_t>(sound.samples.size()) / sound.blockAlign;
    image[9] = 0xE0;
    SetBe32(image, 36, frames);
    SetBe32(image, 42, frames);
    SetBe32(image, 46, sound.rate);
    return image;
}

// The names an export of entries 0 to count - 1 leaves in a folder.
std::vector<std::string> Sys7Names(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back("CC2sound" + EntryNumber(i));
        names.push_back("._CC2sound" + EntryNumber(i));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ExpectExported(const fs::path& folder, const std::vector<PcSound>& sounds, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        sys7files::ExpectSys7SoundFile(folder / ("CC2sound" + EntryNumber(i)), static_cast<int>(i),
                                       Sys7Image(sounds[i]));
    }
}

// The bar's lines when the export of count entries started `started` of them.
std::vector<std::string> ProgressLines(std::int32_t count, std::int32_t started) {
    return progress::BarLines("ProgressBar2", progress::BarValues(count, started));
}

// Small entries of 8 bits, then of 16 bits in blocks of 4.
std::vector<PcSound> Small(std::size_t count) {
    std::vector<PcSound> sounds(count);
    for (std::size_t i = 0; i < count; ++i) {
        sounds[i].samples = Samples(10 + i, static_cast<std::uint32_t>(i));
        if (i % 2)
            sounds[i] = {
                2, 22050, 88200, 4, 16, 0, Samples(16 + i, static_cast<std::uint32_t>(100 + i))};
    }
    return sounds;
}

class ExtractAsMACsnd : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory(out_); }

    fs::path Input() const { return files_.File("Sounds.cc2"); }
    std::string Export() const {
        return "open " + Input().string() + "\nfolder " + out_.string() + "\n" + kButton;
    }

    ConversionFolder files_;
    fs::path out_ = files_.File("out");
};

// Run by a user who is not root over the files of an earlier export: each data file and its
// sidecar, replaced together, keep their permissions; the new ones get those of any new file.
TEST(ExtractAsMACsndByAUser, ReplacedFilesAndSidecarsKeepTheirPermissions) {
    const std::vector<PcSound> sounds = Small(2);
    const TempDir dir;
    fs::permissions(dir.Path(), fs::perms(0755));
    const auto input = dir.Path() / "Sounds.cc2";
    const auto out = dir.Path() / "out";
    WriteFile(input, PcSoundFile(sounds));
    fs::create_directory(out);
    WriteFile(out / "CC2sound000", Bytes{'o'});
    WriteFile(out / "._CC2sound000", Bytes{'o'});
    fs::permissions(out / "CC2sound000", fs::perms(0600));
    fs::permissions(out / "._CC2sound000", fs::perms(0640));
    ASSERT_TRUE(HandOver(out));
    const ScriptedRun run(
        "open " + input.string() + "\nfolder " + out.string() + "\n" + kButton + "\nquit\n",
        dir.Path(), ScriptedRun::AsUnprivilegedUser{});
    if (run.Status() == kCouldNotDropPrivileges) GTEST_SKIP() << "no other user";
    ASSERT_EQ(run.Status(), 0);
    EXPECT_EQ(run.Lines("msgbox "), std::vector<std::string>{"msgbox " + CountBox(2)});
    EXPECT_EQ(NamesIn(out), Sys7Names(2));
    ExpectExported(out, sounds, 2);
    const auto mode = [](const fs::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(mode(out / "CC2sound000"), 0600u);
    EXPECT_EQ(mode(out / "._CC2sound000"), 0640u);
    EXPECT_EQ(mode(out / "CC2sound001"), 0644u & ~mask);
    EXPECT_EQ(mode(out / "._CC2sound001"), 0644u & ~mask);
}

TEST_F(ExtractAsMACsnd, GameSetIntoAnEmptyFolder) {
    const std::vector<PcSound> sounds = PcGameSet();
    WriteFile(Input(), PcSoundFile(sounds));

    const CaseResult run = files_.Run(Export());
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(NamesIn(out_), Sys7Names(323));
    ExpectExported(out_, sounds, 323);

    EXPECT_EQ(run.msgboxes, std::vector<std::string>{});
    EXPECT_EQ(run.protocol, (std::vector<std::string>{FolderLine(out_), Closing(323)}));
    EXPECT_EQ(run.report, FolderLine(out_));
    ASSERT_EQ(run.pcRows.size(), 323u);
    for (std::size_t i = 0; i < 323; ++i) EXPECT_EQ(run.pcRows[i][0], EntryNumber(i));

    std::vector<std::string> transcript = {"dialog open \"\" -> " + Input().string(),
                                           kFolderDialog + out_.string()};
    for (const auto& line : progress::BarLines("ProgressBar2", progress::GameSetBarValues())) {
        transcript.push_back(line);
    }
    EXPECT_EQ(run.transcript, transcript);
}

TEST_F(ExtractAsMACsnd, ExportedFilesPlay) {
    std::vector<PcSound> sounds(2);
    sounds[0].samples = Samples(500, 1);
    sounds[1] = {2, 22050, 88200, 4, 16, 0, Samples(4000, 2)};
    WriteFile(Input(), PcSoundFile(sounds));

    const CaseResult run = files_.Run(Export() + "\nopen " + (out_ / "CC2sound000").string() +
                                      "\nmenu MenuPlaySys7sound\nopen " +
                                      (out_ / "CC2sound001").string() + "\nmenu MenuPlaySys7sound");
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> played;
    for (const auto& line : run.transcript) {
        if (line.rfind("play ", 0) == 0) played.push_back(line);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"play 22050 Hz 1 ch 8 bit 500 frames",
                                                "play 22050 Hz 2 ch 16 bit 1000 frames"}));
}

TEST_F(ExtractAsMACsnd, ExportingTwiceGivesTheSameFiles) {
    const std::vector<PcSound> sounds = PcGameSet();
    WriteFile(Input(), PcSoundFile(std::vector<PcSound>(sounds.begin(), sounds.begin() + 12)));
    const std::vector<PcSound> first12(sounds.begin(), sounds.begin() + 12);

    const CaseResult run = files_.Run(Export() + "\n" + Export());
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.protocol, (std::vector<std::string>{FolderLine(out_), Closing(12),
                                                      FolderLine(out_), Closing(12)}));
    EXPECT_EQ(NamesIn(out_), Sys7Names(12));
    ExpectExported(out_, first12, 12);
}

// One run that ends early or exports a small set: its input, the answers before the click, and
// all that the run must show. Texts may hold {in} and {out}, the input's and the output
// folder's paths.
struct ExportCase {
    std::string name = {};
    std::function<void(const fs::path& input)> makeInput = {};  // may write nothing
    std::string answers = {};
    std::function<void(const fs::path& out)> prepare = {};  // puts things in the folder first
    std::vector<std::string> msgboxes = {};
    std::vector<std::string> protocol = {};    // rows the case adds
    std::optional<std::size_t> rows = {};      // rows of ListBoxPC; nothing: the listing's stay
    std::size_t written = 0;                   // Small(written) in CC2sound000 on
    std::vector<std::string> otherNames = {};  // besides them in the folder
    std::string report = {};
    std::vector<std::string> progress = {};
};

std::string Refusal(const std::string& problem) {
    return "Cannot extract 'Sounds.cc2', " + problem + " Process stopped.";
}

std::vector<ExportCase> Cases() {
    const std::string folder = "System7Sound -files will be written to '{out}/'";
    const std::string answer = "open {in}\nfolder {out}";
    std::vector<ExportCase> cases;
    cases.push_back({.name = "open dialog cancelled", .answers = "cancel"});
    cases.push_back({.name = "missing file", .answers = "open {in}"});
    cases.push_back({.name = "empty file", .makeInput = Writes({}), .answers = "open {in}"});
    cases.push_back({.name = "folder dialog cancelled",
                     .makeInput = Writes(PcSoundFile(Small(3))),
                     .answers = "open {in}\ncancel",
                     .msgboxes = {CountBox(3)},
                     .rows = 3});

    cases.push_back({.name = "count 0",
                     .makeInput = Writes(PcSoundFile({})),
                     .answers = answer,
                     .msgboxes = {CountBox(0)},
                     .protocol = {folder, Closing(0)},
                     .rows = 0,
                     .report = folder,
                     .progress = ProgressLines(0, 0)});
    Bytes negative = PcSoundFile({});
    SetLe32(negative, 0, -3);
    cases.push_back({.name = "negative count",
                     .makeInput = Writes(negative),
                     .answers = answer,
                     .msgboxes = {CountBox(-3)},
                     .protocol = {folder, Closing(-3)},
                     .rows = 0,
                     .report = folder,
                     .progress = ProgressLines(0, 0)});
    cases.push_back(
        {.name = "count 4",
         .makeInput = Writes(PcSoundFile(Small(4))),
         .answers = answer,
         .msgboxes = {CountBox(4)},
         .protocol = {folder, Closing(4)},
         .rows = 4,
         .written = 4,
         .report = folder,
         .progress = {"progress ProgressBar2 visible", "progress ProgressBar2 value 25",
                      "progress ProgressBar2 value 50", "progress ProgressBar2 value 75",
                      "progress ProgressBar2 hidden"}});
    cases.push_back(
        {.name = "402 entries stop before listing",
         .makeInput = Writes(PcSoundFile(std::vector<PcSound>(402))),
         .answers = "open {in}",
         .msgboxes = {CountBox(402), "Cannot process more than 401 entries. Process stopped."},
         .protocol = {"Cannot process more than 401 entries. Process stopped."}});

    // Files that cannot supply what their records promise: refused before the folder dialog,
    // which would end the run for want of an answer.
    AddRefusedPcInputCases(cases, PcSoundFile(Small(3)), Refusal);

    // A folder where entry 5's file belongs: the files before it are complete, the export
    // ends there, and its closing line counts them.
    const std::string notCreated =
        "cannot create file for output: {out}/CC2sound005. '{out}/CC2sound005' is a folder.";
    cases.push_back(
        {.name = "path that cannot be created at entry 5",
         .makeInput = Writes(PcSoundFile(Small(8))),
         .answers = answer,
         .prepare = [](const fs::path& out) { fs::create_directory(out / "CC2sound005"); },
         .msgboxes = {CountBox(8), notCreated},
         .protocol = {folder, notCreated, Closing(5)},
         .rows = 8,
         .written = 5,
         .otherNames = {"CC2sound005"},
         .report = folder,
         .progress = ProgressLines(8, 6)});
    // A folder that has gone since it was chosen: its files are still meant to go inside it.
    const std::string gone = "System7Sound -files will be written to '{out}/gone/'";
    const std::string noFolder =
        "cannot create file for output: {out}/gone/CC2sound000. '{out}/gone' is not a folder that "
        "exists.";
    cases.push_back({.name = "folder that has gone",
                     .makeInput = Writes(PcSoundFile(Small(2))),
                     .answers = "open {in}\nfolder {out}/gone",
                     .msgboxes = {CountBox(2), noFolder},
                     .protocol = {gone, noFolder, Closing(0)},
                     .rows = 2,
                     .report = gone,
                     .progress = ProgressLines(2, 1)});
    return cases;
}

TEST_F(ExtractAsMACsnd, EndsAndRefusals) {
    for (const ExportCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const ConversionFolder files;
        const fs::path input = files.File("Sounds.cc2");
        const fs::path out = files.File("out");
        fs::create_directory(out);
        const std::vector<std::pair<std::string, std::string>> paths = {{"in", input.string()},
                                                                        {"out", out.string()}};
        if (c.makeInput) c.makeInput(input);
        if (c.prepare) c.prepare(out);

        const CaseResult run = files.Run(Expand(c.answers, paths) + "\n" + kButton);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.msgboxes, Expand(c.msgboxes, paths));
        EXPECT_EQ(run.protocol, Expand(c.protocol, paths));
        EXPECT_EQ(run.report, Expand(c.report, paths));
        EXPECT_EQ(run.pcRows.size(), c.rows.value_or(kPrefillRows));
        EXPECT_EQ(run.ProgressLines(), c.progress);

        std::vector<std::string> names = Sys7Names(c.written);
        names.insert(names.end(), c.otherNames.begin(), c.otherNames.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(NamesIn(out), names);
        ExpectExported(out, Small(c.written), c.written);
    }
}

// A full disk at entry 3, whose file would be 3 MB where the program may write 2 MB: the
// files before it are complete, the earlier file of its name stays as it was, nothing else is
// left behind, and no line says that the resources were written.
TEST_F(ExtractAsMACsnd, AFileThatCannotBeWrittenEndsTheExportWithoutAClosingLine) {
    std::vector<PcSound> sounds = Small(5);
    sounds[3].samples = Samples(3000000, 3);
    WriteFile(Input(), PcSoundFile(sounds));
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const Bytes earlierFork = {'f', 'o', 'r', 'k'};
    WriteFile(out_ / "CC2sound003", earlier);
    WriteFile(out_ / "._CC2sound003", earlierFork);

    const CaseResult run = files_.Run(Export(), 2000000);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.msgboxes.size(), 2u);
    EXPECT_EQ(run.msgboxes[0], CountBox(5));
    const std::string& failure = run.msgboxes[1];
    const std::string named = CannotCreate(out_, 3) + ". ";
    EXPECT_EQ(failure.substr(0, named.size()), named);
    // The reason, in the names the user knows.
    EXPECT_NE(failure.find("'" + (out_ / "._CC2sound003").string() + "'"), std::string::npos)
        << failure;
    EXPECT_NE(failure.find(kFileTooLarge), std::string::npos) << failure;
    EXPECT_EQ(failure.find(".new-"), std::string::npos) << failure;
    EXPECT_EQ(run.protocol, (std::vector<std::string>{FolderLine(out_), failure}));
    EXPECT_EQ(run.ProgressLines(), ProgressLines(5, 4));

    std::vector<std::string> names = Sys7Names(3);
    names.push_back("._CC2sound003");
    names.push_back("CC2sound003");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(NamesIn(out_), names);
    ExpectExported(out_, sounds, 3);
    EXPECT_EQ(ReadFile(out_ / "CC2sound003"), earlier);
    EXPECT_EQ(ReadFile(out_ / "._CC2sound003"), earlierFork);
}

// The PC sound file cut short after the check, when the first file is created: the last
// entry's samples fall short, its file is not written and no line says the resources were.
// Entries pass the read buffer, so that each is read from the file when its turn comes.
TEST_F(ExtractAsMACsnd, AnInputCutAfterTheCheckFailsThatEntrysFile) {
    std::vector<PcSound> sounds(3);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i].samples = Samples(100000, static_cast<std::uint32_t>(i));
    }
    const Bytes input = PcSoundFile(sounds);
    WriteFile(Input(), input);

    const CaseResult run =
        files_.Run(Export(), 0, [&] { fs::resize_file(Input(), input.size() - 4); });
    ASSERT_EQ(run.status, 0);
    const std::string failed = "Cannot read all of '" + Input().string() +
                               "': the file became shorter while it was read; another program "
                               "may have changed it. '" +
                               out_.string() + "/CC2sound002' was not written.";
    EXPECT_EQ(run.msgboxes, (std::vector<std::string>{CountBox(3), failed}));
    EXPECT_EQ(run.protocol, (std::vector<std::string>{FolderLine(out_), failed}));
    EXPECT_EQ(run.ProgressLines(), ProgressLines(3, 3));
    EXPECT_EQ(NamesIn(out_), Sys7Names(2));
    ExpectExported(out_, sounds, 2);
}

// Killed while writing the first file, whose name and the next one's hold earlier files: the
// folder keeps exactly what it held, byte for byte, and no hidden file is left.
TEST_F(ExtractAsMACsnd, KilledInTheMiddleLeavesTheFolderAsItWas) {
    if (!HasUnnamedFiles(out_)) GTEST_SKIP() << "no unnamed files here";
    std::vector<PcSound> sounds = Small(4);
    sounds[0].samples = Samples(1500000, 0);  // written in several pieces
    WriteFile(Input(), PcSoundFile(sounds));
    const std::vector<std::pair<std::string, Bytes>> earlier = {
        {"CC2sound000", {'e', 'a', 'r', 'l', 'i', 'e', 'r'}},
        {"._CC2sound000", {'f', 'o', 'r', 'k'}},
        {"CC2sound001", {'o', 'n', 'e'}}};
    for (const auto& [name, bytes] : earlier) WriteFile(out_ / name, bytes);
    const std::vector<std::string> before = NamesIn(out_);

    const TempDir runFolder;
    const ScriptedRun run(Export() + "\nquit\n", runFolder.Path(),
                          {.creationFolder = out_, .killAfterWrites = 2});
    EXPECT_TRUE(run.Killed());
    EXPECT_EQ(NamesIn(out_), before);
    for (const auto& [name, bytes] : earlier) EXPECT_EQ(ReadFile(out_ / name), bytes) << name;
}

}  // namespace
