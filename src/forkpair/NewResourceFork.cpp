#include "forkpair/NewResourceFork.h"

#include <unistd.h>

#include "runtime/ForkContainers.h"

namespace zerl {
namespace {

// The path the fork code itself writes to: links and relative spellings resolved.
std::filesystem::path Resolved(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::weakly_canonical(path, error);
    if (error) resolved = std::filesystem::absolute(path, error).lexically_normal();
    return resolved;
}

bool Present(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Moves an existing file aside to a hidden name beside it; an empty path when there was none.
// False when it is there and cannot be moved.
bool MoveAside(const std::filesystem::path& path, std::filesystem::path& earlier) {
    earlier.clear();
    if (!Present(path)) return true;
    // Appended rather than "." + name: g++ 12 at -O3 sees a bogus overlap in that.
    std::string name = ".";
    name += path.filename().string();
    name += ".earlier-";
    name += std::to_string(::getpid());
    const auto aside = path.parent_path() / name;
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error) return false;
    earlier = aside;
    return true;
}

}  // namespace

std::unique_ptr<NewResourceFork> NewResourceFork::Create(const rt::FolderItem& file,
                                                         std::string_view fileTypeName) {
    if (file.Path().empty() || file.Directory()) return nullptr;
    std::unique_ptr<NewResourceFork> created(new NewResourceFork);
    const auto path = Resolved(file.Path());
    created->data_.path = path;
    created->sidecar_.path = rt::AppleDoublePath(path);
    if (MoveAside(created->data_.path, created->data_.earlier) &&
        MoveAside(created->sidecar_.path, created->sidecar_.earlier)) {
        created->wroteNew_ = true;
        created->fork_ = rt::FolderItem(path).CreateResourceFork(fileTypeName);
    }
    if (!created->fork_) {
        created->PutEarlierBack();
        created->done_ = true;
        return nullptr;
    }
    return created;
}

NewResourceFork::~NewResourceFork() {
    if (!done_) Discard();
}

bool NewResourceFork::Add(const rt::Bytes& data, std::string_view type, std::int32_t id,
                          std::string_view name) {
    if (failed_ || done_) return false;
    if (!fork_->AddResource(data, type, id, name)) {
        failed_ = true;
        error_ = fork_->Error();
        return false;
    }
    ++added_;
    return true;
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
        PutEarlierBack();
        return false;
    }
    std::error_code ignored;
    for (const Piece* piece : {&data_, &sidecar_}) {
        if (!piece->earlier.empty()) std::filesystem::remove(piece->earlier, ignored);
    }
    return true;
}

void NewResourceFork::Discard() {
    if (done_) return;
    done_ = true;
    failed_ = true;
    fork_->Close();
    PutEarlierBack();
}

void NewResourceFork::PutEarlierBack() {
    std::error_code ignored;
    for (const Piece* piece : {&data_, &sidecar_}) {
        if (piece->earlier.empty()) {
            // Only what we made goes: a file that could not be moved aside stays.
            if (wroteNew_) std::filesystem::remove(piece->path, ignored);
        } else {
            std::filesystem::rename(piece->earlier, piece->path, ignored);
        }
    }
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
