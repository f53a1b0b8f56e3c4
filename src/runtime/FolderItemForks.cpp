// The calls of FolderItem that reach resource forks and sound.
#include "runtime/FileTypes.h"
#include "runtime/FolderItem.h"
#include "runtime/ResourceFork.h"
#include "runtime/Sound.h"
#include "runtime/Text.h"

namespace rt {

std::shared_ptr<ResourceFork> FolderItem::OpenResourceFork(std::string* whyNot,
                                                           bool* readFailed) const {
    if (readFailed) *readFailed = false;
    if (path_.empty()) return nullptr;
    if (Directory()) {
        if (whyNot) *whyNot = Quoted(path_) + " is a folder.";
        return nullptr;
    }
    return ResourceFork::Open(path_, whyNot, readFailed);
}

std::shared_ptr<ResourceFork> FolderItem::CreateResourceFork(std::string_view fileTypeName,
                                                             std::string* whyNot) const {
    if (path_.empty()) return nullptr;
    const MacCodes codes = MacCodesOfFileType(fileTypeName);
    return ResourceFork::Create(path_, codes.type, codes.creator, whyNot);
}

std::shared_ptr<Sound> FolderItem::OpenAsSound() const {
    if (path_.empty() || Directory()) return nullptr;
    return Sound::FromAnyFile(path_);
}

}  // namespace rt
