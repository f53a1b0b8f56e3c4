// "Create new 'CC Sounds'..." in scripted runs: the sound fork pair, written here as the
// translation would leave it and made by the translation itself, built back into the Mac sound
// file it came from; after an import; from pairs lacking or holding more resources; and every
// way the build can end early.
#include <gtest/gtest.h>

#include "MacTabRun.h"
#include "ProgressPercent.h"

namespace {

using namespace mactab;
using rt::fixtures::FixtureResource;

// 323 sounds of standard and extended headers and differing lengths.
std::vector<soundset::MacSound> GameSounds(std::size_t sampleBytes = 0) {
    std::vector<soundset::MacSound> sounds(323);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        soundset::MacSound& sound = sounds[i];
        sound.samples = soundset::Samples(sampleBytes + 30 + i % 57, static_cast<std::uint32_t>(i));
        if (i % 5 == 2) {
            sound.initOptions = 0xC0;
            sound.byteRate = 44100;
            sound.bits = 16;
        }
    }
    return sounds;
}

std::vector<Bytes> ImagesOf(const std::vector<soundset::MacSound>& sounds) {
    std::vector<Bytes> images;
    for (const auto& sound : sounds) images.push_back(soundset::MacImage(sound));
    return images;
}

// The resources of the pair's two forks.
struct Pair {
    std::vector<FixtureResource> fork1;
    std::vector<FixtureResource> fork2;
};

// As the translation writes the images: entry n as 'snd ' 3000 + n named "CC2Sound" + n,
// entries up to 160 in file #1.
Pair PairOf(const std::vector<Bytes>& images) {
    Pair pair;
    for (std::size_t n = 0; n < images.size(); ++n) {
        auto& fork = n <= 160 ? pair.fork1 : pair.fork2;
        fork.push_back(
            SndResource(3000 + static_cast<int>(n), "CC2Sound" + std::to_string(n), images[n]));
    }
    return pair;
}

void WritePair(const std::filesystem::path& folder, const Pair& pair) {
    WriteSidecarFork(folder / "SndResForkFile01", rt::fixtures::HandMadeFork(pair.fork1));
    WriteSidecarFork(folder / "SndResForkFile02", rt::fixtures::HandMadeFork(pair.fork2));
}

const std::string kSaveTitle = "Save new 'CC Sounds' file in MAC-format";
const std::string kProcessed = Processed(323);
const std::string kOpenPair = "tab 1\nopen {f1}\nopen {f2}\nclick PushButtonOpen\ndump before\n";
const std::vector<std::pair<std::string, std::string>> kPairNames = {{"f1", "SndResForkFile01"},
                                                                     {"f2", "SndResForkFile02"}};

// Opens the pair in a fresh folder, clicks the button (a build by default) and hands the run,
// its state afterwards and the file written to check.
void BuildPair(const Pair& pair,
               const std::function<void(const ScriptedRun&, const TabState&, const Bytes&)>& check,
               const std::string& button = "PushButtonBuild") {
    const TempDir dir;
    WritePair(dir.Path(), pair);
    const auto output = dir.Path() / "CC Sounds new";
    const ScriptedRun run("tab 1\nopen " + (dir.Path() / "SndResForkFile01").string() + "\nopen " +
                          (dir.Path() / "SndResForkFile02").string() +
                          "\nclick PushButtonOpen\nsave " + output.string() + "\nclick " + button +
                          "\ndump after\n");
    ASSERT_EQ(run.Status(), 0);
    check(run, StateOf(run.Dump("after")), soundset::ReadFile(output));
}

TEST(BuildFromForkPair, UntouchedPairGivesTheMacSoundFileBackWithTheTrailer) {
    const std::vector<soundset::MacSound> sounds = GameSounds();
    const std::vector<Bytes> images = ImagesOf(sounds);
    BuildPair(PairOf(images), [&](const ScriptedRun& run, const TabState& after,
                                  const Bytes& written) {
        Bytes expected = soundset::MacSoundFile(sounds);
        expected.insert(expected.end(), 646, 0);
        EXPECT_EQ(written, expected);

        EXPECT_EQ(after.rows, RebuiltRows(images, after.soundNames));
        ASSERT_EQ(after.rows.size(), 323u);
        EXPECT_EQ(after.rows[0][1], "Mouse click");
        for (const auto& row : after.alignments) EXPECT_EQ(row, (std::vector<int>{0, 0, 3, 3}));
        EXPECT_EQ(after.status, kProcessed);
        EXPECT_EQ(after.protocol, std::vector<std::string>{kProcessed});
        EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 323);
        EXPECT_EQ(Text(after.app["gResFork1"]), "open");
        EXPECT_EQ(Text(after.app["gResFork2"]), "open");
        EXPECT_EQ(MessageBoxes(run), std::vector<std::string>{});

        // Every entry moves the bar, which counts percent of 323.
        EXPECT_EQ(run.Lines("progress "),
                  progress::BarLines("ProgressBar1", progress::GameSetBarValues()));
        ASSERT_EQ(run.Lines("dialog save ").size(), 1u);
        EXPECT_EQ(run.Lines("dialog save ")[0].rfind("dialog save \"" + kSaveTitle + "\" -> ", 0),
                  0u);
    });
}

long long OffsetOf(const Rows& rows, std::size_t n) {
    return std::stoll(rows.at(n).at(2), nullptr, 16);
}

// End to end: a Mac sound file translated into the pair and built back, then again after a
// larger sound was imported into entry 17.
TEST(BuildFromForkPair, TranslatedBuiltBackAndAfterAnImport) {
    const std::vector<soundset::MacSound> sounds = GameSounds();
    std::vector<Bytes> images = ImagesOf(sounds);
    const Bytes larger = soundset::MacImage({0xA0, 11025, 0, 8, soundset::Samples(5000, 17)});
    const TempDir dir;
    const auto file = [&](const char* name) { return (dir.Path() / name).string(); };
    soundset::WriteFile(file("CC Sounds"), soundset::MacSoundFile(sounds));
    rt::fixtures::WriteFile(file("sys7"),
                            rt::fixtures::HandMadeFork({SndResource(9, "new", larger)}));
    const std::string build = "\nclick PushButtonBuild\n";
    const ScriptedRun run(
        "tab 1\nopen " + file("CC Sounds") + "\nsave " + file("F1") + "\nsave " + file("F2") +
        "\nclick PushButtonTranslate\nopen " + file("F1") + "\nopen " + file("F2") +
        "\nclick PushButtonOpen\nsave " + file("built") + build + "dump built\n" +
        "click PushButtonImport\ntype ImportWindow.EditFieldImport 17\nopen " + file("sys7") +
        "\nclick ImportWindow.PushButton1\nsave " + file("imported") + build + "dump imported\n");
    ASSERT_EQ(run.Status(), 0);

    Bytes expected = soundset::MacSoundFile(sounds);
    expected.insert(expected.end(), 646, 0);
    EXPECT_EQ(soundset::ReadFile(file("built")), expected);
    const TabState built = StateOf(run.Dump("built"));
    EXPECT_EQ(built.rows, RebuiltRows(images, built.soundNames));

    // The offsets of entries 18 to 322 grow by what entry 17 grew; those before stay.
    const TabState imported = StateOf(run.Dump("imported"));
    ASSERT_EQ(imported.rows.size(), 323u);
    ASSERT_EQ(built.rows.size(), 323u);
    const long long growth =
        static_cast<long long>(larger.size()) - static_cast<long long>(images[17].size());
    for (std::size_t n = 0; n < 323; ++n) {
        EXPECT_EQ(OffsetOf(imported.rows, n), OffsetOf(built.rows, n) + (n > 17 ? growth : 0)) << n;
    }
    images[17] = larger;
    EXPECT_EQ(soundset::ReadFile(file("imported")), RebuiltFile(images));
    EXPECT_EQ(imported.rows, RebuiltRows(images, imported.soundNames));
    EXPECT_EQ(imported.status, kProcessed);
}

// How the pair was changed, and what the built file holds then.
struct ChangedPair {
    std::string name;
    Pair pair;
    std::vector<Bytes> entries;  // the images the file must hold, in entry order
    std::function<void(const Rows&)> checkRows = nullptr;
};

std::vector<ChangedPair> ChangedPairs() {
    const std::vector<Bytes> images = ImagesOf(GameSounds());
    std::vector<ChangedPair> changes;

    std::vector<Bytes> lacking = images;
    lacking[200].clear();
    Pair without3200 = PairOf(images);
    without3200.fork2.erase(without3200.fork2.begin() + (200 - 161));
    changes.push_back({"fork lacking 3200", without3200, lacking, [](const Rows& rows) {
                           ASSERT_EQ(rows.size(), 323u);
                           EXPECT_EQ(rows[200][2], rows[201][2]);
                           EXPECT_EQ(rows[200][3], "0");
                       }});

    // Resources beyond the set's IDs, and entry 161's ID in file #1, are not taken.
    Pair extra = PairOf(images);
    extra.fork1.push_back(SndResource(2999, "before", Bytes(10, 1)));
    extra.fork1.push_back(SndResource(3161, "wrong file", Bytes(20, 2)));
    extra.fork2.push_back(SndResource(3323, "beyond", Bytes(30, 3)));
    extra.fork2.push_back(SndResource(3100, "wrong file", Bytes(40, 4)));
    changes.push_back({"resources beyond the set", extra, images});
    return changes;
}

TEST(BuildFromForkPair, ChangedPairs) {
    for (const ChangedPair& change : ChangedPairs()) {
        SCOPED_TRACE(change.name);
        BuildPair(change.pair,
                  [&](const ScriptedRun&, const TabState& after, const Bytes& written) {
                      EXPECT_EQ(written, RebuiltFile(change.entries));
                      EXPECT_EQ(after.rows, RebuiltRows(change.entries, after.soundNames));
                      EXPECT_EQ(after.status, kProcessed);
                  });
    }
}

std::vector<TabCase> EndCases() {
    std::vector<TabCase> cases;
    cases.push_back({.name = "after Open CC1",
                     .script = "tab 1\nopen {f1}\nclick PushButtonCC1Open\ndump before\n"
                               "save {out}\nclick PushButtonBuild",
                     .check = [](const ScriptedRun& run, const TabState& before,
                                 const TabState& after, const auto& path) {
                         EXPECT_EQ(MessageBoxes(run),
                                   std::vector<std::string>{"no input resource-forks defined."});
                         EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 0);
                         ExpectUnchanged(before, after);
                         EXPECT_EQ(after.rows.size(), 161u);
                         EXPECT_FALSE(std::filesystem::exists(path("{out}")));
                     }});
    Rebuild rebuild{.button = "PushButtonBuild",
                    .saveTitle = kSaveTitle,
                    .entries = 323,
                    .countBoxes = {},
                    .opened = kOpenPair,
                    .forkFiles = {{"{f1}", kOpenPair},
                                  {"{f2}", kOpenPair},
                                  {"{files}/._SndResForkFile02", kOpenPair}},
                    .writeBig =
                        [](const std::filesystem::path& folder) {
                            WritePair(folder, PairOf(ImagesOf(GameSounds(10000))));
                        },
                    .bigOpened = kOpenPair};
    for (TabCase& c : RebuildEndCases(rebuild)) cases.push_back(std::move(c));
    return cases;
}

TEST(BuildFromForkPair, EndsAndRefusals) {
    const Pair pair = PairOf(ImagesOf(GameSounds()));
    for (const TabCase& c : EndCases()) {
        RunTabCase(
            c, [&](const std::filesystem::path& files) { WritePair(files, pair); }, kPairNames);
    }
}

// Killed in the middle of writing its output, the build leaves the folder as it was, with the
// earlier file of the output's name whole.
TEST(BuildFromForkPair, KilledWhileWritingLeavesTheFolderAsItWas) {
    const TempDir dir;
    const auto files = dir.Path() / "files";
    std::filesystem::create_directory(files);
    if (!HasUnnamedFiles(files)) GTEST_SKIP() << "no unnamed files here";
    WritePair(files, PairOf(ImagesOf(GameSounds(10000))));
    const Bytes earlier = {'e', 'a', 'r', 'l', 'y'};
    soundset::WriteFile(files / "out", earlier);
    const std::vector<std::string> names = NamesIn(files);

    const ScriptedRun run("tab 1\nopen " + (files / "SndResForkFile01").string() + "\nopen " +
                              (files / "SndResForkFile02").string() +
                              "\nclick PushButtonOpen\nsave " + (files / "out").string() +
                              "\nclick PushButtonBuild\nquit\n",
                          dir.Path(), {.creationFolder = files, .killAfterWrites = 2});
    EXPECT_TRUE(run.Killed());
    EXPECT_EQ(NamesIn(files), names);
    EXPECT_EQ(soundset::ReadFile(files / "out"), earlier);
}

// "Create CC1 'CC Sounds' CC2-like..." after "Open..." of a pair reads CC1's IDs from file #1:
// only those that are pair entries there (3000 to 3005, 3050 to 3053, 3100 to 3104 and 3150 to
// 3157) give sounds.
TEST(BuildFromForkPair, CC1RebuildReadsFileOneOfThePair) {
    const std::vector<Bytes> images = ImagesOf(GameSounds());
    std::vector<Bytes> entries(161);
    const std::vector<std::pair<int, int>> pairRanges = {
        {3000, 3005}, {3050, 3053}, {3100, 3104}, {3150, 3157}};
    std::size_t entry = 126;  // where CC1's ID 3000 stands
    for (const auto& [first, last] : pairRanges) {
        for (int id = first; id <= last; ++id) {
            entries[entry++] = images[static_cast<std::size_t>(id - 3000)];
        }
    }
    BuildPair(
        PairOf(images),
        [&](const ScriptedRun&, const TabState& after, const Bytes& written) {
            EXPECT_EQ(written, RebuiltFile(entries));
            EXPECT_EQ(after.app["gNumberOfEntries"].toInt(), 161);
        },
        "PushButtonCC1Create");
}

}  // namespace
