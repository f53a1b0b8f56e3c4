#include "runtime/ResourceFork.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/AppleDoubleFile.h"
#include "runtime/BinaryStream.h"
#include "runtime/FinderInfo.h"
#include "runtime/MacRoman.h"
#include "runtime/PlainFile.h"
#include "runtime/Text.h"

namespace rt {
namespace {

constexpr std::size_t kMaxNameLength = 255;

// The open forks. Never destroyed, so that forks still held by static objects at exit can
// leave it. Few forks are open at a time: a list does.
struct Registry {
    std::mutex mutex;
    std::vector<std::weak_ptr<ResourceFork>> forks;
};

Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

// The path with its links resolved; error receives the system's error when it failed to
// resolve them (the path as written is given then).
std::filesystem::path Canonical(const std::filesystem::path& file, std::error_code& error) {
    auto canonical = std::filesystem::weakly_canonical(file, error);
    if (error) {
        std::error_code ignored;
        canonical = std::filesystem::absolute(file, ignored).lexically_normal();
    }
    return canonical;
}

// For comparing names, where a path that cannot be resolved counts as written.
std::filesystem::path Canonical(const std::filesystem::path& file) {
    std::error_code ignored;
    return Canonical(file, ignored);
}

// The name itself, in its folder's canonical path: a link of that name is not followed.
std::filesystem::path CanonicalName(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    return Canonical(folder) / file.filename();
}

std::optional<ResourceType> TypeCode(std::string_view typeUtf8) {
    const std::string code = Utf8ToMacRoman(typeUtf8);
    if (code.size() != 4) return std::nullopt;
    ResourceType type;
    std::copy(code.begin(), code.end(), type.begin());
    return type;
}

// A new file for path, put in place by Close() when whole (see BinaryStream); nullptr, with the
// runtime's reason in error, when it cannot be started.
std::unique_ptr<BinaryStream> StartWriting(const std::filesystem::path& path, std::string& error) {
    return BinaryStream::CreateForWriting(path, {}, {}, &error);
}

// Why no fork can be made for the file, as a sentence that names it; empty when one can, found
// out without writing anything. The fork writes the data file and its sidecar under their own
// names, so a folder in the place of either, or a folder that cannot take new files, stops it.
// errno is left as the system's reason.
std::string WhyNoFork(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const auto refused = [](const std::filesystem::path& path, int cause, bool examined) {
        std::string reason =
            examined ? CreationFailureReason(path, cause) : CannotExamineText(path, cause);
        errno = cause;
        return reason;
    };
    // What cannot be examined cannot be known to be replaceable.
    for (const auto& path : {file, AppleDoublePath(file)}) {
        const FileStatus status = Examine(path);
        if (status.Failed()) return refused(path, status.error, false);
        if (status.kind == FileKind::kFolder) return refused(path, EISDIR, true);
    }
    const FileStatus inFolder = Examine(folder);
    if (inFolder.Failed()) return refused(folder, inFolder.error, false);
    if (inFolder.kind != FileKind::kFolder) {
        return refused(file, inFolder.kind == FileKind::kMissing ? ENOENT : ENOTDIR, true);
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return refused(file, errno, true);
    }
    return {};
}

// The first bytes of a file, as many as a fork's container needs to be seen (ForkHeadLength):
// the probe, then the rest of a longer AppleSingle/AppleDouble entry table; the reason, naming the
// file, when fewer can be read.
ReadResult<Bytes> ReadHead(BinaryStream& stream, std::uint64_t size) {
    stream.SetPosition(0);
    Bytes head;
    for (std::uint64_t length = std::min<std::uint64_t>(size, kForkProbeSize); head.size() < length;
         length = ForkHeadLength(head, size)) {
        const auto missing = static_cast<std::int64_t>(length - head.size());
        const Bytes more = stream.Read(missing);
        AppendBytes(head, more);
        const auto got = static_cast<std::int64_t>(more.size());
        if (got != missing) return ReadFailure{stream.ShortReadText(missing - got)};
    }
    return head;
}

}  // namespace

ResourceFork::ResourceFork(std::filesystem::path file, std::filesystem::path storage,
                           Container stored, ResourceForkContent content)
    : file_(std::move(file)),
      storage_(std::move(storage)),
      stored_(std::move(stored)),
      content_(std::move(content)) {}

ResourceFork::~ResourceFork() {
    if (closed_) return;
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    // Nobody is left to tell; the log is all there is.
    if (!WriteBack()) std::cerr << error_ << '\n';
    std::erase_if(registry.forks, [](const auto& fork) { return fork.expired(); });
}

void ResourceFork::Unregister() {
    // By owner, without taking a reference that could be the last one under the lock.
    const std::weak_ptr<ResourceFork> self = weak_from_this();
    std::erase_if(TheRegistry().forks, [&self](const auto& fork) {
        return fork.expired() || (!fork.owner_before(self) && !self.owner_before(fork));
    });
}

std::shared_ptr<ResourceFork> ResourceFork::FindOpen(const std::filesystem::path& path,
                                                     Links links) {
    const auto identity = IdentityOf(path, links);
    const std::filesystem::path name = CanonicalName(path);
    for (const auto& weak : TheRegistry().forks) {
        auto fork = weak.lock();
        if (!fork) continue;
        const bool same =
            fork->identity_ ? identity == fork->identity_ : CanonicalName(fork->storage_) == name;
        if (same) return fork;
    }
    return nullptr;
}

const ResourceTypeGroup* ResourceFork::Group(std::string_view type) const {
    const auto code = TypeCode(type);
    if (!code) return nullptr;
    for (const auto& group : content_.groups) {
        if (group.type == *code) return &group;
    }
    return nullptr;
}

const ResourceEntry* ResourceFork::Find(const ResourceTypeGroup* group, std::int32_t id) const {
    if (group == nullptr) return nullptr;
    for (const auto& resource : group->resources) {
        if (resource.id == id) return &resource;
    }
    return nullptr;
}

Bytes ResourceFork::GetResource(std::string_view type, std::int32_t id) const {
    return CopyBytes(ResourceData(type, id));
}

std::span<const std::uint8_t> ResourceFork::ResourceData(std::string_view type,
                                                         std::int32_t id) const {
    const ResourceEntry* resource = Find(Group(type), id);
    return resource != nullptr ? std::span<const std::uint8_t>(resource->data)
                               : std::span<const std::uint8_t>();
}

std::int64_t ResourceFork::ResourceSize(std::string_view type, std::int32_t id) const {
    return static_cast<std::int64_t>(ResourceData(type, id).size());
}

bool ResourceFork::Refuse(std::string reason) {
    error_ = std::move(reason);
    unreportedRefusal_ = error_;
    return false;
}

bool ResourceFork::AddResource(const Bytes& data, std::string_view type, std::int32_t id,
                               std::string_view nameUtf8) {
    return AddResource(CopyBytes(data), type, id, nameUtf8);
}

bool ResourceFork::CanAdd(std::uint64_t size, std::string_view type, std::int32_t id,
                          std::string_view nameUtf8) {
    return Admit(size, type, id, nameUtf8).has_value();
}

std::optional<std::pair<ResourceType, std::string>> ResourceFork::Admit(std::uint64_t dataSize,
                                                                        std::string_view type,
                                                                        std::int32_t id,
                                                                        std::string_view nameUtf8) {
    if (closed_) {
        error_ = "The resource fork of " + Quoted(file_) + " is closed; open the file again.";
        return std::nullopt;
    }
    const std::string what = "Resource '" + std::string(type) + "' " + std::to_string(id) +
                             " was not added to the resource fork of " + Quoted(file_);
    const auto code = TypeCode(type);
    if (!code) {
        Refuse(what + ": a resource type has four characters.");
        return std::nullopt;
    }
    if (id < -32768 || id > 32767) {
        Refuse(what + ": resource IDs go from -32768 to 32767.");
        return std::nullopt;
    }
    std::string name = Utf8ToMacRoman(nameUtf8);
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);

    // The fork's size with the old resource of this type and ID replaced by the new one.
    const ResourceTypeGroup* group = Group(type);
    ResourceForkSize size = MeasureResourceFork(content_);
    if (const ResourceEntry* old = Find(group, id)) {
        size.dataArea -= 4 + old->data.size();
        size.resourceCount -= 1;
        if (old->name) size.nameListSize -= 1 + std::min(old->name->size(), kMaxNameLength);
    }
    if (group == nullptr) size.typeCount += 1;
    size.dataArea += 4 + dataSize;
    size.resourceCount += 1;
    if (!name.empty()) size.nameListSize += 1 + name.size();
    switch (CheckResourceForkLimits(size)) {
        case ForkLimit::kDataAreaFull:
            Refuse(what +
                   ": a resource fork holds at most 16 MB of resource data. Put the rest "
                   "into another file.");
            return std::nullopt;
        case ForkLimit::kMapFull:
            Refuse(what +
                   ": a resource fork holds at most about 2700 resources and 32 KB of "
                   "names. Put the rest into another file.");
            return std::nullopt;
        case ForkLimit::kFits:
            break;
    }
    return std::pair{*code, std::move(name)};
}

bool ResourceFork::AddResource(Bytes&& data, std::string_view type, std::int32_t id,
                               std::string_view nameUtf8) {
    auto admitted = Admit(data.size(), type, id, nameUtf8);
    if (!admitted) return false;
    const ResourceType code = admitted->first;
    std::string& name = admitted->second;

    const auto shortId = static_cast<std::int16_t>(id);
    Remove(code, shortId);
    ResourceEntry entry;
    entry.id = shortId;
    if (!name.empty()) entry.name = std::move(name);
    entry.data = std::move(data);
    auto it = std::find_if(content_.groups.begin(), content_.groups.end(),
                           [&](const ResourceTypeGroup& g) { return g.type == code; });
    if (it == content_.groups.end()) it = content_.groups.insert(it, ResourceTypeGroup{code, {}});
    it->resources.push_back(std::move(entry));
    changed_ = true;
    return true;
}

void ResourceFork::Remove(const ResourceType& type, std::int16_t id) {
    for (auto group = content_.groups.begin(); group != content_.groups.end(); ++group) {
        if (group->type != type) continue;
        const auto removed =
            std::erase_if(group->resources, [id](const ResourceEntry& r) { return r.id == id; });
        if (removed > 0) changed_ = true;
        // A type without resources has no place in the type list.
        if (group->resources.empty()) content_.groups.erase(group);
        return;
    }
}

void ResourceFork::RemoveResource(std::string_view type, std::int32_t id) {
    const auto code = TypeCode(type);
    if (closed_ || !code || id < -32768 || id > 32767) return;
    Remove(*code, static_cast<std::int16_t>(id));
}

std::int32_t ResourceFork::ResourceCount(std::string_view type) const {
    const ResourceTypeGroup* group = Group(type);
    return group != nullptr ? static_cast<std::int32_t>(group->resources.size()) : 0;
}

std::int32_t ResourceFork::ResourceID(std::string_view type, std::int32_t index) const {
    const ResourceTypeGroup* group = Group(type);
    if (group == nullptr || index < 0 || std::cmp_greater_equal(index, group->resources.size())) {
        return 0;
    }
    return group->resources[static_cast<std::size_t>(index)].id;
}

std::string ResourceFork::ResourceName(std::string_view type, std::int32_t index) const {
    const ResourceTypeGroup* group = Group(type);
    if (group == nullptr || index < 0 || std::cmp_greater_equal(index, group->resources.size())) {
        return {};
    }
    const auto& name = group->resources[static_cast<std::size_t>(index)].name;
    return name ? MacRomanToUtf8(*name) : std::string();
}

ReadResult<ResourceFork::ReadFork> ResourceFork::ReadIfItMayHoldAFork(
    const std::filesystem::path& path, bool& systemFailed) {
    systemFailed = false;
    // Only a plain file opens (a pipe or a device is no fork).
    std::string whyNotOpened;
    std::shared_ptr<BinaryStream> stream = BinaryStream::OpenForReading(path, &whyNotOpened);
    if (!stream) {
        const InputProblem problem = OpenFailureProblem(errno);
        if (problem == InputProblem::kNotAPlainFile) {
            return ReadFailure{"Cannot read " + Quoted(path) + ": it is not a plain file."};
        }
        systemFailed = problem == InputProblem::kNotReadable;
        return ReadFailure{whyNotOpened};
    }
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(stream->Length(), 0));
    auto head = ReadHead(*stream, size);
    if (!head) {
        systemFailed = stream->ReadFailed();
        return ReadFailure{head.Reason()};
    }
    Bytes forkBytes;
    auto found = FindResourceFork(*head, size, [&](const ForkLocation& where) {
        // A located fork is no longer than a fork can be: this reads a bounded amount.
        stream->SetPosition(static_cast<std::int64_t>(where.offset));
        forkBytes = stream->Read(static_cast<std::int64_t>(where.length));
        return std::span<const std::uint8_t>(forkBytes);
    });
    // A fork the system could not read is no damaged fork.
    if (stream->ReadFailed()) {
        systemFailed = true;
        return ReadFailure{stream->ReadError()};
    }
    if (!found) {
        if (found.Reason().empty()) return ReadFailure{};
        return ReadFailure{Quoted(path) + " holds no readable resource fork: " + found.Reason() +
                           "."};
    }
    // The file stays open only when a rewrite needs more of it than its head.
    const auto frame = FrameContainer(*head, size, found->location, 0);
    if (!frame) {
        return ReadFailure{Quoted(path) + " holds a resource fork that cannot be written back."};
    }
    const bool beyondHead = std::max(frame->kept.End(), frame->keptAfter.End()) > head->size();
    const FileIdentity identity = stream->Identity();
    return ReadFork{Container{std::move(*head), size, found->location,
                              beyondHead ? std::move(stream) : nullptr},
                    std::move(*found), identity};
}

bool ResourceFork::CopyStored(BinaryStream& out, const ByteRange& range) const {
    const Bytes& head = stored_.head;
    if (range.offset < head.size()) {
        const auto inHead = std::min<std::uint64_t>(range.length, head.size() - range.offset);
        out.Write(std::span(head).subspan(range.offset, inHead));
    }
    const std::uint64_t from = std::max<std::uint64_t>(range.offset, head.size());
    if (from >= range.End()) return !out.Failed();
    // The source is kept whenever a part lies beyond the head (see ReadIfItMayHoldAFork).
    if (!stored_.source) return false;
    stored_.source->SetPosition(static_cast<std::int64_t>(from));
    return out.CopyAllFrom(*stored_.source, static_cast<std::int64_t>(range.End() - from));
}

bool ResourceFork::WriteBack() {
    if (closed_ || !changed_) return true;
    const std::string failed = "The resource fork of " + Quoted(file_) + " was not saved";
    const ResourceForkSize size = MeasureResourceFork(content_);
    if (CheckResourceForkLimits(size) != ForkLimit::kFits) {
        error_ = failed + ": it is larger than a resource fork can be.";
        return false;
    }
    const auto frame = FrameContainer(stored_.head, stored_.size, stored_.fork,
                                      SerializedResourceForkLength(size));
    if (!frame) {
        error_ = failed + ": " + Quoted(storage_) + " cannot hold a fork of this size.";
        return false;
    }
    // The fork goes straight from the resources to the file, and the container's other parts
    // straight from the file as read. A new fork's sidecar and emptied data file are both complete
    // before either takes its place, and take it together: a failure in either leaves both as
    // they were.
    std::string reason;
    int cause = 0;            // the system's error number, when it gave one
    bool readFailed = false;  // the file as read, not the one written
    auto stream = StartWriting(storage_, reason);
    auto dataFile = stream && created_ ? StartWriting(dataFile_, reason) : nullptr;
    if (stream && (dataFile || !created_)) {
        stream->Write(frame->head);
        bool whole = CopyStored(*stream, frame->kept);
        WriteResourceFork(content_,
                          [&](std::span<const std::uint8_t> piece) { stream->Write(piece); });
        stream->Write(frame->padding);
        whole = CopyStored(*stream, frame->keptAfter) && whole;
        readFailed = stream->SourceFailed() || !whole;
        const BinaryStream* failedStream = nullptr;
        if (stream->Failed()) {
            failedStream = stream.get();
        } else if (!whole) {
            reason = "The rest of " + Quoted(storage_) + " could not be read.";
        } else if (!(dataFile ? BinaryStream::CloseTogether(*stream, *dataFile)
                              : stream->Close())) {
            failedStream = stream->Failed() ? stream.get() : dataFile.get();
        }
        if (failedStream) {
            reason = failedStream->Error();
            cause = failedStream->ErrorNumber();
        }
    }
    if (!reason.empty()) {
        error_ = failed + ". " + reason;
        // A file too large is said plainly by the reason; a full disk is no cause of it.
        if (!readFailed && cause != EFBIG) {
            error_ += " Check that its folder can be written to and that the disk is not full.";
        }
        return false;
    }
    changed_ = false;
    created_ = false;
    // Put in place, the file is a new one.
    identity_ = IdentityOf(storage_);
    return true;
}

void ResourceFork::DropUnsavedChanges() {
    // A new fork has no file to go back to: nothing of it was written, and nothing will be.
    if (created_) {
        error_ += " Nothing of it was kept.";
        CloseWithoutSaving();
        return;
    }
    bool systemFailed = false;
    auto read = ReadIfItMayHoldAFork(storage_, systemFailed);
    if (read && read->found.location.layout == stored_.fork.layout) {
        stored_ = std::move(read->stored);
        content_ = std::move(read->found.content);
        identity_ = read->identity;
        changed_ = false;
        error_ += " The change was dropped: the fork holds what its file holds.";
        return;
    }
    const std::string why = read                    ? "it holds another kind of fork now."
                            : read.Reason().empty() ? "it holds no resource fork now."
                                                    : read.Reason();
    error_ +=
        " Its file cannot be read again either, so the fork is closed; open the file "
        "again. " +
        why;
    CloseWithoutSaving();
}

bool ResourceFork::Close() {
    if (closed_) return true;
    bool ok = WriteBack();
    // A refusal that no FlushAll has told yet is told here, once; one told already is no
    // failure of this write.
    if (!unreportedRefusal_.empty()) {
        error_ = ok ? unreportedRefusal_ : unreportedRefusal_ + '\n' + error_;
        unreportedRefusal_.clear();
        ok = false;
    }
    CloseWithoutSaving();
    return ok;
}

void ResourceFork::CloseWithoutSaving() {
    if (closed_) return;
    closed_ = true;
    content_ = {};
    stored_ = {};
    changed_ = false;
    created_ = false;
    const std::lock_guard lock(TheRegistry().mutex);
    Unregister();
}

OpenedFork ResourceFork::Read(const std::filesystem::path& file) {
    std::error_code unresolved;
    const std::filesystem::path target = Canonical(file, unresolved);
    // A link the system cannot follow leaves unknown where the fork is.
    if (unresolved) return OpenedFork::Failed(CannotExamineText(file, unresolved.value()));
    const std::filesystem::path sidecar = AppleDoublePath(target);
    // A sidecar that cannot be examined or read may hold the fork: the file itself is not read
    // in its place.
    const FileStatus sidecarStatus = Examine(sidecar);
    if (sidecarStatus.Failed()) {
        return OpenedFork::Failed(CannotExamineText(sidecar, sidecarStatus.error));
    }
    const bool sidecarThere = sidecarStatus.IsThere();
    std::filesystem::path storage = sidecar;
    bool systemFailed = false;
    ReadResult<ReadFork> read = ReadFailure{};
    if (sidecarThere) {
        read = ReadIfItMayHoldAFork(sidecar, systemFailed);
        if (systemFailed) return OpenedFork::Failed(read.Reason());
    }
    const bool inSidecar = read && (read->found.location.layout == ForkLayout::kAppleDouble ||
                                    read->found.location.layout == ForkLayout::kAppleSingle);
    if (!inSidecar) {
        // A sidecar that is there but cannot be read tells why before the file does.
        const std::string sidecarReason = sidecarThere && !read ? read.Reason() : std::string();
        read = ReadIfItMayHoldAFork(target, systemFailed);
        storage = target;
        if (!read) {
            if (systemFailed) return OpenedFork::Failed(read.Reason());
            if (!sidecarReason.empty()) return OpenedFork::None(sidecarReason);
            if (!read.Reason().empty()) return OpenedFork::None(read.Reason());
            if (sidecarThere) {
                return OpenedFork::None("Neither " + Quoted(target) + " nor " + Quoted(sidecar) +
                                        " holds a resource fork.");
            }
            return OpenedFork::None(Quoted(target) + " holds no resource fork, and there is no " +
                                    Quoted(sidecar) + " beside it.");
        }
    }
    // Written back into the file that was read, not in place of a link to it.
    storage = Canonical(storage);
    std::shared_ptr<ResourceFork> fork(
        new ResourceFork(file, storage, std::move(read->stored), std::move(read->found.content)));
    fork->identity_ = read->identity;
    return fork;
}

OpenedFork ResourceFork::Open(const std::filesystem::path& file) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    // Where the fork would be read from: the sidecar, or the file itself.
    const std::filesystem::path target = Canonical(file);
    if (auto fork = FindOpen(AppleDoublePath(target), Links::kFollow)) return fork;
    if (auto fork = FindOpen(target, Links::kFollow)) return fork;
    OpenedFork opened = Read(file);
    if (opened) registry.forks.push_back(opened.Fork());
    return opened;
}

std::shared_ptr<ResourceFork> ResourceFork::Create(const std::filesystem::path& file,
                                                   std::string_view macType,
                                                   std::string_view macCreator,
                                                   std::string* whyNot) {
    if (std::string reason = WhyNoFork(file); !reason.empty()) {
        if (whyNot) *whyNot = std::move(reason);
        return nullptr;
    }
    const std::filesystem::path sidecarPath = AppleDoublePath(file);

    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    // A fork open from the very sidecar this replaces: its holders see the new, empty fork from
    // now on. A link of that name is replaced, so a fork open from its target is another.
    std::shared_ptr<ResourceFork> fork = FindOpen(sidecarPath, Links::kDoNotFollow);
    if (!fork) {
        fork.reset(new ResourceFork(file, sidecarPath, {}, {}));
        registry.forks.push_back(fork);
    }
    fork->storage_ = sidecarPath;
    fork->dataFile_ = file;
    fork->identity_.reset();
    // The sidecar of a new fork, without the fork: all of it in memory.
    ForkFile sidecar = MakeAppleDouble(MakeFinderInfo(macType, macCreator), {});
    const std::uint64_t sidecarSize = sidecar.bytes.size();
    fork->stored_ = {std::move(sidecar.bytes), sidecarSize, sidecar.fork, nullptr};
    fork->content_ = {};
    fork->changed_ = true;
    fork->created_ = true;
    fork->unreportedRefusal_.clear();
    return fork;
}

bool ResourceFork::FlushAll(std::string* errorOut) {
    std::vector<std::shared_ptr<ResourceFork>> open;
    {
        Registry& registry = TheRegistry();
        const std::lock_guard lock(registry.mutex);
        std::erase_if(registry.forks, [](const auto& fork) { return fork.expired(); });
        for (const auto& weak : registry.forks) {
            if (auto fork = weak.lock()) open.push_back(std::move(fork));
        }
    }
    bool ok = true;
    std::string errors;
    const auto report = [&](const std::string& error) {
        ok = false;
        if (!errors.empty()) errors += '\n';
        errors += error;
    };
    for (const auto& fork : open) {
        if (!fork->unreportedRefusal_.empty()) report(fork->unreportedRefusal_);
        fork->unreportedRefusal_.clear();
        if (!fork->WriteBack()) {
            fork->DropUnsavedChanges();
            report(fork->error_);
        }
    }
    if (errorOut != nullptr) *errorOut = errors;
    return ok;
}

}  // namespace rt
