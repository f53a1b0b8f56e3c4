// A scripted run driven from inside the process, as the operation fuzz targets drive the
// program: the runtime's own dialog queue and transcript, without a script file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/gui/Dialogs.h"
#include "runtime/gui/Script.h"

namespace rt {
namespace {

class InProcessScript : public ::testing::Test {
  protected:
    // Each test starts a fresh in-process run whose transcript lines are collected in lines_, in
    // the order the runtime emits them; TearDown ends the run after each test.
    void SetUp() override {
        BeginInProcessScript([this](std::string_view line) { lines_.emplace_back(line); });
    }
    void TearDown() override { EndInProcessScript(); }

    std::vector<std::string> lines_;
};

TEST_F(InProcessScript, DialogsTakeTheQueuedAnswerOfTheirKindOrACancel) {
    // A command that runs gives no outcome (nullopt). The save answer is queued before the open
    // one, yet each dialog below takes the answer of its own kind, not the oldest one.
    EXPECT_EQ(RunScriptCommand("save /tmp/out file"), std::nullopt);
    EXPECT_EQ(RunScriptCommand("open /tmp/in file"), std::nullopt);

    // The open dialog gets the open answer; its transcript line shows an empty title, as this call
    // sets none.
    const auto opened = GetOpenFolderItem("special/any");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Path(), "/tmp/in file");
    SaveAsDialog save;
    save.Title = "Save it";
    const auto saved = save.ShowModal();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Path(), "/tmp/out file");
    // Nothing queued is left: a cancel, not the end of the run.
    EXPECT_FALSE(save.ShowModal());
    // The transcript writes the newline as a backslash and an n, keeping the entry on one line.
    MsgBox("two\nlines");

    EXPECT_EQ(lines_,
              (std::vector<std::string>{
                  "dialog open \"\" -> /tmp/in file", "dialog save \"Save it\" -> /tmp/out file",
                  "dialog save \"Save it\" -> cancel", "msgbox two\\nlines"}));
}

TEST_F(InProcessScript, BeginningAfreshDropsTheQueuedAnswers) {
    EXPECT_EQ(RunScriptCommand("folder /tmp"), std::nullopt);
    // Beginning again while the folder answer is still queued drops it, so the dialog below
    // cancels.
    BeginInProcessScript([this](std::string_view line) { lines_.emplace_back(line); });
    SelectFolderDialog folder;
    EXPECT_FALSE(folder.ShowModal());
    EXPECT_EQ(lines_, std::vector<std::string>{"dialog folder \"\" -> cancel"});
}

TEST_F(InProcessScript, ALineThatCannotRunSaysWhyAsTheScriptedRunWould) {
    // A line that cannot run returns its exit status and reason instead of nullopt, and adds
    // nothing to the transcript, as the last check shows.
    const auto unknown = RunScriptCommand("frobnicate now");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->exitStatus, 2);
    EXPECT_EQ(unknown->reason, "unknown command: frobnicate");
    // A known command that needs a window fails the same way, with status 2, when none is open.
    const auto noWindow = RunScriptCommand("click PushButtonTranslate");
    ASSERT_TRUE(noWindow);
    EXPECT_EQ(noWindow->exitStatus, 2);
    EXPECT_EQ(noWindow->reason, "no open window ZerlMainWindow");
    EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace rt
