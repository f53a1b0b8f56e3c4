// Every operation that reads one file chosen in the open dialog, given a named pipe: the run
// must end (reading a pipe waits for a writer that never comes), name the path in a message
// box, and end the operation as a missing file would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedRun.h"
#include "TempDir.h"

namespace {

// Opens the pipe for writing and closes it again whenever a reader waits on it, once the run has
// had time enough to end by itself: a program that opened the pipe then reads its end instead of
// waiting forever, and the test fails instead of hanging.
class PipeWatchdog {
  public:
    explicit PipeWatchdog(std::filesystem::path pipe)
        : pipe_(std::move(pipe)), thread_([this] { Watch(); }) {}
    ~PipeWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    bool Released() const { return released_; }

  private:
    void Watch() {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
        while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; })) {
            // Without a reader this fails at once (ENXIO) and is tried again.
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
            }
        }
    }

    std::filesystem::path pipe_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> released_ = false;
    std::thread thread_;
};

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
        const auto pipe = dir.Path() / "pipe";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        const PipeWatchdog watchdog(pipe);
        const ScriptedRun run(
            "open " + pipe.string() + "\nclick " + c.button + "\ndump after\nquit\n", dir.Path());

        EXPECT_FALSE(watchdog.Released()) << "the program waited on the pipe";
        EXPECT_EQ(run.Status(), 0);
        EXPECT_EQ(run.Lines("msgbox "),
                  std::vector<std::string>{"msgbox Cannot open '" + pipe.string() +
                                           "': it is not a plain file (a folder, a pipe or a "
                                           "device). Choose a file."});
        const QJsonObject dump = run.Dump("after");
        std::vector<std::string> protocol;
        for (const auto& row : ScriptedRun::Rows(ScriptedRun::Control(dump, "ListBoxProtocol"))) {
            protocol.push_back(row.empty() ? "" : row[0]);
        }
        const std::vector<std::string> expected =
            c.closing.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.closing};
        EXPECT_EQ(protocol, expected);
        EXPECT_EQ(
            ScriptedRun::Control(dump, "StaticTextPCWasWritten")["text"].toString().toStdString(),
            c.closing);
        EXPECT_EQ(dump["app"].toObject()["gNumberOfEntries"].toInt(), 0);
        EXPECT_EQ(run.Lines("dialog save "), std::vector<std::string>{});
        EXPECT_EQ(run.Lines("dialog folder "), std::vector<std::string>{});
    }
}

}  // namespace
