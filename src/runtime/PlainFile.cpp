/*
 * Turns stat, open and errno results into the runtime's file kinds, identities and sentences.
 * WhyInputCannotBeRead examines a path with stat, then confirms with OpenPlainFileForReading,
 * whose fstat of the opened descriptor decides what was opened; UnreadableFor maps the errno of
 * either failure to a problem and its sentence. Examine and IdentityOf report kind, device and
 * inode without opening, keeping a missing path apart from a failed examination. The rest build
 * the sentences for failed creation and replacement.
 */
#include "runtime/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "runtime/Text.h"

namespace rt {
namespace {

constexpr const char* kNotAPlainFileReason =
    "it is not a plain file (a folder, a pipe or a device)";

UnreadableInput Unreadable(InputProblem problem, const std::filesystem::path& file,
                           std::string reason) {
    UnreadableInput input{problem, file, std::move(reason), {}};
    // Missing and unreadable inputs read "Cannot open 'PATH': REASON."; the other problems get
    // NotAPlainFileText, whose sentence uses the fixed reason and ignores the one given.
    input.text = problem == InputProblem::kMissing || problem == InputProblem::kNotReadable
                     ? "Cannot open '" + file.string() + "': " + input.reason + "."
                     : NotAPlainFileText(file);
    return input;
}

// The input that the system error of a failed stat or open means.
UnreadableInput UnreadableFor(const std::filesystem::path& file, int errorNumber) {
    // ENOTDIR is missing too: nothing is there when a part of the path, such as a.txt in
    // "a.txt/b", is no folder.
    if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
        return Unreadable(InputProblem::kMissing, file, "it does not exist");
    }
    // The open of a plain file found something else in its place.
    if (errorNumber == EINVAL) {
        return Unreadable(InputProblem::kNotAPlainFile, file, kNotAPlainFileReason);
    }
    return Unreadable(InputProblem::kNotReadable, file, DescribeError(errorNumber));
}

}  // namespace

int OpenPlainFileForReading(const std::filesystem::path& path) {
    // O_NONBLOCK keeps open(2) from waiting for a pipe's writer; the descriptor's own fstat then
    // says what was opened, with no window for the path to change in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    const bool examined = ::fstat(fd, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        // A failed fstat is the system's failure, not a file of another kind.
        const int cause = examined ? EINVAL : errno;
        ::close(fd);
        // errno is set after close, which could change it; callers read the cause from errno.
        errno = cause;
        return -1;
    }
    // Plain files never block; reads go back to the ordinary kind.
    const int flags = ::fcntl(fd, F_GETFL);
    // A failed F_GETFL leaves the descriptor non-blocking; the open still succeeds.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::string NotAPlainFileText(const std::filesystem::path& path) {
    std::string text = "Cannot open '";
    text += path.string();
    text += "': ";
    text += kNotAPlainFileReason;
    text += ". Choose a file.";
    return text;
}

std::optional<UnreadableInput> WhyInputCannotBeRead(const std::filesystem::path& path) {
    struct stat info {};
    // An empty path is reported as missing, as stat's ENOENT would be.
    if (path.empty()) return UnreadableFor(path, ENOENT);
    if (::stat(path.c_str(), &info) != 0) return UnreadableFor(path, errno);
    // Folders get their own problem here; the open below would give them only kNotAPlainFile,
    // through EINVAL.
    if (S_ISDIR(info.st_mode)) return Unreadable(InputProblem::kFolder, path, kNotAPlainFileReason);
    if (!S_ISREG(info.st_mode)) {
        return Unreadable(InputProblem::kNotAPlainFile, path, kNotAPlainFileReason);
    }
    // Only the open itself knows whether we may read the file.
    const int fd = OpenPlainFileForReading(path);
    if (fd < 0) return UnreadableFor(path, errno);
    ::close(fd);
    return std::nullopt;
}

namespace {

FileIdentity IdentityIn(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::string CannotOpenText(const std::filesystem::path& path, int errorNumber) {
    return UnreadableFor(path, errorNumber).text;
}

InputProblem OpenFailureProblem(int errorNumber) {
    // The problem depends on the error number alone, so an empty path is passed.
    return UnreadableFor({}, errorNumber).problem;
}

FileStatus Examine(const std::filesystem::path& path, Links links) {
    FileStatus status;
    if (path.empty()) return status;
    struct stat info {};
    const int result =
        links == Links::kFollow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) {
        // ENOENT and ENOTDIR leave the default status, nothing there; any other errno is kept with
        // kind kUnknown so callers tell a failure from a missing path.
        if (errno != ENOENT && errno != ENOTDIR) status = {FileKind::kUnknown, {}, errno};
        return status;
    }
    status.identity = IdentityIn(info);
    // Anything else, such as a pipe, a device or a link examined without following it, is kOther.
    status.kind = S_ISREG(info.st_mode)   ? FileKind::kPlainFile
                  : S_ISDIR(info.st_mode) ? FileKind::kFolder
                                          : FileKind::kOther;
    return status;
}

std::string CannotExamineText(const std::filesystem::path& path, int errorNumber) {
    return "Cannot read " + Quoted(path) + ": " + DescribeError(errorNumber) + ".";
}

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path, Links links) {
    const FileStatus status = Examine(path, links);
    if (!status.IsThere()) return std::nullopt;
    return status.identity;
}

std::optional<FileIdentity> IdentityOfOpenFile(int fd) {
    struct stat info {};
    // A negative descriptor gives nullopt with no fstat call.
    if (fd < 0 || ::fstat(fd, &info) != 0) return std::nullopt;
    return IdentityIn(info);
}

std::string DescribeError(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is exhausted";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EROFS:
            return "the disk is read-only";
        case EFBIG:
            return "the file is too large for the file system or the file-size limit";
        default:
            return std::strerror(errorNumber);
    }
}

std::string CreationFailureReason(const std::filesystem::path& path, int errorNumber) {
    std::error_code ignored;
    // A bare file name has no parent path, so the current folder is checked.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string text = "'";
    // A failed is_directory counts as false, its error ignored, so the text falls to the next
    // case.
    if (std::filesystem::is_directory(path, ignored)) {
        text += path.string();
        text += "' is a folder.";
    } else if (!std::filesystem::is_directory(folder, ignored)) {
        text += folder.string();
        text += "' is not a folder that exists.";
    } else {
        text += path.string();
        text += "' cannot be created: ";
        // An error number of 0 still gives a sentence.
        text += errorNumber != 0 ? DescribeError(errorNumber) : "the system refused it";
        text += '.';
    }
    return text;
}

std::string ReplacementFailureReason(const std::filesystem::path& path, ReplacementRefusal refusal,
                                     int errorNumber) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string text = Quoted(path) + " cannot be replaced: ";
    // Past the sticky-folder and permission refusals, only EACCES and EPERM pick the file or
    // folder sentence; any other error is described as it is.
    const bool denied = errorNumber == EACCES || errorNumber == EPERM;
    if (refusal == ReplacementRefusal::kStickyFolder) {
        text += "it belongs to another user, and in its folder '" + folder.string() +
                "' only a file's owner may replace it (permission denied).";
    } else if (refusal == ReplacementRefusal::kPermissions) {
        text +=
            "its permissions cannot be given to the new file: " + DescribeError(errorNumber) + ".";
    } else if (!denied) {
        text += DescribeError(errorNumber) + ".";
    } else if (refusal == ReplacementRefusal::kFile) {
        text += "you may not write to it (permission denied).";
    } else {
        text += "you may not change the files in its folder '" + folder.string() +
                "' (permission denied).";
    }
    return text;
}

}  // namespace rt
