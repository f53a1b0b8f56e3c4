#pragma once

// The readers work on file streams: a target hands them its input as a file that lives in
// memory only (memfd_create) and is opened by the path /proc/self/fd/N, so that no run leaves a
// file behind, however it ends. A file a target writes itself gets a name of its process and is
// removed when the call is done.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The fuzzer's bytes as a file of this process, for as long as it runs.
class FuzzInputFile {
  public:
    explicit FuzzInputFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {}
    ~FuzzInputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    // Each open of the path opens the file anew, with a position of its own.
    const std::string& Path() const { return path_; }

    // Makes the file hold these bytes; false when it cannot.
    bool Hold(const std::uint8_t* data, std::size_t size) const {
        if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return false;
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n =
                ::pwrite(fd_, data + written, size - written, static_cast<off_t>(written));
            if (n <= 0) return false;
            written += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int fd_;
    std::string path_ = "/proc/self/fd/" + std::to_string(fd_);
};

// The path of this process's file called name, removed when this goes.
class FuzzWrittenFile {
  public:
    explicit FuzzWrittenFile(const std::string& name)
        : path_("/dev/shm/zerl-" + name + "-" + std::to_string(::getpid())) {}
    ~FuzzWrittenFile() { std::remove(path_.c_str()); }
    FuzzWrittenFile(const FuzzWrittenFile&) = delete;
    FuzzWrittenFile& operator=(const FuzzWrittenFile&) = delete;

    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};
