/*
 * Creates a resource fork that is either saved whole or thrown away: Add and CanAdd feed it until
 * the first refusal marks it failed, Commit saves it only when nothing failed, and the destructor
 * discards one never finished. ReopenWhenClosed notes which held forks are open when it is built,
 * and when it is destroyed reopens any of them that were closed meanwhile.
 */
#include "forkpair/NewResourceFork.h"

#include <algorithm>
#include <utility>

#include "runtime/Text.h"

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
    // An uncommitted fork is closed without saving, so an early return does not leave a
    // half-written fork behind.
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
    // A negative size is asked about as 0 bytes.
    const auto bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
    // Refused returns false, so a refusal both marks the fork failed and answers no.
    return fork_->CanAdd(bytes, type, id, name) || Refused();
}

bool NewResourceFork::Refused() {
    failed_ = true;
    error_ = fork_->Error();
    return false;
}

bool NewResourceFork::Commit() {
    // A repeated Commit gives the first answer again without closing a second time.
    if (done_) return !failed_;
    if (failed_) {
        Discard();
        return false;
    }
    // done_ is set before Close so that the destructor does not discard a fork whose close already
    // failed.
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

ReopenWhenClosed::ReopenWhenClosed(std::initializer_list<HeldFork> forks,
                                   std::function<void(const std::string&)> tell)
    : tell_(std::move(tell)) {
    for (const HeldFork& held : forks) {
        if (IsOpenFork(*held.fork)) open_.push_back(held);
    }
}

ReopenWhenClosed::~ReopenWhenClosed() {
    for (const HeldFork& held : open_) {
        if (!(*held.fork)->IsClosed()) continue;
        const std::filesystem::path file = (*held.fork)->File();
        const rt::OpenedFork opened = rt::FolderItem(file).OpenResourceFork();
        *held.fork = opened.Fork();
        *held.whyNot = opened.Reason();
        // The held fork and its reason are replaced even when the reopen fails, leaving no fork
        // and the reason why.
        if (!opened && tell_) {
            tell_("The resource fork of " + rt::Quoted(file) +
                  " was written but cannot be opened again. " + opened.Reason());
        }
    }
}

}  // namespace zerl
