#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/BinaryStream.h"
#include "runtime/PlainFile.h"
#include "runtime/ReadResult.h"
#include "runtime/TextInputStream.h"

namespace rt {

class OpenedFork;
class ResourceFork;
class Sound;

// A file or folder by its path. The open and create calls give nullptr when they cannot.
class FolderItem {
  public:
    FolderItem() = default;
    explicit FolderItem(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& Path() const { return path_; }
    // Each answer tells a failure of the system to say (an I/O error) apart from a no: only a
    // path with nothing there is missing.
    Answer Exists() const;
    Answer Directory() const;
    Answer IsReadable() const;
    // The full path; a folder's ends with "/".
    std::string AbsolutePath() const;
    std::string Name() const;

    // The folder's items, 1-based, sorted by name so that runs are repeatable. Count() reads
    // the folder; Item() hands out the items of that reading (or reads the folder when Count()
    // was not asked), so a pass over 1 to Count() reads the folder once, not once per item.
    // When the system fails the reading (no descriptor left, a bad disk) or cannot say whether
    // the item is a folder, Count() gives the reason as a sentence naming the folder, and the
    // items are those read before. Not a folder: 0 items.
    ReadResult<std::int32_t> Count() const;
    std::optional<FolderItem> Item(std::int32_t index) const;
    FolderItem Child(std::string_view name) const { return FolderItem(path_ / std::string(name)); }

    // The file for reading; the program never changes a file in place. When it cannot be
    // opened, whyNot (if given) receives the reason as a sentence naming the path.
    std::unique_ptr<BinaryStream> OpenAsBinaryFile(std::string* whyNot = nullptr) const;
    // A new file of the named file type (see BinaryStream for how it reaches the disk); when it
    // cannot be started, whyNot (if given) receives the reason as a sentence naming the path.
    std::unique_ptr<BinaryStream> CreateBinaryFile(std::string_view fileTypeName,
                                                   std::string* whyNot = nullptr) const;
    std::unique_ptr<TextInputStream> OpenAsTextFile() const;
    // The file's fork, or why there is none (see ResourceFork::Open): a folder has none.
    OpenedFork OpenResourceFork() const;
    // A new, empty fork for the file, of the named file type (see ResourceFork::Create, which
    // also tells why not).
    std::shared_ptr<ResourceFork> CreateResourceFork(std::string_view fileTypeName,
                                                     std::string* whyNot = nullptr) const;
    std::shared_ptr<Sound> OpenAsSound() const;

  private:
    std::filesystem::path path_;
    mutable std::shared_ptr<const std::vector<std::filesystem::path>> items_;
};

// The item at a path; an empty path is the program's own folder.
std::optional<FolderItem> GetFolderItem(std::string_view path);

}  // namespace rt
