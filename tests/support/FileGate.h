#pragma once

// Holds a program at the moment it opens or reads a file, so that a test can change the file
// right then: between a check and the copy that relies on it. Built on fanotify permission
// events, which need CAP_SYS_ADMIN; Available() is false without it.

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

class FileGate {
  public:
    // path: a file, or a folder for what happens to the files in it. events: FAN_OPEN_PERM
    // and FAN_ACCESS_PERM. before(mask) runs for every such event before it is allowed.
    FileGate(const std::filesystem::path& path, std::uint64_t events,
             std::function<void(std::uint64_t mask)> before)
        : before_(std::move(before)) {
        fd_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE);
        if (fd_ < 0) return;
        const std::uint64_t folder =
            std::filesystem::is_directory(path) ? FAN_EVENT_ON_CHILD | FAN_ONDIR : 0;
        if (fanotify_mark(fd_, FAN_MARK_ADD, events | folder, AT_FDCWD, path.c_str()) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        thread_ = std::thread([this] { Serve(); });
    }
    ~FileGate() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    FileGate(const FileGate&) = delete;
    FileGate& operator=(const FileGate&) = delete;

    bool Available() const { return fd_ >= 0; }

  private:
    void Serve() {
        alignas(fanotify_event_metadata) char buffer[4096];
        while (!stop_) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left);
                 event = FAN_EVENT_NEXT(event, left)) {
                if (event->mask & (FAN_OPEN_PERM | FAN_ACCESS_PERM)) {
                    before_(event->mask);
                    fanotify_response allow{event->fd, FAN_ALLOW};
                    (void)::write(fd_, &allow, sizeof allow);
                }
                if (event->fd >= 0) ::close(event->fd);
            }
        }
    }

    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::function<void(std::uint64_t)> before_;
    std::thread thread_;
};
