#include "sys7/Sys7SoundFile.h"

#include <algorithm>
#include <string_view>

#include "macpc/FileTypeNames.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/ResourceFork.h"
#include "runtime/Text.h"

namespace zerl {
namespace {

Sys7WriteResult Failure(Sys7WriteResult::Outcome outcome, std::string reason) {
    return {outcome, std::move(reason)};
}

}  // namespace

std::string Sys7FileName(std::int32_t entryNumber) {
    std::string name = kSys7NamePrefix;
    name += MakeEntryNumber(entryNumber);
    return name;
}

rt::Bytes Sys7SignatureData() {
    const std::string_view signature = kSys7Signature;
    rt::Bytes data;
    data.push_back(static_cast<std::uint8_t>(signature.size()));
    data.insert(data.end(), signature.begin(), signature.end());
    return data;
}

Sys7WriteResult WriteSys7SoundFile(const rt::FolderItem& targetFile, std::int32_t entryIndex,
                                   rt::Bytes sndData) {
    const auto size = static_cast<std::int64_t>(sndData.size());
    return WriteSys7SoundFile(
        targetFile, entryIndex, size,
        [&sndData]() -> std::optional<rt::Bytes> { return std::move(sndData); });
}

Sys7WriteResult WriteSys7SoundFile(const rt::FolderItem& targetFile, std::int32_t entryIndex,
                                   std::int64_t sndSize,
                                   const std::function<std::optional<rt::Bytes>()>& read) {
    using Outcome = Sys7WriteResult::Outcome;
    // The new fork reaches the disk only on Close, complete, in place of any earlier file; an
    // earlier file stays as it was until then, and after a failure.
    std::string whyNot;
    const auto fork = targetFile.CreateResourceFork(kFileTypeSystem7Sound, &whyNot);
    if (!fork) return Failure(Outcome::kNotCreated, std::move(whyNot));
    // The fork takes the samples over: they are held once. A refused resource (a sound beyond
    // what a fork holds, refused before it is read) leaves the disk as it was: a fork without it
    // is no sound file.
    const std::int32_t id = kSoundResIdBase + entryIndex;
    const std::string name = kSys7NamePrefix + rt::Str(entryIndex);
    const auto notWritten = [&fork](Outcome outcome, std::string reason) {
        fork->CloseWithoutSaving();
        return Failure(outcome, std::move(reason));
    };
    const bool added =
        fork->AddResource(rt::Bytes(std::begin(kSys7WindowData), std::end(kSys7WindowData)),
                          kSys7WindowResType, kSys7WindowResId, "") &&
        fork->AddResource(Sys7SignatureData(), kSys7SignatureResType, kSys7SignatureResId, "") &&
        fork->CanAdd(static_cast<std::uint64_t>(std::max<std::int64_t>(sndSize, 0)),
                     kSndResourceType, id, name);
    if (!added) return notWritten(Outcome::kNotWritten, fork->Error());
    std::optional<rt::Bytes> sndData = read();
    if (!sndData) return notWritten(Outcome::kNotRead, "");
    if (!fork->AddResource(std::move(*sndData), kSndResourceType, id, name)) {
        return notWritten(Outcome::kNotWritten, fork->Error());
    }
    if (!fork->Close()) return Failure(Outcome::kNotWritten, fork->Error());
    return {};
}

}  // namespace zerl
