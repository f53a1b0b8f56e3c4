// The calls of FolderItem that reach resource forks and sound.
#include "runtime/FileTypes.h"
#include "runtime/FolderItem.h"
#include "runtime/ResourceFork.h"
#include "runtime/Sound.h"
#include "runtime/Text.h"

namespace rt {

// An empty path and a folder have no fork, each with its reason; a Directory() answer the system
// failed is passed on as a failure, so an I/O error is never taken for a file without a fork.
OpenedFork FolderItem::OpenResourceFork() const {
    if (path_.empty()) return OpenedFork::None("No file was given.");
    const Answer folder = Directory();
    if (folder.Failed()) return OpenedFork::Failed(folder.Reason());
    if (folder.IsYes()) return OpenedFork::None(Quoted(path_) + " is a folder.");
    return ResourceFork::Open(path_);
}

std::shared_ptr<ResourceFork> FolderItem::CreateResourceFork(std::string_view fileTypeName,
                                                             std::string* whyNot) const {
    if (path_.empty()) return nullptr;
    const MacCodes codes = MacCodesOfFileType(fileTypeName);
    return ResourceFork::Create(path_, codes.type, codes.creator, whyNot);
}

std::shared_ptr<Sound> FolderItem::OpenAsSound() const {
    // A failed Directory() gives nullptr just as a folder does: only a path known not to be a
    // folder is opened.
    if (path_.empty() || !Directory().IsNo()) return nullptr;
    return Sound::FromAnyFile(path_);
}

}  // namespace rt
