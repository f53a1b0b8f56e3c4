#include "sys7/Sys7SoundFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "forkpair/SoundForkPair.h"
#include "runtime/ForkContainers.h"
#include "runtime/ResourceFork.h"
#include "runtime/Text.h"

namespace zerl {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) {
    std::string text = "'";
    text += path.string();
    text += '\'';
    return text;
}

Sys7WriteResult Failure(Sys7WriteResult::Outcome outcome, std::string reason) {
    return {outcome, std::move(reason)};
}

// Hidden, and of this process alone: "CC2sound007" is built as ".CC2sound007.new-PID".
fs::path TemporaryBeside(const fs::path& target) {
    std::string name = ".";
    name += target.filename().string();
    name += ".new-";
    name += std::to_string(::getpid());
    return target.parent_path() / name;
}

// A file and its sidecar while they are being written: removed unless they were finished.
class UnfinishedFile {
  public:
    explicit UnfinishedFile(fs::path path)
        : path_(std::move(path)), sidecar_(rt::AppleDoublePath(path_)) {}
    ~UnfinishedFile() {
        if (finished_) return;
        std::error_code ignored;
        fs::remove(path_, ignored);
        fs::remove(sidecar_, ignored);
    }
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    const fs::path& Path() const { return path_; }
    const fs::path& Sidecar() const { return sidecar_; }
    void Finish() { finished_ = true; }

  private:
    fs::path path_;
    fs::path sidecar_;
    bool finished_ = false;
};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The runtime names the files it wrote, ours under their temporary names; the user knows the
// entry's names.
std::string InTermsOf(std::string text, const UnfinishedFile& file, const fs::path& target) {
    ReplaceAll(text, file.Sidecar().string(), rt::AppleDoublePath(target).string());
    ReplaceAll(text, file.Path().string(), target.string());
    return text;
}

std::string SystemReason(const std::string& what, int errorNumber) {
    if (errorNumber == 0) return what + ".";
    return what + ": " + std::strerror(errorNumber) + ".";
}

}  // namespace

rt::Bytes Sys7SignatureData() {
    const std::string_view signature = kSys7Signature;
    rt::Bytes data;
    data.push_back(static_cast<std::uint8_t>(signature.size()));
    data.insert(data.end(), signature.begin(), signature.end());
    return data;
}

Sys7WriteResult WriteSys7SoundFile(const rt::FolderItem& targetFile, std::int32_t entryIndex,
                                   rt::Bytes sndData) {
    using Outcome = Sys7WriteResult::Outcome;
    const fs::path& target = targetFile.Path();
    const fs::path targetSidecar = rt::AppleDoublePath(target);
    // A file cannot take the place of a folder.
    for (const fs::path& path : {target, targetSidecar}) {
        std::error_code ignored;
        if (fs::is_directory(path, ignored)) {
            return Failure(Outcome::kNotCreated, Quoted(path) + " is a folder.");
        }
    }

    // An earlier file stays whole until the new one is complete: the new one is built under a
    // temporary name then. A new name has nothing to lose and is written in place.
    std::error_code ignored;
    const bool replacing = fs::exists(fs::symlink_status(target, ignored)) ||
                           fs::exists(fs::symlink_status(targetSidecar, ignored));
    UnfinishedFile file(replacing ? TemporaryBeside(target) : target);
    errno = 0;
    const auto fork = rt::FolderItem(file.Path()).CreateResourceFork(kSys7FileTypeName);
    if (!fork) {
        return Failure(
            Outcome::kNotCreated,
            SystemReason("Cannot create a file in " + Quoted(target.parent_path()), errno));
    }
    // A refused resource makes Close() fail, with the reason.
    fork->AddResource(rt::Bytes(std::begin(kSys7WindowData), std::end(kSys7WindowData)),
                      kSys7WindowResType, kSys7WindowResId, "");
    fork->AddResource(Sys7SignatureData(), kSys7SignatureResType, kSys7SignatureResId, "");
    fork->AddResource(sndData, kSndResourceType, kSoundResIdBase + entryIndex,
                      kSys7NamePrefix + rt::Str(entryIndex));
    rt::Bytes().swap(sndData);  // the fork holds its own copy
    if (!fork->Close()) {
        return Failure(Outcome::kNotWritten, InTermsOf(fork->Error(), file, target));
    }

    if (replacing) {
        // The data file first: when its name cannot be taken, nothing of the earlier file
        // changed.
        std::error_code error;
        fs::rename(file.Path(), target, error);
        if (error) {
            return Failure(Outcome::kNotWritten,
                           "Cannot put " + Quoted(target) + " in place: " + error.message() + ".");
        }
        fs::rename(file.Sidecar(), targetSidecar, error);
        if (error) {
            // A data file without its fork is no sound file.
            fs::remove(target, ignored);
            return Failure(Outcome::kNotWritten, "Cannot put " + Quoted(targetSidecar) +
                                                     " in place: " + error.message() + ".");
        }
    }
    file.Finish();
    return {};
}

}  // namespace zerl
