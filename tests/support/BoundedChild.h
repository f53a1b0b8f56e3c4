#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// Whether the address sanitizer is built in: it reserves far more address space than a process
// otherwise takes, and keeps freed memory for a while, so the limits a test sets must allow for it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// How a call run by RunInBoundedChild ended.
struct BoundedOutcome {
    bool finished = false;  // false: the child was killed, or could not be started
    int result = -1;        // what the call returned (0 to 255), when it finished
    std::string why;        // why it did not finish
};

// The resident memory of a process in KiB; 0 when it is gone.
inline std::int64_t ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    }
    return 0;
}

// Runs call in a child process, so that a call that waits for good (an open of a pipe without a
// writer) or reads without end (a device) fails the test instead of hanging the suite or taking
// the machine's memory: the child is killed when it has not ended within the time limit or grows
// past the memory limit.
inline BoundedOutcome RunInBoundedChild(
    const std::function<int()>& call,
    std::chrono::milliseconds timeLimit = std::chrono::seconds(10),
    std::int64_t memoryLimitKiB = 1024 * 1024) {
    BoundedOutcome outcome;
    const pid_t child = ::fork();
    if (child < 0) {
        outcome.why = "no child process could be started";
        return outcome;
    }
    if (child == 0) ::_exit(call() & 0xFF);
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            outcome.why = "it did not end in time";
        } else if (ResidentKiB(child) > memoryLimitKiB) {
            outcome.why = "it took more and more memory";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return outcome;
    }
    if (!WIFEXITED(status)) {
        outcome.why = "it crashed";
        return outcome;
    }
    outcome.finished = true;
    outcome.result = WEXITSTATUS(status);
    return outcome;
}
