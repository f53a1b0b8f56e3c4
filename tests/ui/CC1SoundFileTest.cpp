// "Open CC1..." and "Create CC1 'CC Sounds' CC2-like..." in scripted runs: Close Combat 1's
// sound fork in every container we read, listed in its own order and rebuilt byte for byte, and
// every way the two can end early.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "MacTabRun.h"

namespace {

using namespace mactab;
using rt::fixtures::FixtureResource;

// The IDs of CC1's sounds in the order of the rebuilt file's entries.
std::vector<int> CC1Ids() {
    // The ranges hold 161 IDs in all, the count that kProcessed and kCountBox expect; 95 IDs
    // precede 1010, so it sits at index 95 of the rebuilt rows.
    const std::vector<std::pair<int, int>> ranges = {
        {128, 134},   {500, 527},   {600, 627},   {700, 708},    {800, 816},
        {1000, 1005}, {1010, 1010}, {1100, 1108}, {1200, 1205},  {2000, 2008},
        {2100, 2102}, {2200, 2202}, {3000, 3005}, {3050, 3053},  {3100, 3104},
        {3150, 3157}, {3200, 3202}, {3300, 3307}, {12733, 12733}};
    std::vector<int> ids;
    for (const auto& [first, last] : ranges) {
        // Both ends of a range are included, so {1010, 1010} gives exactly one ID.
        for (int id = first; id <= last; ++id) ids.push_back(id);
    }
    return ids;
}

// A sound whose length and bytes follow its ID; sampleBytes grows them all for a big fork.
Bytes CC1Image(int id, std::size_t sampleBytes = 0) {
    soundset::MacSound sound;
    // The length is sampleBytes + 20 + id % 97 and the bytes are seeded by the ID; with
    // sampleBytes 0, ID 500 gives 20 + 15 = 35 samples. MakeCC1Fork calls this again to build the
    // expected entries, which relies on one ID giving one image.
    sound.samples = soundset::Samples(sampleBytes + 20 + static_cast<std::size_t>(id) % 97,
                                      static_cast<std::uint32_t>(id));
    return soundset::MacImage(sound);
}

// What the tests know of a generated CC1 fork.
struct CC1Fork {
    rt::Bytes bytes;
    // The 'snd ' resources in the fork's own order: number, name, ID, size as listed.
    Rows listing;
    // The images of the rebuilt file's entries; empty where the fork lacks the ID.
    std::vector<Bytes> entries;
};

// Every CC1 ID but those left out, in a shuffled order, with one more 'snd ' the rebuild does
// not take and a resource of another type; most sounds named, one in Mac Roman letters.
CC1Fork MakeCC1Fork(const std::vector<int>& leftOut = {}, std::size_t sampleBytes = 0) {
    std::vector<int> ids;
    for (const int id : CC1Ids()) {
        // Leaving IDs out is how a fork lacking sounds is made; the rebuild still keeps a place
        // for each of them.
        if (std::find(leftOut.begin(), leftOut.end(), id) == leftOut.end()) ids.push_back(id);
    }
    // 9999 is not among CC1Ids, so it shows in the listing but never among the entries.
    ids.push_back(9999);
    // The fixed seed gives the same order on every run while differing from table order, so the
    // listing check shows that the fork's own order is kept.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));

    CC1Fork fork;
    // The 'STR ' resource goes first and is never added to listing, since only 'snd ' resources
    // are expected in the list.
    std::vector<FixtureResource> resources = {
        {"STR ", 128, std::string("not a sound"), 0, rt::fixtures::Text("text")}};
    for (const int id : ids) {
        std::optional<std::string> name = "cc1 sound " + std::to_string(id);
        std::string shown = *name;
        // IDs ending in 3 (133, 503, 513, ...) get no name and an empty name column.
        if (id % 10 == 3) {
            name.reset();
            shown.clear();
        } else if (id == 500) {
            // ID 500's name is stored as Mac Roman bytes; the listing must show it as the text
            // held in shown.
            name =
                "Gr\x9F\xA7"
                "e";
            shown = "Grüße";
        }
        const Bytes image = CC1Image(id, sampleBytes);
        resources.push_back(SndResource(id, name, image));
        // Rows are numbered from 0 by the listing's size before the push, and the size column is
        // the whole image size, header included.
        fork.listing.push_back({soundset::EntryNumber(fork.listing.size()), shown,
                                std::to_string(id), std::to_string(image.size())});
    }
    // entries follows CC1Ids order, not the shuffled one, with an empty image where the ID was
    // left out.
    for (const int id : CC1Ids()) {
        const bool held = std::find(ids.begin(), ids.end(), id) != ids.end();
        fork.entries.push_back(held ? CC1Image(id, sampleBytes) : Bytes{});
    }
    // The fork is built from resources in their pushed order, so its 'snd ' resources come in the
    // same order as the listing.
    fork.bytes = rt::fixtures::HandMadeFork(resources);
    return fork;
}

// The containers a CC1 fork may come in; each writes it and returns the file to choose.
struct Container {
    std::string name;
    // write puts the fork into the folder in its own way and returns the path the open dialog
    // should choose.
    std::function<std::filesystem::path(const std::filesystem::path& folder, const rt::Bytes&)>
        write;
};

std::vector<Container> Containers() {
    return {
        {"AppleDouble sidecar",
         [](const std::filesystem::path& folder, const rt::Bytes& fork) {
             const auto file = folder / "CC Sounds";
             // The dialog is given the file's own name, not the sidecar's, so opening must find
             // the fork from it.
             WriteSidecarFork(file, fork);
             return file;
         }},
        {"MacBinary",
         [](const std::filesystem::path& folder, const rt::Bytes& fork) {
             const auto file = folder / "CC Sounds.bin";
             // The fork is packed inside a MacBinary file, so the app must take it out before
             // listing.
             rt::fixtures::WriteFile(file, rt::fixtures::MacBinaryFile(2, {}, fork));
             return file;
         }},
        {"bare fork",
         [](const std::filesystem::path& folder, const rt::Bytes& fork) {
             const auto file = folder / "CC Sounds.rsrc";
             // The raw fork bytes, with no wrapper around them.
             rt::fixtures::WriteFile(file, fork);
             return file;
         }},
    };
}

// These texts must match the transcript and protocol exactly; both counts are the 161 table
// entries, not the number of sounds in the fork.
const std::string kOpenTitle = "Open CC1 resource-fork file 'CC Sounds'";
const std::string kSaveTitle = "Save new 'CC Sounds' file in MAC-CC2pseudo-format";
const std::string kProcessed = Processed(161);
const std::string kCountBox = soundset::CountBox(161);

TEST(CC1SoundFile, ListedInForkOrderAndRebuiltFromEveryContainer) {
    // Each container is tried with the full fork and with one lacking 1010, to show that a missing
    // sound leaves an empty entry in its place rather than shifting the entries after it.
    for (const bool lacking1010 : {false, true}) {
        const CC1Fork fork = lacking1010 ? MakeCC1Fork({1010}) : MakeCC1Fork();
        for (const Container& container : Containers()) {
            SCOPED_TRACE(container.name + (lacking1010 ? ", lacking 1010" : ""));
            // A fresh folder for each run keeps one container's files away from another's.
            const TempDir dir;
            const auto input = container.write(dir.Path(), fork.bytes);
            // Kept so the test can show that listing and rebuilding leave the chosen file
            // untouched.
            const rt::Bytes inputBefore = rt::fixtures::ReadFile(input);
            const auto output = dir.Path() / "CC Sounds new";
            // One run lists the fork and then saves the rebuild; the two dumps capture the state
            // after each step.
            const ScriptedRun run("tab 1\nopen " + input.string() +
                                  "\nclick PushButtonCC1Open\ndump listed\nsave " +
                                  output.string() + "\nclick PushButtonCC1Create\ndump rebuilt\n");
            ASSERT_EQ(run.Status(), 0);

            const TabState listed = StateOf(run.Dump("listed"));
            // The listing is compared whole: fork order, names, IDs and image sizes, with 9999
            // included and the 'STR ' resource left out.
            EXPECT_EQ(listed.rows, fork.listing);
            for (const auto& row : listed.alignments) {
                EXPECT_EQ(row, (std::vector<int>{0, 0, 0, 0}));
            }
            const std::string count = std::to_string(fork.listing.size());
            EXPECT_EQ(listed.entryField, count);
            // The paths field holds the second label and then the input, each line ended by a
            // carriage return.
            EXPECT_EQ(listed.paths, kSecondLabel + "\r" + input.string() + "\r");
            EXPECT_EQ(listed.app["gNumberOfEntries"].toInt(),
                      static_cast<int>(fork.listing.size()));
            EXPECT_EQ(Text(listed.app["gFile1"]), input.string());
            // A CC1 open takes only the first file and fork slots.
            EXPECT_TRUE(listed.app["gFile2"].isNull());
            EXPECT_EQ(Text(listed.app["gResFork1"]), "open");
            EXPECT_TRUE(listed.app["gResFork2"].isNull());
            // Listing writes nothing to the protocol or status; only the rebuild does.
            EXPECT_EQ(listed.protocol, std::vector<std::string>{});
            EXPECT_EQ(listed.status, "");

            // The rebuild: the 161 IDs in table order, names of the CC2 list, sizes from the
            // fork; only entries 0 to 6 move the bar.
            const TabState rebuilt = StateOf(run.Dump("rebuilt"));
            // RebuiltFile builds the expected bytes from the entries, so an empty entry adds no
            // image bytes.
            soundset::Bytes expected = RebuiltFile(fork.entries);
            EXPECT_EQ(soundset::ReadFile(output), expected);
            EXPECT_EQ(
                expected.size(), 1938 + [&] {
                    std::size_t sum = 0;
                    for (const Bytes& image : fork.entries) sum += image.size();
                    return sum;
                }());
            EXPECT_EQ(rebuilt.rows, RebuiltRows(fork.entries, rebuilt.soundNames));
            ASSERT_EQ(rebuilt.rows.size(), 161u);
            // Row 3 takes its name from the CC2 list, not the fork's 'cc1 sound ...' name.
            EXPECT_EQ(rebuilt.rows[3][1], "Error click");
            if (lacking1010) {
                // With nothing for 1010 at index 95, its third column equals that of 1100 at index
                // 96.
                EXPECT_EQ(rebuilt.rows[95][2], rebuilt.rows[96][2]);
            }
            for (const auto& row : rebuilt.alignments) {
                EXPECT_EQ(row, (std::vector<int>{0, 0, 3, 3}));
            }
            EXPECT_EQ(rebuilt.status, kProcessed);
            EXPECT_EQ(rebuilt.protocol, std::vector<std::string>{kProcessed});
            EXPECT_FALSE(rebuilt.progressVisible);
            EXPECT_EQ(rebuilt.app["gNumberOfEntries"].toInt(), 161);
            EXPECT_EQ(Text(rebuilt.app["gResFork1"]), "open");

            // The whole sequence is checked: both dialogs, the count box, then the bar shown,
            // stepped three times and hidden.
            EXPECT_EQ(run.Transcript(),
                      (std::vector<std::string>{
                          "dialog open \"" + kOpenTitle + "\" -> " + input.string(),
                          "dialog save \"" + kSaveTitle + "\" -> " + output.string(),
                          "msgbox " + kCountBox, "progress ProgressBar1 visible",
                          "progress ProgressBar1 value 1", "progress ProgressBar1 value 2",
                          "progress ProgressBar1 value 3", "progress ProgressBar1 hidden"}));
            EXPECT_EQ(rt::fixtures::ReadFile(input), inputBefore) << "the fork's file changed";
        }
    }
}

// Each end case starts from a listed CC1 fork and dumps that state as before; names in braces
// stand for the files made in each case's folder.
const std::string kOpened = "tab 1\nopen {cc1}\nclick PushButtonCC1Open\ndump before\n";

std::vector<TabCase> EndCases() {
    const CC1Fork fork = MakeCC1Fork();
    const std::size_t listed = fork.listing.size();
    std::vector<TabCase> cases;

    // After a cancelled second open, gFile1 is null and no box appears, while ExpectUnchanged
    // compares the rest with the first listing.
    cases.push_back({.name = "open dialog cancelled",
                     .script = kOpened + "cancel\nclick PushButtonCC1Open",
                     .check = [](const ScriptedRun& run, const TabState& before,
                                 const TabState& after, const auto&) {
                         EXPECT_EQ(MessageBoxes(run), std::vector<std::string>{});
                         EXPECT_TRUE(after.app["gFile1"].isNull());
                         ExpectUnchanged(before, after);
                     }});
    cases.push_back({.name = "missing file",
                     .script = kOpened + "open {files}/missing\nclick PushButtonCC1Open",
                     .check = [](const ScriptedRun&, const TabState& before, const TabState& after,
                                 const auto& path) {
                         // A missing file is reported in the entry field while the earlier fork
                         // stays open and its rows stay listed.
                         EXPECT_EQ(after.entryField, "not found");
                         EXPECT_EQ(Text(after.app["gFile1"]), path("{files}/missing"));
                         EXPECT_EQ(after.rows, before.rows);
                         EXPECT_EQ(Text(after.app["gResFork1"]), "open");
                     }});
    // Neither a text file nor the files folder path holds a fork: gFile1 records the choice, the
    // other file and fork slots are null, and count, rows, paths and entry field stay as before.
    for (const std::string& chosen : {std::string("{plain}"), std::string("{files}/")}) {
        cases.push_back({.name = "no fork in " + chosen,
                         .script = kOpened + "open " + chosen + "\nclick PushButtonCC1Open",
                         .check = [chosen](const ScriptedRun& run, const TabState& before,
                                           const TabState& after, const auto& path) {
                             EXPECT_EQ(MessageBoxes(run), std::vector<std::string>{});
                             EXPECT_EQ(Text(after.app["gFile1"]), path(chosen));
                             for (const char* field : {"gFile2", "gResFork1", "gResFork2"}) {
                                 EXPECT_TRUE(after.app[field].isNull()) << field;
                             }
                             EXPECT_EQ(after.app["gNumberOfEntries"],
                                       before.app["gNumberOfEntries"]);
                             EXPECT_EQ(after.rows, before.rows);
                             EXPECT_EQ(after.paths, before.paths);
                             EXPECT_EQ(after.entryField, before.entryField);
                         }});
    }
    // A fork holding only a 'STR ' resource lists nothing and sets the count to 0, yet its path is
    // still appended.
    cases.push_back({.name = "fork without sounds",
                     .script = kOpened + "open {nosnd}\nclick PushButtonCC1Open",
                     .check = [](const ScriptedRun&, const TabState& before, const TabState& after,
                                 const auto& path) {
                         EXPECT_EQ(after.rows, Rows{});
                         EXPECT_EQ(after.entryField, "0");
                         EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 0);
                         EXPECT_EQ(after.paths, before.paths + "\r" + path("{nosnd}") + "\r");
                     }});
    // Opening the listed file again gives the same rows and adds its path a second time after a
    // further carriage return.
    cases.push_back({.name = "same file twice",
                     .script = kOpened + "open {cc1}\nclick PushButtonCC1Open",
                     .check = [listed](const ScriptedRun&, const TabState& before,
                                       const TabState& after, const auto& path) {
                         EXPECT_EQ(after.rows.size(), listed);
                         EXPECT_EQ(after.rows, before.rows);
                         EXPECT_EQ(after.paths, kSecondLabel + "\r" + path("{cc1}") + "\r\r" +
                                                    path("{cc1}") + "\r");
                     }});

    // Opened again after the window closed it, the fork is read anew.
    cases.push_back({.name = "reopened after the window closed",
                     .script = kOpened + "close ZerlMainWindow\nmenu AppleAboutmyZerl\ntab 1\nopen "
                                         "{cc1}\nclick PushButtonCC1Open",
                     .check = [listed](const ScriptedRun&, const TabState&, const TabState& after,
                                       const auto&) {
                         // The listing again holds every sound of the fork, 9999 included.
                         EXPECT_EQ(after.rows.size(), listed);
                         EXPECT_EQ(Text(after.app["gResFork1"]), "open");
                     }});

    // RebuildEndCases builds the shared save-side cases from this: 161 entries, one count box, and
    // each way the fork may be opened, including the sidecar file chosen directly.
    Rebuild rebuild{
        .button = "PushButtonCC1Create",
        .saveTitle = kSaveTitle,
        .entries = 161,
        .countBoxes = {kCountBox},
        .opened = kOpened,
        .forkFiles = {{"{cc1}", kOpened},
                      {"{files}/._CC Sounds", kOpened},
                      {"{bare}", "tab 1\nopen {bare}\nclick PushButtonCC1Open\ndump before\n"}},
        .writeBig =
            [](const std::filesystem::path& folder) {
                // 20000 extra samples per sound give a fork of over 3.2 MB: 162 sounds of at least
                // 20020 samples each.
                rt::fixtures::WriteFile(folder / "big", MakeCC1Fork({}, 20000).bytes);
            },
        .bigOpened = "tab 1\nopen {files}/big\nclick PushButtonCC1Open\n"};
    for (TabCase& c : RebuildEndCases(rebuild)) cases.push_back(std::move(c));
    return cases;
}

// In each case's folder: the CC1 fork in a sidecar ({cc1}), the same fork bare ({bare}), a fork
// without sounds ({nosnd}) and a text file ({plain}).
TEST(CC1SoundFile, EndsAndRefusals) {
    const CC1Fork fork = MakeCC1Fork();
    // A fork with just a 'STR ' resource, used for {nosnd}.
    const rt::Bytes noSounds = rt::fixtures::HandMadeFork(
        {{"STR ", 128, std::string("text"), 0, rt::fixtures::Text("no sound here")}});
    const auto makeFiles = [&](const std::filesystem::path& files) {
        // The same fork as a sidecar and bare, so {cc1} and {bare} list the same rows.
        WriteSidecarFork(files / "CC Sounds", fork.bytes);
        rt::fixtures::WriteFile(files / "bare", fork.bytes);
        WriteSidecarFork(files / "no sounds", noSounds);
        // A file with no fork at all, used for {plain}.
        soundset::WriteFile(files / "notes.txt", {'h', 'i', '\n'});
    };
    // Keys used in braces and the file names they stand for in the case's files folder.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"cc1", "CC Sounds"}, {"bare", "bare"}, {"nosnd", "no sounds"}, {"plain", "notes.txt"}};
    for (const TabCase& c : EndCases()) RunTabCase(c, makeFiles, names);
}

}  // namespace
