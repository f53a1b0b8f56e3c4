#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>

// The reason the program gives for a write past the limit.
inline const std::string kFileTooLarge =
    "the file is too large for the file system or the file-size limit";

// A file size limit for this process and its children while it lives; writes beyond it fail
// with EFBIG instead of raising SIGXFSZ. Tests of code run in their own process make a full disk
// with it; a scripted run of the program takes ScriptedRun::FileSizeLimit instead, which leaves
// the signal to the program.
class LimitedFileSize {
  public:
    explicit LimitedFileSize(std::int64_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limited);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~LimitedFileSize() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }
    LimitedFileSize(const LimitedFileSize&) = delete;
    LimitedFileSize& operator=(const LimitedFileSize&) = delete;

  private:
    rlimit saved_{};
    sighandler_t previousHandler_ = SIG_DFL;
};
