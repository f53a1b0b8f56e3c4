#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace rt {

// Inputs are plain files. Anything else (a folder, a named pipe, a device) is refused before it
// is read: opening a pipe for reading waits for a writer, and a device may never end.

// Opens an existing plain file for reading without ever waiting: the descriptor, or -1 with
// errno set (ENOENT, EACCES ...; EINVAL for something that is not a plain file; the system's
// own error when it failed to say what was opened).
int OpenPlainFileForReading(const std::filesystem::path& path);

// What we tell the user when an input is not a plain file; names the path.
std::string NotAPlainFileText(const std::filesystem::path& path);

// Why an input the user chose cannot be read, found out without reading it: a pipe is never
// opened for good, a device never read.
enum class InputProblem {
    kMissing,        // nothing there, or a link to nothing
    kFolder,         // a folder
    kNotAPlainFile,  // a pipe, a device, a socket
    kNotReadable,    // there, but it cannot be opened for reading (permission denied, say)
};
struct UnreadableInput {
    InputProblem problem = InputProblem::kMissing;
    std::filesystem::path file;  // the file concerned: the input, or the sidecar of its fork
    std::string reason;          // why, in words a user can act on, without a full stop
    std::string text;            // what we tell the user: "Cannot open '...': ..."; names file
};

// Why the file at path cannot be read as an input; nothing when it can (it is a plain file
// that opens for reading).
std::optional<UnreadableInput> WhyInputCannotBeRead(const std::filesystem::path& path);
// (A file read for its resource fork: see ForkInput.h.)

// What we tell the user when the open of an input failed with the system error errorNumber, as
// WhyInputCannotBeRead tells it ("Cannot open '...': too many open files.").
std::string CannotOpenText(const std::filesystem::path& path, int errorNumber);
// What a failed open of an input (errorNumber, errno of the open) tells of it: kMissing,
// kNotAPlainFile, or kNotReadable when the file is there and the system would not give it to us
// (permission denied, an I/O error, no descriptors left).
InputProblem OpenFailureProblem(int errorNumber);

// Which file a path names now, by device and inode: equal identities are one and the same
// file, whatever its name.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Whether a path that names a symbolic link stands for the file the link leads to, or for the
// link itself (a name that is replaced, never followed).
enum class Links { kFollow, kDoNotFollow };

// What is at a path, as the system tells it. Only "no such file" (ENOENT, ENOTDIR) means that
// nothing is there; when the system fails to say (an I/O error, no memory), nothing is known of
// the file, and that is a failure to tell, never a missing file nor one of another kind.
enum class FileKind {
    kMissing,
    kPlainFile,
    kFolder,
    kOther,    // a pipe, a device, a socket; a link, when links are not followed
    kUnknown,  // the system failed to say: see FileStatus::error
};
struct FileStatus {
    FileKind kind = FileKind::kMissing;
    FileIdentity identity;  // of what is there
    int error = 0;          // the system's error, for kUnknown
    bool Failed() const { return kind == FileKind::kUnknown; }
    bool IsThere() const { return kind != FileKind::kMissing && kind != FileKind::kUnknown; }
};
FileStatus Examine(const std::filesystem::path& path, Links links = Links::kFollow);
// What we tell the user when the system failed to examine the file: "Cannot read '...':
// Input/output error."
std::string CannotExamineText(const std::filesystem::path& path, int errorNumber);

// The answer to a yes-or-no question about a file, or the system's failure to give one, which
// the caller must tell apart from a no: then Reason() says why, as a sentence naming the file.
class [[nodiscard]] Answer {
  public:
    static Answer Yes() { return Answer(true, {}); }
    static Answer No() { return Answer(false, {}); }
    static Answer Failed(std::string reason) { return Answer(false, std::move(reason)); }
    bool IsYes() const { return yes_; }
    bool IsNo() const { return !yes_ && reason_.empty(); }
    bool Failed() const { return !reason_.empty(); }
    const std::string& Reason() const { return reason_; }

  private:
    Answer(bool yes, std::string reason) : yes_(yes), reason_(std::move(reason)) {}
    bool yes_ = false;
    std::string reason_;
};

// The identity alone, where a file that cannot be examined may count as none (finding a fork
// that is open already: one not found is read anew, and a failure then is told). Nothing when
// nothing is there or the system failed to say.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path,
                                       Links links = Links::kFollow);
// The file an open descriptor reads or writes, whatever name it has now; nothing when fd is not
// open.
std::optional<FileIdentity> IdentityOfOpenFile(int fd);

// A system error in words a user can act on ("the disk is full"), without a full stop.
std::string DescribeError(int errorNumber);

// Why a new file of that name cannot be made, as a sentence that names the path ("'/x/out' is a
// folder."), for a failed creation whose system error (0 when there was none) is errorNumber.
std::string CreationFailureReason(const std::filesystem::path& path, int errorNumber);

// What refused the replacement of an existing file by a new one.
enum class ReplacementRefusal {
    kFile,          // the file itself: the user may not write to it
    kFolder,        // its folder: the user may not add or remove files there
    kStickyFolder,  // a folder where only a file's owner may replace it, and it is another's
    kPermissions    // the new file cannot be given the earlier file's permissions
};

// Why the existing file at path cannot be replaced, as a sentence that names it (and its folder
// where that refused), for the system error errorNumber (EACCES, EROFS ...).
std::string ReplacementFailureReason(const std::filesystem::path& path, ReplacementRefusal refusal,
                                     int errorNumber);

}  // namespace rt
