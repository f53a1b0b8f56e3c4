#include "forkpair/NewResourceFork.h"

#include <algorithm>

namespace zerl {

std::unique_ptr<NewResourceFork> NewResourceFork::Create(const rt::FolderItem& file,
                                                         std::string_view fileTypeName,
                                                         std::string* whyNot) {
    auto fork = file.CreateResourceFork(fileTypeName, whyNot);
    if (!fork) return nullptr;
    std::unique_ptr<NewResourceFork> created(new NewResourceFork);
    created->fork_ = std::move(fork);
    return created;
}

NewResourceFork::~NewResourceFork() {
    if (!done_) Discard();
}

bool NewResourceFork::Add(rt::Bytes data, std::string_view type, std::int32_t id,
                          std::string_view name) {
    if (failed_ || done_) return false;
    if (!fork_->AddResource(std::move(data), type, id, name)) return Refused();
    ++added_;
    return true;
}

bool NewResourceFork::CanAdd(std::int64_t size, std::string_view type, std::int32_t id,
                             std::string_view name) {
    if (failed_ || done_) return false;
    const auto bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
    return fork_->CanAdd(bytes, type, id, name) || Refused();
}

bool NewResourceFork::Refused() {
    failed_ = true;
    error_ = fork_->Error();
    return false;
}

bool NewResourceFork::Commit() {
    if (done_) return !failed_;
    if (failed_) {
        Discard();
        return false;
    }
    done_ = true;
    if (!fork_->Close()) {
        failed_ = true;
        error_ = fork_->Error();
        return false;
    }
    return true;
}

void NewResourceFork::Discard() {
    if (done_) return;
    done_ = true;
    failed_ = true;
    fork_->CloseWithoutSaving();
}

ReopenWhenClosed::ReopenWhenClosed(
    std::initializer_list<std::shared_ptr<rt::ResourceFork>*> forks) {
    for (auto* fork : forks) {
        if (IsOpenFork(*fork)) open_.push_back(fork);
    }
}

ReopenWhenClosed::~ReopenWhenClosed() {
    for (auto* fork : open_) {
        if ((*fork)->IsClosed()) *fork = rt::FolderItem((*fork)->File()).OpenResourceFork();
    }
}

}  // namespace zerl
