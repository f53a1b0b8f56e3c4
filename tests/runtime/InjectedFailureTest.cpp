// The tracer that makes the system fail a chosen call: a call that examines a file (its status,
// whether it may be read, where a link leads) fails with the injected error at the nth such call
// on that file, whichever way the file is named, and the same calls on another file go through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "InjectedFailure.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

// The outcome of one call: "ok", or the system's reason.
std::string Outcome(bool ok, int error) {
    return ok ? "ok" : std::strerror(error);
}

// The outcome of a call that gives 0 (or, for readlink, a length) on success and sets errno;
// errno is read after the call.
std::string OutcomeOf(long result) {
    return Outcome(result >= 0, errno);
}

struct ExamineWay {
    const char* name;
    // Examines the file at path once; a plain file that readlink finds no link in is "ok" too.
    std::function<std::string(const fs::path& path)> examine;
};

std::vector<ExamineWay> ExamineWays() {
    return {
        {"std::filesystem::exists",
         [](const fs::path& path) {
             std::error_code error;
             const bool there = fs::exists(path, error);
             return Outcome(there && !error, error.value());
         }},
        {"std::filesystem::status",
         [](const fs::path& path) {
             std::error_code error;
             const fs::file_status status = fs::status(path, error);
             return Outcome(!error && fs::is_regular_file(status), error.value());
         }},
        {"lstat",
         [](const fs::path& path) {
             struct stat info {};
             return OutcomeOf(::lstat(path.c_str(), &info));
         }},
        {"access", [](const fs::path& path) { return OutcomeOf(::access(path.c_str(), R_OK)); }},
        {"faccessat from the folder's descriptor",
         [](const fs::path& path) {
             const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
             const bool ok = ::faccessat(folder, path.filename().c_str(), R_OK, AT_EACCESS) == 0;
             const int error = errno;
             ::close(folder);
             return Outcome(ok, error);
         }},
        {"the faccessat system call",
         [](const fs::path& path) {
             // glibc's faccessat makes the faccessat2 call; the older one is made by hand.
             return OutcomeOf(::syscall(SYS_faccessat, AT_FDCWD, path.c_str(), R_OK));
         }},
        {"a path relative to the working folder",
         [](const fs::path& path) {
             struct stat info {};
             if (::chdir(path.parent_path().c_str()) != 0) return std::string("not moved");
             return OutcomeOf(::stat(path.filename().c_str(), &info));
         }},
        {"fstat of an open descriptor",
         [](const fs::path& path) {
             // Opened before the tracer counts: opens are not examining calls.
             const int fd = ::open(path.c_str(), O_RDONLY);
             struct stat info {};
             const bool ok = ::fstat(fd, &info) == 0;
             const int error = errno;
             ::close(fd);
             return Outcome(ok, error);
         }},
        {"statx of a path",
         [](const fs::path& path) {
             struct statx info {};
             return OutcomeOf(::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info));
         }},
        {"statx of a descriptor",
         [](const fs::path& path) {
             const int fd = ::open(path.c_str(), O_RDONLY);
             struct statx info {};
             const bool ok = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &info) == 0;
             const int error = errno;
             ::close(fd);
             return Outcome(ok, error);
         }},
        {"readlink",
         [](const fs::path& path) {
             char target[256];
             const bool ok =
                 ::readlink(path.c_str(), target, sizeof target) >= 0 || errno == EINVAL;
             const int error = errno;
             return Outcome(ok, error);
         }},
        {"readlinkat from the folder's descriptor",
         [](const fs::path& path) {
             const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
             char target[256];
             const bool ok =
                 ::readlinkat(folder, path.filename().c_str(), target, sizeof target) >= 0 ||
                 errno == EINVAL;
             const int error = errno;
             ::close(folder);
             return Outcome(ok, error);
         }},
    };
}

// A file whose calls fail, and another beside it.
class Tracer : public testing::Test {
  protected:
    void SetUp() override {
        if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
        std::ofstream(file) << "the file";
        std::ofstream(other) << "another file";
    }

    TempDir dir;
    const fs::path file = dir.Path() / "file";
    const fs::path other = dir.Path() / "other";
};

// Each way, on the file and on another file beside it, takes turns; only the nth call on the
// file fails, with the error injected.
TEST_F(Tracer, TheNthExaminingCallOnTheFileFailsAndNoOther) {
    for (const ExamineWay& way : ExamineWays()) {
        for (const auto& [error, nth] : {std::pair{EIO, 1}, {ENOMEM, 2}, {EIO, 3}}) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::strerror(error) + " at call " +
                         std::to_string(nth));
            const InjectedRun run =
                RunWithInjectedFailure({file, FailedCall::kExamine, error, nth}, [&] {
                    std::string outcomes;
                    for (int i = 0; i < 3; ++i) {
                        outcomes += way.examine(other);
                        outcomes += "|";
                        outcomes += way.examine(file);
                        outcomes += "|";
                    }
                    return outcomes;
                });
            std::string expected;
            for (int i = 1; i <= 3; ++i) {
                expected += "ok|" + std::string(i == nth ? std::strerror(error) : "ok") + "|";
            }
            EXPECT_EQ(run.result, expected);
            EXPECT_TRUE(run.injected);
            EXPECT_EQ(run.calls, nth);
        }
    }
}

// Counting only (nth 0): every examining call on the file is seen, none fails; the open and read
// calls are not among them.
TEST_F(Tracer, CountingSeesEveryExaminingCallAndFailsNone) {
    const InjectedRun run = RunWithInjectedFailure({file, FailedCall::kExamine, EIO, 0}, [&] {
        std::string outcomes;
        for (const ExamineWay& way : ExamineWays()) outcomes += way.examine(file) + "|";
        const int fd = ::open(file.c_str(), O_RDONLY);
        char content[8] = {};
        const ssize_t got = ::read(fd, content, sizeof content);
        ::close(fd);
        return outcomes + std::string(content, got > 0 ? static_cast<std::size_t>(got) : 0);
    });
    std::string expected;
    for (std::size_t i = 0; i < ExamineWays().size(); ++i) expected += "ok|";
    EXPECT_EQ(run.result, expected + "the file");
    EXPECT_FALSE(run.injected);
    EXPECT_EQ(run.calls, static_cast<int>(ExamineWays().size()));
}

// The call that failed is named, as the system knows it.
TEST_F(Tracer, TheFailedCallIsNamed) {
    const InjectedRun run = RunWithInjectedFailure({file, FailedCall::kExamine, EIO, 1}, [&] {
        return OutcomeOf(::syscall(SYS_access, file.c_str(), R_OK));
    });
    EXPECT_EQ(run.result, std::strerror(EIO));
    EXPECT_EQ(run.syscall, "access");
}

}  // namespace
