// Every handler that takes a file from an open dialog, given one it cannot read: a named pipe
// (reading it waits for a writer that never comes), a file the user may not read, or a file
// that is not there. The first two are named in a message box with the reason, and the
// operation ends as without a file; a missing file goes each handler's own way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "GuardedPipe.h"
#include "ScriptedRun.h"
#include "TempDir.h"
#include "Unprivileged.h"

namespace {

struct InputDialog {
    std::string name;
    std::string before = {};  // lines before the answer to the dialog: a tab, an earlier answer
    std::string action;       // the line that shows the dialog
    // StaticTextPCWasWritten afterwards, the operation's closing line for no entries; empty
    // for operations without one.
    std::string closing = {};
    // The field of App that a refused file leaves empty, as a cancelled dialog does.
    std::string emptied = {};
    std::size_t dialogs = 1;  // open dialogs shown
    // What a missing file gives: the message boxes and EditFieldMacEntryNumber's text.
    std::vector<std::string> missingBoxes = {};
    std::string missingEntryField = {};
};

std::vector<InputDialog> InputDialogs() {
    const std::string openPairFirst = "tab 1\nopen {first}\n";
    return {
        {.name = "Convert MAC to PC",
         .action = "click PushButtonMacToPC",
         .closing = "0 entries written to PC file."},
        {.name = "Convert PC to MAC",
         .action = "click PushButtonPCtoMAC",
         .closing = "0 entries written to MAC file."},
        {.name = "Extract as WAVEs", .action = "click PushButtonExtractAsWave"},
        {.name = "Extract as MAC-snd", .action = "click PushButtonExtractAsMACsnd"},
        {.name = "Translate", .action = "click PushButtonTranslate"},
        {.name = "Play Sys7 sound file",
         .action = "menu MenuPlaySys7sound",
         .missingBoxes = {"sorry, cannot play this file format."}},
        {.name = "Play WAV sound file", .action = "menu MenuPlayWaveSound"},
        {.name = "Play WAVE file button",
         .before = "tab 2\n",
         .action = "click PushButtonPlayWave"},
        {.name = "Import sound index file", .before = "tab 1\n", .action = "menu MenuImportIndex"},
        {.name = "Open... file #1",
         .before = "tab 1\n",
         .action = "click PushButtonOpen",
         .emptied = "gFile1"},
        {.name = "Open... file #2",
         .before = openPairFirst,
         .action = "click PushButtonOpen",
         .emptied = "gFile2",
         .dialogs = 2,
         .missingEntryField = "not found"},
        {.name = "Open CC1...",
         .before = "tab 1\n",
         .action = "click PushButtonCC1Open",
         .emptied = "gFile1",
         .missingEntryField = "not found"},
        {.name = "Import new sound",
         .before = "click PushButtonImport\n",
         .action = "click ImportWindow.PushButton1",
         .missingBoxes = {"no resource forks defined to store the new data in."}},
    };
}

enum class Input { kPipe, kUnreadable, kMissing };

struct InputRun {
    Input input;
    std::string path;
    std::vector<std::string> boxes;  // what every handler shows; for kMissing its own
};

std::string Expanded(std::string text, const std::filesystem::path& folder) {
    const std::string key = "{first}";
    if (const auto at = text.find(key); at != std::string::npos) {
        text.replace(at, key.size(), (folder / "first").string());
    }
    return text;
}

void CheckRun(const InputDialog& d, const InputRun& r, const ScriptedRun& run) {
    EXPECT_EQ(run.Status(), 0);
    std::vector<std::string> boxes = r.input == Input::kMissing ? d.missingBoxes : r.boxes;
    for (std::string& box : boxes) box = "msgbox " + box;
    EXPECT_EQ(run.Lines("msgbox "), boxes);
    EXPECT_EQ(run.Lines("dialog open ").size(), d.dialogs);
    EXPECT_EQ(run.Lines("dialog save "), std::vector<std::string>{});
    EXPECT_EQ(run.Lines("dialog folder "), std::vector<std::string>{});
    EXPECT_EQ(run.Lines("play "), std::vector<std::string>{});

    const QJsonObject dump = run.Dump("after");
    const std::vector<std::string> closing =
        d.closing.empty() ? std::vector<std::string>{} : std::vector<std::string>{d.closing};
    EXPECT_EQ(ScriptedRun::Protocol(dump), closing);
    EXPECT_EQ(ScriptedRun::Control(dump, "StaticTextPCWasWritten")["text"].toString().toStdString(),
              d.closing);
    const QJsonObject app = dump["app"].toObject();
    EXPECT_EQ(app["gNumberOfEntries"].toInt(), 0);
    if (r.input != Input::kMissing && !d.emptied.empty()) {
        EXPECT_TRUE(app[QString::fromStdString(d.emptied)].isNull()) << d.emptied;
    }
    EXPECT_EQ(
        ScriptedRun::Control(dump, "EditFieldMacEntryNumber")["text"].toString().toStdString(),
        r.input == Input::kMissing ? d.missingEntryField : "");
}

TEST(NotAPlainFileInput, EveryInputDialogNamesAFileItCannotRead) {
    bool unprivileged = true;
    for (const InputDialog& d : InputDialogs()) {
        for (const Input input : {Input::kPipe, Input::kUnreadable, Input::kMissing}) {
            const TempDir dir;
            std::ofstream(dir.Path() / "first") << "a file to open, without a fork\n";
            std::optional<GuardedPipe> pipe;
            InputRun r{input, {}, {}};
            switch (input) {
                case Input::kPipe:
                    pipe.emplace(dir.Path() / "pipe", std::chrono::seconds(30));
                    ASSERT_TRUE(pipe->Made());
                    r.path = pipe->Path().string();
                    r.boxes = {"Cannot open '" + r.path +
                               "': it is not a plain file (a folder, a pipe or a device). Choose "
                               "a file."};
                    break;
                case Input::kUnreadable:
                    r.path = (dir.Path() / "unreadable").string();
                    std::ofstream(r.path) << "RIFF and more, but nobody may read it\n";
                    std::filesystem::permissions(r.path, std::filesystem::perms::none);
                    r.boxes = {"Cannot open '" + r.path + "': permission denied."};
                    break;
                case Input::kMissing:
                    r.path = (dir.Path() / "missing").string();
                    break;
            }
            SCOPED_TRACE(d.name + " given " + r.path);
            const std::string script = Expanded(d.before, dir.Path()) + "open " + r.path + "\n" +
                                       d.action + "\ndump after\nquit\n";
            // Only a user other than root may not read a file.
            const ScriptedRun run =
                input == Input::kUnreadable
                    ? ScriptedRun(script, dir.Path(), ScriptedRun::AsUnprivilegedUser{})
                    : ScriptedRun(script, dir.Path());
            if (run.Status() == kCouldNotDropPrivileges) {
                unprivileged = false;
                continue;
            }
            if (pipe) {
                EXPECT_FALSE(pipe->ReleasedAReader()) << "the program waited on the pipe";
            }
            CheckRun(d, r, run);
        }
    }
    if (!unprivileged) GTEST_SKIP() << "the unreadable files were not tried: no unprivileged user";
}

}  // namespace
