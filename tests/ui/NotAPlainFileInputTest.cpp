// Every operation that reads one file chosen in the open dialog, given a named pipe: the run
// must end (reading a pipe waits for a writer that never comes), name the path in a message
// box, and end the operation as a missing file would.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "GuardedPipe.h"
#include "ScriptedRun.h"
#include "TempDir.h"

namespace {

struct PipeCase {
    std::string button;
    // StaticTextPCWasWritten afterwards, the operation's closing line for no entries; empty for
    // operations without one.
    std::string closing;
};

TEST(NotAPlainFileInput, APipeIsNamedAndEndsTheOperation) {
    const std::vector<PipeCase> cases = {
        {.button = "PushButtonMacToPC", .closing = "0 entries written to PC file."},
        {.button = "PushButtonPCtoMAC", .closing = "0 entries written to MAC file."},
        {.button = "PushButtonExtractAsWave", .closing = ""},
        {.button = "PushButtonExtractAsMACsnd", .closing = ""},
        {.button = "PushButtonTranslate", .closing = ""},
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.button);
        const TempDir dir;
        const GuardedPipe pipe(dir.Path() / "pipe", std::chrono::seconds(30));
        ASSERT_TRUE(pipe.Made());
        const ScriptedRun run(
            "open " + pipe.Path().string() + "\nclick " + c.button + "\ndump after\nquit\n",
            dir.Path());

        EXPECT_FALSE(pipe.ReleasedAReader()) << "the program waited on the pipe";
        EXPECT_EQ(run.Status(), 0);
        EXPECT_EQ(run.Lines("msgbox "),
                  std::vector<std::string>{"msgbox Cannot open '" + pipe.Path().string() +
                                           "': it is not a plain file (a folder, a pipe or a "
                                           "device). Choose a file."});
        const QJsonObject dump = run.Dump("after");
        const std::vector<std::string> expected =
            c.closing.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.closing};
        EXPECT_EQ(ScriptedRun::Protocol(dump), expected);
        EXPECT_EQ(
            ScriptedRun::Control(dump, "StaticTextPCWasWritten")["text"].toString().toStdString(),
            c.closing);
        EXPECT_EQ(dump["app"].toObject()["gNumberOfEntries"].toInt(), 0);
        EXPECT_EQ(run.Lines("dialog save "), std::vector<std::string>{});
        EXPECT_EQ(run.Lines("dialog folder "), std::vector<std::string>{});
    }
}

}  // namespace
