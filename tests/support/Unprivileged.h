#pragma once

#include <grp.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "BoundedChild.h"

// Permission checks mean nothing to root, who may read and write every file; CI runs as root.
// A test of what a user may not do therefore runs its call (or the program) as this unprivileged
// user, in a child of its own, and hands it the files it works on.
inline constexpr uid_t kUnprivilegedId = 65534;  // "nobody"

// Whether this process is root, so that a test has to drop to kUnprivilegedId; a normal user's
// run is unprivileged already.
inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// Becomes kUnprivilegedId for good (groups, group, user, in that order); true when this process
// is now unprivileged, or was already. Only for a child process.
inline bool DropPrivileges() {
    if (!RunningAsRoot()) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedId) == 0 &&
           ::setuid(kUnprivilegedId) == 0 && ::geteuid() != 0;
}

// Gives path (and, when below is true, everything below it) to the user the calls run as, so
// that it may work there as in a folder of its own; changes nothing when the test is not root.
// What is not handed over stays root's: another user's file, to the calls. False when it could
// not.
inline bool HandOver(const std::filesystem::path& path, bool below = true) {
    if (!RunningAsRoot()) return true;
    if (::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return false;
    std::error_code error;
    if (!below || !std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
        return true;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
        if (::lchown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId) != 0) return false;
    }
    return !error;
}

// What a call run as the unprivileged user returns when it could not become that user; a test
// seeing it is skipped (GTEST_SKIP), as it cannot try what it means to.
inline constexpr int kCouldNotDropPrivileges = 125;

// Runs call as the unprivileged user in a bounded child (see RunInBoundedChild); the outcome's
// result is kCouldNotDropPrivileges when the child could not drop to that user.
inline BoundedOutcome RunUnprivileged(
    const std::function<int()>& call,
    std::chrono::milliseconds timeLimit = std::chrono::seconds(10)) {
    return RunInBoundedChild([&] { return DropPrivileges() ? call() : kCouldNotDropPrivileges; },
                             timeLimit);
}
