#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

// A named pipe that a test offers to the program as an input, and that cannot hang the test: a
// reader that opens it waits for a writer, so once the time limit has passed the pipe gets a
// writer that closes again at once, which ends every such wait (the reader then sees an empty
// pipe). ReleasedAReader() tells that this was needed: the program waited on the pipe.
class GuardedPipe {
  public:
    explicit GuardedPipe(std::filesystem::path path,
                         std::chrono::milliseconds timeLimit = std::chrono::seconds(20))
        : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0644) == 0;
        if (made_) guard_ = std::thread([this, timeLimit] { Guard(timeLimit); });
    }
    ~GuardedPipe() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        if (guard_.joinable()) guard_.join();
    }
    GuardedPipe(const GuardedPipe&) = delete;
    GuardedPipe& operator=(const GuardedPipe&) = delete;

    bool Made() const { return made_; }
    const std::filesystem::path& Path() const { return path_; }
    bool ReleasedAReader() const { return released_; }

  private:
    void Guard(std::chrono::milliseconds timeLimit) {
        std::unique_lock lock(mutex_);
        if (stopped_.wait_for(lock, timeLimit, [this] { return stop_; })) return;
        // A write end opens without waiting only while the pipe has a reader.
        while (!stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; })) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
            }
        }
    }

    std::filesystem::path path_;
    bool made_ = false;
    std::atomic<bool> released_{false};
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread guard_;
};
