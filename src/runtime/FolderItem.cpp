#include "runtime/FolderItem.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "runtime/FileTypes.h"
#include "runtime/PlainFile.h"

namespace rt {
namespace {

// The folder's entries; failure (if given) receives the system error that broke the reading off,
// 0 when it read to the end.
std::vector<std::filesystem::path> SortedEntries(const std::filesystem::path& folder,
                                                 int* failure = nullptr) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        entries.push_back(it->path());
    }
    if (failure) *failure = error.value();
    // "._NAME" beside NAME holds NAME's resource fork: part of that file, not an item of its own.
    std::erase_if(entries, [&](const std::filesystem::path& entry) {
        const std::string name = entry.filename().string();
        return name.starts_with("._") && std::filesystem::exists(folder / name.substr(2), error);
    });
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return entries;
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

}  // namespace

bool FolderItem::Exists() const {
    std::error_code error;
    return !path_.empty() && std::filesystem::exists(path_, error);
}

bool FolderItem::Directory() const {
    std::error_code error;
    return std::filesystem::is_directory(path_, error);
}

bool FolderItem::IsReadable() const {
    return !path_.empty() && ::access(path_.c_str(), R_OK) == 0;
}

std::string FolderItem::AbsolutePath() const {
    std::error_code error;
    std::string path = std::filesystem::absolute(path_, error).lexically_normal().string();
    if (Directory() && !path.ends_with('/')) path += '/';
    return path;
}

std::string FolderItem::Name() const {
    const auto normal = path_.lexically_normal();
    auto name = normal.filename().string();
    if (name.empty()) name = normal.parent_path().filename().string();
    return name;
}

std::int32_t FolderItem::Count(std::string* whyNot) const {
    items_.reset();
    if (!Directory()) return 0;
    int failure = 0;
    items_ =
        std::make_shared<const std::vector<std::filesystem::path>>(SortedEntries(path_, &failure));
    if (failure != 0 && whyNot) {
        *whyNot =
            "Cannot read the folder '" + AbsolutePath() + "': " + DescribeError(failure) + ".";
    }
    return static_cast<std::int32_t>(items_->size());
}

std::optional<FolderItem> FolderItem::Item(std::int32_t index) const {
    if (index < 1) return std::nullopt;
    if (!items_) {
        if (!Directory()) return std::nullopt;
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
    if (path.empty()) return FolderItem(ProgramFolder());
    return FolderItem(std::filesystem::path(std::string(path)));
}

}  // namespace rt
