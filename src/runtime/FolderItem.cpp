/*
 * Answers questions about a path on disk and lists folders for FolderItem, turning system errors
 * into Answer or ReadFailure results whose reasons name the path. Count lists the folder once,
 * sorted by name and without AppleDouble sidecars, and keeps that list in items_. Item reads from
 * the kept list by 1-based index, and builds the list itself without reporting errors when Count
 * was not called first. Opening and creating files go to BinaryStream, and creation takes its Mac
 * type and creator from the registered file type.
 */
#include "runtime/FolderItem.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "runtime/FileTypes.h"
#include "runtime/PlainFile.h"

namespace rt {
namespace {

// The folder's entries; failure (if given) receives the system error that broke the reading off
// (or left an entry's kind unknown), 0 when it read to the end.
std::vector<std::filesystem::path> SortedEntries(const std::filesystem::path& folder,
                                                 int* failure = nullptr) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    // The error_code forms stop the loop at the first failure instead of throwing, and the entries
    // gathered before it are kept.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    int cause = error.value();
    // "._NAME" beside NAME holds NAME's resource fork: part of that file, not an item of its own.
    std::erase_if(entries, [&](const std::filesystem::path& entry) {
        const std::string name = entry.filename().string();
        if (!name.starts_with("._")) return false;
        // "._foo" is dropped only when Examine finds "foo", so a lone "._foo" stays an item; an
        // examination failure is recorded only when the listing itself did not fail.
        const FileStatus file = Examine(folder / name.substr(2));
        if (file.Failed() && cause == 0) cause = file.error;
        return file.IsThere();
    });
    if (failure) *failure = cause;
    // Sorted by file name as std::filesystem::path compares them, so the order does not depend on
    // the order the system lists them in.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return entries;
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    // On Linux this link names the running program; when it cannot be read the current folder is
    // used, which is an empty path if that fails too.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

}  // namespace

Answer FolderItem::Exists() const {
    const FileStatus status = Examine(path_);
    if (status.Failed()) return Answer::Failed(CannotExamineText(path_, status.error));
    return status.IsThere() ? Answer::Yes() : Answer::No();
}

Answer FolderItem::Directory() const {
    const FileStatus status = Examine(path_);
    if (status.Failed()) return Answer::Failed(CannotExamineText(path_, status.error));
    return status.kind == FileKind::kFolder ? Answer::Yes() : Answer::No();
}

Answer FolderItem::IsReadable() const {
    if (path_.empty()) return Answer::No();
    if (::access(path_.c_str(), R_OK) == 0) return Answer::Yes();
    // Only a refusal or a missing file is a no; anything else leaves it unknown.
    const int cause = errno;
    if (cause == EACCES || cause == EPERM || cause == EROFS || cause == ENOENT ||
        cause == ENOTDIR) {
        return Answer::No();
    }
    return Answer::Failed(CannotExamineText(path_, cause));
}

std::string FolderItem::AbsolutePath() const {
    std::error_code error;
    std::string path = std::filesystem::absolute(path_, error).lexically_normal().string();
    // Only how the path is written: a folder the system cannot examine goes without the slash.
    if (Directory().IsYes() && !path.ends_with('/')) path += '/';
    return path;
}

std::string FolderItem::Name() const {
    const auto normal = path_.lexically_normal();
    auto name = normal.filename().string();
    // A path ending in a separator ("a/b/") keeps an empty filename after normalising, so the name
    // is taken from its last folder: "b".
    if (name.empty()) name = normal.parent_path().filename().string();
    return name;
}

ReadResult<std::int32_t> FolderItem::Count() const {
    // Cleared first so that a failed count, or one of something that is not a folder, leaves Item
    // no old list.
    items_.reset();
    const Answer folder = Directory();
    if (folder.Failed()) return ReadFailure{folder.Reason()};
    // A path that is not a folder, or is not there, counts 0 items.
    if (!folder.IsYes()) return 0;
    int failure = 0;
    // Kept even when the listing failed part way, so Item can still give the entries read before
    // the failure.
    items_ =
        std::make_shared<const std::vector<std::filesystem::path>>(SortedEntries(path_, &failure));
    if (failure != 0) {
        return ReadFailure{"Cannot read the folder '" + AbsolutePath() +
                           "': " + DescribeError(failure) + "."};
    }
    return static_cast<std::int32_t>(items_->size());
}

std::optional<FolderItem> FolderItem::Item(std::int32_t index) const {
    // Indices start at 1; 0 and negative ones give nothing.
    if (index < 1) return std::nullopt;
    if (!items_) {
        // Without an earlier Count the list is built here, and a listing failure goes unreported:
        // Item only finds fewer entries.
        if (!Directory().IsYes()) return std::nullopt;
        items_ = std::make_shared<const std::vector<std::filesystem::path>>(SortedEntries(path_));
    }
    if (static_cast<std::size_t>(index) > items_->size()) return std::nullopt;
    return FolderItem((*items_)[static_cast<std::size_t>(index - 1)]);
}

std::unique_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(std::string* whyNot) const {
    return BinaryStream::OpenForReading(path_, whyNot);
}

std::unique_ptr<BinaryStream> FolderItem::CreateBinaryFile(std::string_view fileTypeName,
                                                           std::string* whyNot) const {
    const MacCodes codes = MacCodesOfFileType(fileTypeName);
    return BinaryStream::CreateForWriting(path_, codes.type, codes.creator, whyNot);
}

std::unique_ptr<TextInputStream> FolderItem::OpenAsTextFile() const {
    return TextInputStream::Open(path_);
}

std::optional<FolderItem> GetFolderItem(std::string_view path) {
    // An empty path names the program's own folder.
    if (path.empty()) return FolderItem(ProgramFolder());
    return FolderItem(std::filesystem::path(std::string(path)));
}

}  // namespace rt
