// Where the program's dialogs open, as a dump tells it: a dialog that sets no folder opens where
// the last answered dialog found its item (the first in the working folder); "Import sound index
// file..." always opens in the application's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScriptedRun.h"

namespace {

namespace fs = std::filesystem;

fs::path Canonical(const QJsonValue& path) {
    return fs::weakly_canonical(fs::path(path.toString().toStdString()));
}

TEST(DialogFolders, OpenWhereTheLastAnsweredDialogFoundItsItem) {
    const TempDir dir;
    const fs::path names = dir.Path() / "names";
    const fs::path sounds = dir.Path() / "sounds";
    fs::create_directories(names);
    fs::create_directories(sounds);
    std::ofstream(names / "index.txt") << "Mouse click\n";
    std::ofstream(sounds / "notes.txt") << "no sound here\n";
    const fs::path programFolder = fs::path(ZERL_PROGRAM).parent_path();
    const fs::path workingFolder = fs::current_path();

    struct Step {
        const char* what;
        std::string commands;
        fs::path lastOpenedIn;  // empty: no dialog yet
        fs::path nextOpensIn;
    };
    const Step steps[] = {
        {"at start", "", {}, workingFolder},
        {"index import cancelled", "tab 1\ncancel\nmenu MenuImportIndex\n", programFolder,
         workingFolder},
        {"index import answered",
         "open " + (names / "index.txt").string() + "\nmenu MenuImportIndex\n", programFolder,
         names},
        {"play dialog cancelled", "cancel\nmenu MenuPlayWaveSound\n", names, names},
        {"play dialog answered",
         "open " + (sounds / "notes.txt").string() + "\nmenu MenuPlaySys7sound\n", names, sounds},
        {"index import again", "cancel\nmenu MenuImportIndex\n", programFolder, sounds},
        {"open dialog after it", "tab 2\ncancel\nclick PushButtonPlayWave\n", sounds, sounds},
    };
    std::string script;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        script += steps[i].commands + "dump step" + std::to_string(i) + "\n";
    }
    const ScriptedRun run(script);
    ASSERT_EQ(run.Status(), 0);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].what);
        const QJsonObject dialogs = run.Dump("step" + std::to_string(i))["dialogs"].toObject();
        if (steps[i].lastOpenedIn.empty()) {
            EXPECT_FALSE(dialogs.contains("lastOpenedIn"));
        } else {
            EXPECT_EQ(Canonical(dialogs["lastOpenedIn"]),
                      fs::weakly_canonical(steps[i].lastOpenedIn));
        }
        EXPECT_EQ(Canonical(dialogs["nextOpensIn"]), fs::weakly_canonical(steps[i].nextOpensIn));
        // A folder's path ends with a slash, as the program shows folders elsewhere.
        EXPECT_TRUE(dialogs["nextOpensIn"].toString().endsWith('/'));
    }
}

}  // namespace
