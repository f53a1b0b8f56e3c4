#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/Bytes.h"
#include "runtime/ForkContainers.h"
#include "runtime/PlainFile.h"
#include "runtime/ReadResult.h"
#include "runtime/ResourceForkFormat.h"
#include "runtime/SndResource.h"

namespace rt {

class BinaryStream;
class OpenedFork;
class Sound;

// A file's resource fork, held in memory and written back as a whole.
//
// Where it lives: in the AppleDouble sidecar "._NAME" beside the file, as macOS keeps forks on
// file systems without them; Open also reads a file that is itself AppleSingle, AppleDouble,
// MacBinary or a bare fork, and writes such a fork back into that file in its own layout. Of such
// a container only the head and the fork are read: a write back copies its other parts (a big
// data fork, say) from the file as it was opened, which stays open while the fork is.
//
// One object per stored fork (the file that holds it, by device and inode), shared by everyone
// who opens it by any name (the file, a link to it, or its sidecar itself), so that two opens
// never overwrite each other and every reader sees every change at once. Changes reach the disk
// atomically (a temporary file put in place when complete, see BinaryStream) on Close(), when the
// last reference goes, and on FlushAll(), which the GUI calls after every event handler. A closed
// fork answers like one without resources and writes nothing; opening the file again reads it anew.
//
// Not thread-safe beyond the registry of open forks: the GUI thread owns them.
class ResourceFork : public std::enable_shared_from_this<ResourceFork> {
  public:
    ~ResourceFork();
    ResourceFork(const ResourceFork&) = delete;
    ResourceFork& operator=(const ResourceFork&) = delete;

    // type: four bytes ("snd "), id: signed 16-bit range; index: 0-based in reference-list order.
    Bytes GetResource(std::string_view type, std::int32_t id) const;  // empty when absent
    // The resource's bytes without a copy: valid until the fork changes (an add, a removal, a
    // Create, Close). Empty when absent.
    std::span<const std::uint8_t> ResourceData(std::string_view type, std::int32_t id) const;
    std::int64_t ResourceSize(std::string_view type, std::int32_t id) const;  // 0 when absent
    // Same type and ID present: it is replaced (removed, the new one added last). False, with
    // nothing changed, for an ID outside -32768..32767, a type that is not four bytes, or a fork
    // that would break the format's limits (16 MiB of data, about 2700 resources); the next
    // FlushAll() or Close(), whichever comes first, also reports the refusal, once.
    bool AddResource(const Bytes& data, std::string_view type, std::int32_t id,
                     std::string_view nameUtf8);
    bool AddResource(Bytes&& data, std::string_view type, std::int32_t id,
                     std::string_view nameUtf8);  // takes the bytes over
    // Whether AddResource would take a resource of that size, type, ID and name now; when not,
    // the fork refuses it just as AddResource does. Lets a caller refuse a resource of a known
    // size before it reads the bytes.
    bool CanAdd(std::uint64_t size, std::string_view type, std::int32_t id,
                std::string_view nameUtf8);
    void RemoveResource(std::string_view type, std::int32_t id);
    std::int32_t ResourceCount(std::string_view type) const;
    std::int32_t ResourceID(std::string_view type,
                            std::int32_t index) const;  // 0 when out of range
    std::string ResourceName(std::string_view type,
                             std::int32_t index) const;  // "" for none / out of range
    // Sound::FromSndResource(GetResource("snd ", id)); refused as kNoResource when absent.
    SndResult<std::shared_ptr<Sound>> GetSound(std::int32_t id) const;

    bool Close();  // false when the fork could not be written; see Error()
    // Closes the fork for every holder without writing what changed since it was last written:
    // a fork that Create made and that was never written leaves the disk as it was.
    void CloseWithoutSaving();
    bool IsClosed() const { return closed_; }
    // Reason of the last failure, a sentence a user can act on.
    const std::string& Error() const { return error_; }
    const std::filesystem::path& File() const { return file_; }
    // The file that holds the fork, where it is written back: the sidecar or the container read
    // (with links resolved: a fork opened through a link is written beside the link's target),
    // or for a new fork the sidecar beside the name it was created with.
    const std::filesystem::path& Storage() const { return storage_; }

    // The file's fork, or why there is none (see OpenedFork). A link is followed: the fork is
    // the one of the file it names.
    static OpenedFork Open(const std::filesystem::path& file);
    // A new, empty fork for the file, with the Mac type and creator in the sidecar's Finder info.
    // The file and its sidecar take the names given, beside each other in the file's folder: a
    // link of either name is replaced, never followed to a file elsewhere.
    // Nothing is written until the fork is (Close, FlushAll, the last holder letting go): then
    // the sidecar and an emptied data file, both complete, take the place of any earlier ones
    // together; when either cannot be written or put in place, both earlier ones (or their
    // absence) stay as they were. nullptr when the files cannot be created (no such folder, one
    // that cannot be written to, a folder of that name); whyNot (if given) then receives the
    // reason as a sentence that names the path, and errno the system's. A fork stored in that
    // sidecar that is open already is emptied and returned.
    static std::shared_ptr<ResourceFork> Create(const std::filesystem::path& file,
                                                std::string_view macType,
                                                std::string_view macCreator,
                                                std::string* whyNot = nullptr);
    // Writes the pending changes of every open fork; false when any could not be written or an
    // AddResource was refused since the last call, with the reasons, one per line, in errorOut.
    // A fork that could not be written drops its unsaved changes: it holds what its file holds
    // again (or is closed, when that cannot be read), so that what was told stays true.
    static bool FlushAll(std::string* errorOut = nullptr);

  private:
    // The file that holds the fork, as it was read (or the new sidecar): its first bytes, with
    // its header; its size; the fork's place in it; and, when a rewrite needs more of it than the
    // head, the file itself, open for reading. A write back copies the container's other parts
    // from there rather than holding them: the descriptor keeps the content that was read even
    // when the file is replaced meanwhile.
    struct Container {
        Bytes head;
        std::uint64_t size = 0;
        ForkLocation fork;
        std::shared_ptr<BinaryStream> source;
    };
    struct ReadFork {
        Container stored;
        FoundFork found;
        FileIdentity identity;  // of the file read
    };

    ResourceFork(std::filesystem::path file, std::filesystem::path storage, Container stored,
                 ResourceForkContent content);
    // The fork of the file when its first bytes show one, read with nothing else of the file.
    // None: why, as a sentence naming the path; an empty reason when the file holds no fork.
    // systemFailed is set when the system failed to open, examine or read the file.
    static ReadResult<ReadFork> ReadIfItMayHoldAFork(const std::filesystem::path& path,
                                                     bool& systemFailed);
    // The fork of the file (its target, for a link), from its sidecar or the file itself.
    static OpenedFork Read(const std::filesystem::path& file);
    // The open fork stored in the file at path; nullptr when none is. Called with the registry
    // locked.
    static std::shared_ptr<ResourceFork> FindOpen(const std::filesystem::path& path, Links links);
    void Unregister();  // with the registry locked
    const ResourceTypeGroup* Group(std::string_view type) const;
    const ResourceEntry* Find(const ResourceTypeGroup* group, std::int32_t id) const;
    void Remove(const ResourceType& type, std::int16_t id);
    bool Refuse(std::string reason);
    // AddResource's checks for a resource of size bytes: its type code and its name as the fork
    // keeps it, or nothing when it is refused.
    std::optional<std::pair<ResourceType, std::string>> Admit(std::uint64_t dataSize,
                                                              std::string_view type,
                                                              std::int32_t id,
                                                              std::string_view nameUtf8);
    // Writes the fork if it has changes; false (and error_) when that failed.
    bool WriteBack();
    // After a write back that failed and was told: the fork is read again from its file (which
    // the failed write left as it was), so that no later write puts in place a change the user
    // was told was not saved. A fork that cannot be read again is closed. Adds what became of
    // the change to error_.
    void DropUnsavedChanges();
    // Copies bytes of the file as read into out; false when out failed.
    bool CopyStored(BinaryStream& out, const ByteRange& range) const;

    std::filesystem::path file_;     // as the caller named it
    std::filesystem::path storage_;  // the file that holds the fork: sidecar or the file itself
    // Device and inode of storage_ as last read or written; none for a new fork not yet written,
    // which is known by storage_'s name.
    std::optional<FileIdentity> identity_;
    std::filesystem::path dataFile_;  // of a new fork: the data file emptied with it
    // What the fork is written into.
    Container stored_;
    ResourceForkContent content_;
    bool changed_ = false;
    bool created_ = false;  // made by Create and not written yet: the data file is emptied too
    bool closed_ = false;
    // The last refused AddResource until the next FlushAll() or Close() reports it.
    std::string unreportedRefusal_;
    std::string error_;
};

// What opening a file's resource fork gave: the fork, or why there is none. A value the caller
// must look at: a fork the system failed to read (SystemFailed) is never one that is missing.
class [[nodiscard]] OpenedFork {
  public:
    OpenedFork() = default;                         // none, for no reason yet
    OpenedFork(std::shared_ptr<ResourceFork> fork)  // NOLINT: a fork is what an open gives
        : fork_(std::move(fork)) {}
    // No fork: the file has none, or its container or fork is damaged; reason names the file.
    static OpenedFork None(std::string reason) { return OpenedFork(std::move(reason), false); }
    // The system failed to open, examine or read a file that may hold the fork (EIO, EMFILE,
    // permission denied): nothing is known of the fork, and the reason is that failure
    // ("Cannot read '...': Input/output error.").
    static OpenedFork Failed(std::string reason) { return OpenedFork(std::move(reason), true); }

    explicit operator bool() const { return fork_ != nullptr; }
    ResourceFork* operator->() const { return fork_.get(); }
    ResourceFork& operator*() const { return *fork_; }
    const std::shared_ptr<ResourceFork>& Fork() const { return fork_; }
    // Why there is no fork, a sentence that names the file (the sidecar, when that is where the
    // fork should be); empty with a fork.
    const std::string& Reason() const { return reason_; }
    bool SystemFailed() const { return systemFailed_; }

  private:
    OpenedFork(std::string reason, bool systemFailed)
        : reason_(std::move(reason)), systemFailed_(systemFailed) {}

    std::shared_ptr<ResourceFork> fork_;
    std::string reason_;
    bool systemFailed_ = false;
};

}  // namespace rt
