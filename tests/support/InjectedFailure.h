#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// The system's own failures, made to happen: one call that a process makes on a file fails with
// the error a bad sector (EIO), a dropped share or a system out of descriptors (EMFILE, ENFILE)
// gives. The process is traced and the chosen call is skipped by the kernel, which returns the
// error in its place, as strace's fault injection does; nothing in the program is replaced.
// x86_64 only (the registers of a skipped call); elsewhere kInjectionWorks is false.

#if defined(__x86_64__)
inline constexpr bool kInjectionWorks = true;
#else
inline constexpr bool kInjectionWorks = false;
#endif

enum class FailedCall {
    kOpen,  // an open of the file's path (open, openat, openat2)
    kRead,  // a read from a descriptor of the file (read, pread, readv, preadv; for a folder
            // the read of its entries, getdents)
    // A call that examines the file by its path or by a descriptor: stat, lstat, fstat,
    // newfstatat (glibc's stat and fstat), statx, access, faccessat, faccessat2, readlink,
    // readlinkat (realpath and so std::filesystem::canonical read each part of a path with it).
    kExamine,
};

struct InjectedFailure {
    std::filesystem::path file;
    FailedCall call = FailedCall::kRead;
    int error = EIO;
    // The nth such call fails (1 is the first); 0 fails none, and only counts them.
    int nth = 1;
};

inline std::string CallName(FailedCall call) {
    switch (call) {
        case FailedCall::kOpen:
            return "open";
        case FailedCall::kRead:
            return "read";
        case FailedCall::kExamine:
            break;
    }
    return "examine";
}

// The path a traced process passes at address, read word by word.
inline std::string PathInTracee(pid_t pid, unsigned long long address) {
    std::string path;
    while (path.size() < 4096) {
        errno = 0;
        const long word = ::ptrace(PTRACE_PEEKDATA, pid, address + path.size(), nullptr);
        if (errno != 0) break;
        const auto* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t i = 0; i < sizeof word; ++i) {
            if (bytes[i] == '\0') return path;
            path += bytes[i];
        }
    }
    return path;
}

// Watches the system calls of one traced process, at each of its syscall stops, and fails the
// chosen one.
class FailureInjector {
  public:
    FailureInjector(pid_t pid, const InjectedFailure& failure)
        : pid_(pid), failure_(failure), file_(Canonical(failure.file)) {}

    // Called at each syscall stop (entry and exit alternate). True once the failure was made,
    // when counting is not asked for: the tracer may then let the process go.
    bool OnSyscallStop() {
#if defined(__x86_64__)
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, sizeof info, &info);
        user_regs_struct regs{};
        if (::ptrace(PTRACE_GETREGS, pid_, nullptr, &regs) != 0) return false;
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) {
            if (!failing_) return false;
            // The kernel skipped the call; its result is the error.
            regs.rax = static_cast<unsigned long long>(-static_cast<long long>(failure_.error));
            ::ptrace(PTRACE_SETREGS, pid_, nullptr, &regs);
            failing_ = false;
            done_ = true;
            return true;
        }
        if (done_ || !Matches(regs)) return false;
        ++calls_;
        if (calls_ != failure_.nth) return false;
        failedSyscall_ = SyscallName(static_cast<long>(regs.orig_rax));
        regs.orig_rax = static_cast<unsigned long long>(-1);
        ::ptrace(PTRACE_SETREGS, pid_, nullptr, &regs);
        failing_ = true;
#endif
        return false;
    }

    // The calls on the file seen so far (up to the failed one).
    int Calls() const {
        return calls_;
    }
    bool Injected() const {
        return done_;
    }
    // The system call that was failed ("newfstatat"); empty before.
    const std::string& FailedSyscall() const {
        return failedSyscall_;
    }

  private:
    static std::filesystem::path Canonical(const std::filesystem::path& path) {
        std::error_code ignored;
        const auto canonical = std::filesystem::weakly_canonical(path, ignored);
        return canonical.empty() ? path : canonical;
    }

    std::string Proc(const std::string& what) const {
        return "/proc/" + std::to_string(pid_) + "/" + what;
    }

    bool NamesFile(std::filesystem::path path) const {
        return !path.empty() && Canonical(path) == file_;
    }

#if defined(__x86_64__)
    // The file a descriptor of the process stands for.
    std::filesystem::path OpenFile(long long fd) const {
        std::error_code ignored;
        return std::filesystem::read_symlink(Proc("fd/" + std::to_string(fd)), ignored);
    }

    // The file a path names, a relative one taken from the folder (a descriptor, or AT_FDCWD for
    // the working folder); an empty path with emptyIsFolder names the folder's own file.
    std::filesystem::path Resolved(long long folder, std::filesystem::path path,
                                   bool emptyIsFolder) const {
        if (!path.is_relative()) return path;
        std::error_code ignored;
        const std::filesystem::path base = folder == AT_FDCWD
                                               ? std::filesystem::read_symlink(Proc("cwd"), ignored)
                                               : OpenFile(folder);
        if (path.empty()) return emptyIsFolder ? base : std::filesystem::path();
        return base / path;
    }

    bool Matches(const user_regs_struct& regs) const {
        const auto nr = static_cast<long>(regs.orig_rax);
        switch (failure_.call) {
            case FailedCall::kRead:
                if (nr != SYS_read && nr != SYS_pread64 && nr != SYS_readv && nr != SYS_preadv &&
                    nr != SYS_preadv2 && nr != SYS_getdents && nr != SYS_getdents64) {
                    return false;
                }
                return NamesFile(OpenFile(static_cast<int>(regs.rdi)));
            case FailedCall::kOpen:
                if (nr == SYS_open) return NamesFile(Resolved(AT_FDCWD, PathIn(regs.rdi), false));
                if (nr == SYS_openat || nr == SYS_openat2) {
                    return NamesFile(Resolved(static_cast<int>(regs.rdi), PathIn(regs.rsi), false));
                }
                return false;
            case FailedCall::kExamine:
                return NamesFile(ExaminedFile(regs));
        }
        return false;
    }

    // The file a call that examines one is about; empty for other calls. The flags that let an
    // empty path stand for the descriptor's file are the fourth argument of newfstatat and
    // faccessat2 and the third of statx; readlinkat takes an empty path so without a flag.
    std::filesystem::path ExaminedFile(const user_regs_struct& regs) const {
        const auto nr = static_cast<long>(regs.orig_rax);
        const auto folder = static_cast<int>(regs.rdi);
        const auto emptyPath = [](unsigned long long flags) {
            return (flags & AT_EMPTY_PATH) != 0;
        };
        switch (nr) {
            case SYS_stat:
            case SYS_lstat:
            case SYS_access:
            case SYS_readlink:
                return Resolved(AT_FDCWD, PathIn(regs.rdi), false);
            case SYS_fstat:
                return OpenFile(folder);
            case SYS_newfstatat:
            case kSysFaccessat2:
                return Resolved(folder, PathIn(regs.rsi), emptyPath(regs.r10));
            case SYS_statx:
                return Resolved(folder, PathIn(regs.rsi), emptyPath(regs.rdx));
            case SYS_faccessat:
                return Resolved(folder, PathIn(regs.rsi), false);
            case SYS_readlinkat:
                return Resolved(folder, PathIn(regs.rsi), true);
            default:
                return {};
        }
    }

    std::filesystem::path PathIn(unsigned long long address) const {
        return PathInTracee(pid_, address);
    }

#if defined(SYS_faccessat2)
    static constexpr long kSysFaccessat2 = SYS_faccessat2;
#else
    static constexpr long kSysFaccessat2 = 439;  // older headers do not name it
#endif

    static std::string SyscallName(long nr) {
        struct Named {
            long nr;
            const char* name;
        };
        static constexpr Named kNames[] = {
            {SYS_open, "open"},           {SYS_openat, "openat"},
            {SYS_openat2, "openat2"},     {SYS_read, "read"},
            {SYS_pread64, "pread64"},     {SYS_readv, "readv"},
            {SYS_preadv, "preadv"},       {SYS_preadv2, "preadv2"},
            {SYS_getdents, "getdents"},   {SYS_getdents64, "getdents64"},
            {SYS_stat, "stat"},           {SYS_lstat, "lstat"},
            {SYS_fstat, "fstat"},         {SYS_newfstatat, "newfstatat"},
            {SYS_statx, "statx"},         {SYS_access, "access"},
            {SYS_faccessat, "faccessat"}, {kSysFaccessat2, "faccessat2"},
            {SYS_readlink, "readlink"},   {SYS_readlinkat, "readlinkat"},
        };
        for (const Named& named : kNames) {
            if (named.nr == nr) return named.name;
        }
        return "system call " + std::to_string(nr);
    }

#endif

    pid_t pid_;
    InjectedFailure failure_;
    std::filesystem::path file_;
    bool failing_ = false;
    bool done_ = false;
    int calls_ = 0;
    std::string failedSyscall_;
};

// Lets a traced process run to its next syscall stop, handing it the signals it gets on the way.
// False when it ended instead; status then tells how.
inline bool NextSyscallStop(pid_t pid, int& status) {
    int signal = 0;
    while (true) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, signal);
        if (::waitpid(pid, &status, 0) != pid || WIFEXITED(status) || WIFSIGNALED(status)) {
            return false;
        }
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) return true;
        signal = WSTOPSIG(status);
    }
}

// Traces the process, which stopped itself (or was stopped at its exec) and waits, until it ends,
// failing the chosen call. Once the call has failed the process is let go, so that the leak
// checker of sanitizer builds, which traces the process itself at exit, can. Gives the calls on
// the file that were seen, and status how the process ended.
struct Traced {
    int calls = 0;  // the calls on the file seen, up to the failed one
    bool injected = false;
    std::string syscall;  // the system call that was failed
};
inline Traced TraceWithFailure(pid_t pid, const InjectedFailure& failure, int& status) {
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    FailureInjector injector(pid, failure);
    bool running = true;
    while (running && (running = NextSyscallStop(pid, status))) {
        if (injector.OnSyscallStop()) break;
    }
    if (running) {
        ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
        ::waitpid(pid, &status, 0);
    }
    return {injector.Calls(), injector.Injected(), injector.FailedSyscall()};
}

// What a call run by RunWithInjectedFailure gave.
struct InjectedRun {
    std::string result;  // what the call returned
    int calls = 0;       // the calls on the file it made, up to the failed one
    bool injected = false;
    std::string syscall;  // the system call that was failed
};

// Runs call in a child process with the failure injected into it, and gives back what it
// returned. The call must not leave threads behind; the child ends without running destructors.
inline InjectedRun RunWithInjectedFailure(const InjectedFailure& failure,
                                          const std::function<std::string()>& call) {
    InjectedRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return run;
    const pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        const std::string result = call();
        std::size_t written = 0;
        while (written < result.size()) {
            const ssize_t done =
                ::write(pipeEnds[1], result.data() + written, result.size() - written);
            if (done <= 0) break;
            written += static_cast<std::size_t>(done);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        // The pipe is read after the child ended: results are short.
        const Traced traced = TraceWithFailure(child, failure, status);
        run.calls = traced.calls;
        run.injected = traced.injected;
        run.syscall = traced.syscall;
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        run.result.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    return run;
}
