#pragma once

#include <filesystem>
#include <string>

namespace rt {

// Inputs are plain files. Anything else (a folder, a named pipe, a device) is refused before it
// is read: opening a pipe for reading waits for a writer, and a device may never end.

// Opens an existing plain file for reading without ever waiting: the descriptor, or -1 with
// errno set (ENOENT, EACCES ...; EINVAL for something that is not a plain file).
int OpenPlainFileForReading(const std::filesystem::path& path);

// Whether path names something that is there but is not a plain file (links are followed).
bool IsThereButNotPlainFile(const std::filesystem::path& path);

// What we tell the user when an input is not a plain file; names the path.
std::string NotAPlainFileText(const std::filesystem::path& path);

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
