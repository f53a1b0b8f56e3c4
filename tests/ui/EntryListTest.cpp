// What the shell does with a filled entry list: new names from an index file, and Edit > Copy.
#include <gtest/gtest.h>

#include <fstream>

#include "ScriptedRun.h"
#include "SoundSetFiles.h"

namespace {

TEST(EntryList, ImportOnThePcTabRenamesRowsAndCopyGivesTabbedLines) {
    TempDir dir;
    std::vector<soundset::PcSound> sounds(3);
    for (std::size_t i = 0; i < sounds.size(); ++i) sounds[i].samples = soundset::Samples(10, 7);
    soundset::WriteFile(dir.Path() / "Sounds.cc2", soundset::PcSoundFile(sounds));
    std::ofstream(dir.Path() / "names.txt") << "Shot\nBang\n";

    const ScriptedRun run("tab 2\nopen " + (dir.Path() / "Sounds.cc2").string() +
                          "\ncancel\nclick PushButtonPCtoMAC\nmenu EditCopy\ndump before\nopen " +
                          (dir.Path() / "names.txt").string() +
                          "\nmenu MenuImportIndex\nmenu EditCopy\ndump after\n");
    ASSERT_EQ(run.Status(), 0);
    const auto before = ScriptedRun::Rows(ScriptedRun::Control(run.Dump("before"), "ListBoxPC"));
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[2][1], "Mouse click");

    const QJsonObject after = run.Dump("after");
    const auto rows = ScriptedRun::Rows(ScriptedRun::Control(after, "ListBoxPC"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1], "Shot");
    EXPECT_EQ(rows[1][1], "Bang");
    EXPECT_EQ(rows[2][1], "Mouse click");  // beyond the new names: left as it was
    // On the PC tab the pop-up keeps its rows.
    EXPECT_EQ(ScriptedRun::Rows(ScriptedRun::Control(after, "PopupMenuPlay")).size(), 323u);

    // One line per row, the cells joined by TAB, every line ended by CR, no heading.
    std::string expected;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) expected += (c ? "\t" : "") + row[c];
        expected += "\r";
    }
    ASSERT_EQ(rows[0].size(), 11u);
    EXPECT_EQ(after["clipboard"].toString().toStdString(), expected);
    EXPECT_EQ(expected.substr(0, 15), "000\tShot\t64h\t10");
    EXPECT_NE(run.Dump("before")["clipboard"].toString().toStdString(), expected);
}

}  // namespace
