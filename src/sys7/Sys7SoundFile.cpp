#include "sys7/Sys7SoundFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "macpc/FileTypeNames.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/ResourceFork.h"
#include "runtime/Text.h"

namespace zerl {
namespace {

Sys7WriteResult Failure(Sys7WriteResult::Outcome outcome, std::string reason) {
    return {outcome, std::move(reason)};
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
    // The new fork reaches the disk only on Close, complete, in place of any earlier file; an
    // earlier file stays as it was until then, and after a failure.
    std::string whyNot;
    const auto fork = targetFile.CreateResourceFork(kFileTypeSystem7Sound, &whyNot);
    if (!fork) return Failure(Outcome::kNotCreated, std::move(whyNot));
    // The fork takes the samples over: they are held once. A refused resource (a sound beyond
    // what a fork holds) leaves the disk as it was: a fork without it is no sound file.
    const bool added =
        fork->AddResource(rt::Bytes(std::begin(kSys7WindowData), std::end(kSys7WindowData)),
                          kSys7WindowResType, kSys7WindowResId, "") &&
        fork->AddResource(Sys7SignatureData(), kSys7SignatureResType, kSys7SignatureResId, "") &&
        fork->AddResource(std::move(sndData), kSndResourceType, kSoundResIdBase + entryIndex,
                          kSys7NamePrefix + rt::Str(entryIndex));
    if (!added) {
        std::string reason = fork->Error();
        fork->CloseWithoutSaving();
        return Failure(Outcome::kNotWritten, std::move(reason));
    }
    if (!fork->Close()) return Failure(Outcome::kNotWritten, fork->Error());
    return {};
}

}  // namespace zerl
