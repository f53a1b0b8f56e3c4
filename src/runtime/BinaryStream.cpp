#include "runtime/BinaryStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

#include "runtime/FinderInfo.h"
#include "runtime/PlainFile.h"

namespace rt {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kJumpReadSize = 4 * 1024;
// The most a single write asks of the system, and the size of the write buffer: a whole sound
// entry can be hundreds of megabytes, and in one call the kernel throttles the writer for long
// stretches while it flushes; pieces of this size it handles well.
constexpr std::size_t kMostPerCall = 1024 * 1024;

// Writes all of data at offset, in pieces of kMostPerCall; false with errno set when the system
// refuses.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, std::int64_t offset) {
    while (size > 0) {
        const ssize_t done =
            ::pwrite(fd, data, std::min(size, kMostPerCall), static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (done == 0) {
            errno = ENOSPC;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}

std::atomic<bool> gUseUnnamedTemporaryFiles{true};

// An unnamed file in the folder the target will be in, so that it can be linked there.
int OpenUnnamedBeside(const std::filesystem::path& target, mode_t mode) {
    if (!gUseUnnamedTemporaryFiles) return -1;
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    return ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, mode);
}

// Gives the unnamed file open as fd the name `name`; false with errno set when it cannot.
bool LinkUnnamed(int fd, const std::filesystem::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno == EEXIST) return false;
    // Without /proc: the direct way, which some systems allow only to privileged programs.
    const int viaProc = errno;
    if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (viaProc != ENOENT) errno = viaProc;
    return false;
}

// The longest file name the folder's file system takes (255 on most); NAME_MAX where it does not
// say, which is safe where names have no limit as well.
std::size_t NameLimit(const std::filesystem::path& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{NAME_MAX};
}

// A hidden name beside target for a file on its way there (or the earlier one kept meanwhile):
// ".NAME.part-" and 16 random hex digits. A long NAME is cut at the start of a character so that
// the whole fits the folder's name limit: any name the user may give a file can be replaced.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    const std::string tail = std::string(".part-") + suffix;
    std::string name = target.filename().string();
    const std::size_t limit = NameLimit(target.has_parent_path() ? target.parent_path() : ".");
    const std::size_t room = limit > tail.size() + 1 ? limit - tail.size() - 1 : 0;
    if (name.size() > room) {
        // Back to the start of the UTF-8 character at the cut, three bytes at most: a name that
        // is not UTF-8 is cut where it must be.
        std::size_t cut = room;
        const auto continues = [&](std::size_t at) {
            return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80;
        };
        while (cut > 0 && room - cut < 3 && continues(cut)) --cut;
        if (continues(cut)) cut = room;
        name.resize(cut);
    }
    return target.parent_path() / ("." + name + tail);
}

// Whether the user may replace the plain file at path, which info describes (lstat: never a
// link's target). As for a copy over it, they must be allowed to write to it; and a folder with
// the sticky bit (/tmp) lets only the owner of a file or of the folder replace it. Root may do
// both. 0, or the system error with what refused in refusal. A file gone meanwhile is left to
// the writing to find out; a check the system failed (an I/O error) refuses, naming the file
// (kFile) or its folder (kFolder): what cannot be checked is not replaced.
int WhyNotReplace(const std::filesystem::path& path, const struct stat& info,
                  ReplacementRefusal& refusal) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
        errno != ENOENT && errno != ENOTDIR) {
        refusal = ReplacementRefusal::kFile;
        return errno;
    }
    const uid_t user = ::geteuid();
    struct stat folder {};
    const std::filesystem::path folderPath = path.has_parent_path() ? path.parent_path() : ".";
    if (user != 0 && info.st_uid != user) {
        if (::stat(folderPath.c_str(), &folder) != 0) {
            refusal = ReplacementRefusal::kFolder;
            return errno;
        }
        if ((folder.st_mode & S_ISVTX) != 0 && folder.st_uid != user) {
            refusal = ReplacementRefusal::kStickyFolder;
            return EPERM;
        }
    }
    return 0;
}

// Gives the new file open as fd the permission bits (read, write and execute of owner, group and
// others) of the earlier file it will replace, and its owner and group where this user may set
// them; where not, the file is the user's, as any file they make. Set-id bits are never carried
// over: the owner may have changed. A file system without permissions of its own (FAT, some
// network and FUSE mounts) refuses to set them; there the new file is taken when it is open to
// no one the earlier file was not. False with errno set otherwise.
bool TakeOverFrom(int fd, const struct stat& earlier) {
    struct stat now {};
    const bool same =
        ::fstat(fd, &now) == 0 && now.st_uid == earlier.st_uid && now.st_gid == earlier.st_gid;
    if (!same && ::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
        // Not allowed to give the file away: its group at least, where the user is in it.
        const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid);
        (void)groupOnly;
    }
    const mode_t bits = earlier.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    if (::fchmod(fd, bits) == 0) return true;
    const int cause = errno;
    if (::fstat(fd, &now) == 0 && (now.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO) & ~bits) == 0) {
        return true;
    }
    errno = cause;
    return false;
}

}  // namespace

BinaryStream::~BinaryStream() {
    if (!closed_) {
        if (writable_) {
            Discard();
        } else if (fd_ >= 0) {
            ::close(fd_);
        }
    }
}

std::unique_ptr<BinaryStream> BinaryStream::OpenForReading(const std::filesystem::path& path,
                                                           std::string* whyNot) {
    const int fd = OpenPlainFileForReading(path);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        const int cause = errno;
        if (fd >= 0) ::close(fd);
        if (whyNot) *whyNot = CannotOpenText(path, cause);
        errno = cause;
        return nullptr;
    }
    std::unique_ptr<BinaryStream> stream(new BinaryStream());
    stream->fd_ = fd;
    stream->target_ = path;
    stream->identity_ = {static_cast<std::uint64_t>(info.st_dev),
                         static_cast<std::uint64_t>(info.st_ino)};
    stream->length_ = static_cast<std::int64_t>(info.st_size);
    stream->buffer_.resize(kBufferSize);
    return stream;
}

void BinaryStream::UseUnnamedTemporaryFiles(bool use) {
    gUseUnnamedTemporaryFiles = use;
}

std::unique_ptr<BinaryStream> BinaryStream::CreateForWriting(const std::filesystem::path& path,
                                                             const std::string& macType,
                                                             const std::string& macCreator,
                                                             std::string* whyNot) {
    // What is there now: a name the system cannot examine is not written over blindly.
    const FileStatus target = Examine(path);
    if (target.Failed()) {
        if (whyNot) *whyNot = CannotExamineText(path, target.error);
        errno = target.error;
        return nullptr;
    }
    if (target.kind == FileKind::kFolder) {
        if (whyNot) *whyNot = CreationFailureReason(path, EISDIR);
        errno = EISDIR;
        return nullptr;
    }
    // A plain file of that name is replaced only where the user may write to it, and the new
    // file keeps its permissions. A symbolic link of that name is replaced by the new file (the
    // rename never follows it; the file it points to stays as it was) and so is neither judged
    // by nor given the permissions of a file elsewhere that the user did not name, nor the
    // link's own (always all): it is made as any new file.
    struct stat earlier {};
    const bool there = ::lstat(path.c_str(), &earlier) == 0;
    if (!there && errno != ENOENT && errno != ENOTDIR) {
        const int cause = errno;
        if (whyNot) *whyNot = CannotExamineText(path, cause);
        errno = cause;
        return nullptr;
    }
    const bool replacing = there && S_ISREG(earlier.st_mode);
    ReplacementRefusal refusal = ReplacementRefusal::kFolder;
    if (replacing) {
        if (const int refused = WhyNotReplace(path, earlier, refusal); refused != 0) {
            if (whyNot) *whyNot = ReplacementFailureReason(path, refusal, refused);
            errno = refused;
            return nullptr;
        }
    }
    // File systems without unnamed files (and old kernels) refuse O_TMPFILE; they get a named one.
    // The bytes of a file being replaced are nobody else's until it has that file's permissions;
    // a new file is made as any program makes one, the umask taking away what the user wants.
    const mode_t mode = replacing ? 0600 : 0666;
    std::filesystem::path temporary;
    int fd = OpenUnnamedBeside(path, mode);
    if (fd < 0) {
        temporary = TemporaryBeside(path);
        fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    if (fd >= 0 && replacing && !TakeOverFrom(fd, earlier)) {
        const int cause = errno;
        ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        fd = -1;
        errno = cause;
        refusal = ReplacementRefusal::kPermissions;
    }
    if (fd < 0) {
        const int cause = errno;
        if (whyNot) {
            *whyNot = there ? ReplacementFailureReason(path, refusal, cause)
                            : CreationFailureReason(path, cause);
        }
        errno = cause;
        return nullptr;
    }
    std::unique_ptr<BinaryStream> stream(new BinaryStream());
    stream->fd_ = fd;
    stream->writable_ = true;
    stream->target_ = path;
    stream->temporary_ = temporary;
    stream->macType_ = macType;
    stream->macCreator_ = macCreator;
    stream->buffer_.resize(kBufferSize);
    stream->pending_.reserve(kMostPerCall);
    return stream;
}

void BinaryStream::Fail(const std::string& what, int errorNumber) {
    if (!error_.empty()) return;
    error_ = what + ": " + DescribeError(errorNumber) + ".";
    errorNumber_ = errorNumber;
}

void BinaryStream::FailWriting(int errorNumber) {
    Fail("Cannot write to '" + target_.string() + "'", errorNumber);
}

void BinaryStream::FailPlacing(int errorNumber) {
    Fail("Cannot put '" + target_.string() + "' in place", errorNumber);
}

void BinaryStream::FailReading(int errorNumber) {
    if (readError_.empty()) {
        readError_ = "Cannot read '" + target_.string() + "': " + DescribeError(errorNumber) + ".";
    }
}

bool BinaryStream::FlushWrites() {
    if (pending_.empty()) return !Failed();
    if (!Failed() && !WriteAll(fd_, pending_.data(), pending_.size(), pendingStart_)) {
        FailWriting(errno);
    }
    pending_.clear();
    return !Failed();
}

bool BinaryStream::Fill() {
    // Reads the buffer so that it starts at the current position. Reading on from where the
    // buffer ended fills all of it; after a jump (a header field here and there) a small block
    // does, so that picking a few words out of each image does not read the whole file.
    if (writable_) FlushWrites();
    const bool sequential = position_ == bufferStart_ + static_cast<std::int64_t>(bufferFill_);
    const std::size_t wanted = sequential ? buffer_.size() : kJumpReadSize;
    bufferStart_ = position_;
    bufferFill_ = 0;
    if (ReadFailed() || position_ < 0 || position_ >= length_) return false;
    while (true) {
        const ssize_t got = ::pread(fd_, buffer_.data(), wanted, static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailReading(errno);
        if (got <= 0) return false;
        bufferFill_ = static_cast<std::size_t>(got);
        return true;
    }
}

std::uint8_t BinaryStream::ReadByte() {
    if (position_ < 0 || position_ >= length_) {
        ++position_;
        return 0;
    }
    if (position_ < bufferStart_ ||
        position_ >= bufferStart_ + static_cast<std::int64_t>(bufferFill_)) {
        if (!Fill()) {
            ++position_;
            return 0;
        }
    }
    const std::uint8_t value = buffer_[static_cast<std::size_t>(position_ - bufferStart_)];
    ++position_;
    return value;
}

std::int32_t BinaryStream::ReadShort() {
    const std::uint32_t a = ReadByte();
    const std::uint32_t b = ReadByte();
    const std::uint32_t bits = littleEndian_ ? (a | (b << 8)) : ((a << 8) | b);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
}

std::int32_t BinaryStream::ReadLong() {
    std::uint32_t bytes[4];
    for (auto& byte : bytes) byte = ReadByte();
    const std::uint32_t bits =
        littleEndian_ ? (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24))
                      : ((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]);
    return static_cast<std::int32_t>(bits);
}

Bytes BinaryStream::Read(std::int64_t count) {
    Bytes out;
    if (count <= 0 || ReadFailed() || position_ < 0 || position_ >= length_) return out;
    out.resize(static_cast<std::size_t>(std::min(count, length_ - position_)));
    out.resize(static_cast<std::size_t>(ReadInto(out)));
    return out;
}

std::int64_t BinaryStream::ReadInto(std::span<std::uint8_t> into) {
    if (into.empty() || ReadFailed() || position_ < 0 || position_ >= length_) return 0;
    if (writable_) FlushWrites();
    const auto wanted = static_cast<std::size_t>(
        std::min(static_cast<std::int64_t>(into.size()), length_ - position_));
    std::size_t done = 0;
    // Whatever the read buffer already holds first, then straight from the file.
    if (position_ >= bufferStart_ &&
        position_ < bufferStart_ + static_cast<std::int64_t>(bufferFill_)) {
        const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
        done = std::min(wanted, bufferFill_ - offset);
        std::memcpy(into.data(), buffer_.data() + offset, done);
    }
    while (done < wanted) {
        const ssize_t got =
            ::pread(fd_, into.data() + done, wanted - done,
                    static_cast<off_t>(position_ + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailReading(errno);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    position_ += static_cast<std::int64_t>(done);
    return static_cast<std::int64_t>(done);
}

void BinaryStream::Write(std::span<const std::uint8_t> bytes) {
    if (!writable_ || closed_) return;
    if (bytes.empty()) return;
    // Writing invalidates what the read buffer holds.
    bufferFill_ = 0;
    if (!pending_.empty() &&
        pendingStart_ + static_cast<std::int64_t>(pending_.size()) != position_) {
        FlushWrites();
    }
    if (pending_.empty()) pendingStart_ = position_;
    if (pending_.size() + bytes.size() > kMostPerCall) {
        FlushWrites();
        pendingStart_ = position_;
        if (bytes.size() >= kBufferSize) {
            if (!Failed() && !WriteAll(fd_, bytes.data(), bytes.size(), position_)) {
                FailWriting(errno);
            }
            position_ += static_cast<std::int64_t>(bytes.size());
            length_ = std::max(length_, position_);
            return;
        }
    }
    AppendBytes(pending_, bytes);
    position_ += static_cast<std::int64_t>(bytes.size());
    length_ = std::max(length_, position_);
}

std::int64_t BinaryStream::CopyFrom(BinaryStream& source, std::int64_t count) {
    if (!writable_ || closed_ || count <= 0) return 0;
    if (source.position_ < 0 || source.position_ >= source.length_) return 0;
    const std::int64_t wanted = std::min(count, source.length_ - source.position_);
    if (source.writable_) source.FlushWrites();
    bufferFill_ = 0;  // writing invalidates what the read buffer holds
    const auto sourceCannotBeRead = [&] {
        if (error_.empty()) error_ = source.readError_;
        sourceFailed_ = true;
    };
    if (source.ReadFailed()) {
        sourceCannotBeRead();
        return 0;
    }
    // The bytes are read straight into the write buffer, which goes to the system in pieces of
    // kMostPerCall: the pieces of a sound file (a header, the samples of an entry, the next
    // header ...) then reach the file in a few large writes. Measured on ext4, that is faster
    // than a copy_file_range per entry, whose cost per call outweighs the saved memory copy.
    std::int64_t done = 0;
    while (done < wanted && !Failed()) {
        const std::int64_t to = position_ + done;
        if (!pending_.empty() && pendingStart_ + static_cast<std::int64_t>(pending_.size()) != to) {
            FlushWrites();
        }
        if (pending_.size() >= kMostPerCall) FlushWrites();
        if (pending_.empty()) pendingStart_ = to;
        const std::size_t held = pending_.size();
        const auto piece = static_cast<std::size_t>(
            std::min<std::int64_t>(wanted - done, static_cast<std::int64_t>(kMostPerCall - held)));
        pending_.resize(held + piece);
        const ssize_t got = ::pread(source.fd_, pending_.data() + held, piece,
                                    static_cast<off_t>(source.position_ + done));
        pending_.resize(held + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            source.FailReading(errno);
            sourceCannotBeRead();
            break;
        }
        if (got == 0) break;  // the source ended early
        done += got;
    }
    source.position_ += done;
    position_ += done;
    length_ = std::max(length_, position_);
    return done;
}

bool BinaryStream::CopyAllFrom(BinaryStream& source, std::int64_t count) {
    if (count <= 0 || Failed()) return !Failed();
    const std::int64_t missing = count - CopyFrom(source, count);
    if (missing > 0 && !Failed()) {
        sourceFailed_ = true;
        error_ = source.ShortReadText(missing);
    }
    return !Failed();
}

std::string BinaryStream::ShortReadText(std::int64_t missing) const {
    if (ReadFailed()) return readError_;
    struct stat info {};
    const bool shrank = ::fstat(fd_, &info) == 0 && info.st_size < length_;
    std::string text = "Cannot read all of '";
    text += target_.string();
    text +=
        shrank ? "': the file became shorter while it was read; another program may have "
                 "changed it."
               : "': it ends " + std::to_string(missing) + " bytes before the data it should hold.";
    return text;
}

void BinaryStream::WriteByte(std::int32_t value) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value & 0xFF);
    Write(std::span<const std::uint8_t>(&byte, 1));
}

void BinaryStream::WriteShort(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    std::uint8_t bytes[2];
    if (littleEndian_) {
        bytes[0] = static_cast<std::uint8_t>(bits);
        bytes[1] = static_cast<std::uint8_t>(bits >> 8);
    } else {
        bytes[0] = static_cast<std::uint8_t>(bits >> 8);
        bytes[1] = static_cast<std::uint8_t>(bits);
    }
    Write(bytes);
}

void BinaryStream::WriteLong(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        const int shift = littleEndian_ ? 8 * i : 8 * (3 - i);
        bytes[i] = static_cast<std::uint8_t>(bits >> shift);
    }
    Write(bytes);
}

void BinaryStream::SetPosition(std::int64_t position) {
    position_ = position;
}

std::int64_t BinaryStream::Length() const {
    return length_;
}

bool BinaryStream::Eof() const {
    return position_ >= length_;
}

void BinaryStream::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    closed_ = true;
}

bool BinaryStream::Close() {
    if (closed_) return !Failed();
    if (!writable_) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        closed_ = true;
        return true;
    }
    if (!Complete() || !PutInPlace()) {
        Discard();
        return false;
    }
    Finish();
    return true;
}

bool BinaryStream::Complete() {
    FlushWrites();
    // Replacing a file: its new content must be on the disk before the rename takes the old one
    // away, or a crash could leave neither. A new name has nothing to lose, and leaves the
    // writing to the system as a copy does.
    // A symbolic link counts as an earlier file (not what it points to): it is what is replaced,
    // and what CloseTogether brings back.
    struct stat earlier {};
    replacing_ = ::lstat(target_.c_str(), &earlier) == 0;
    // Not knowing whether a file is replaced, the write cannot promise to keep it.
    if (!replacing_ && errno != ENOENT && errno != ENOTDIR) FailWriting(errno);
    if (!Failed() && replacing_ && ::fsync(fd_) != 0 && errno != EINVAL) {
        FailWriting(errno);
    }
    // On the open file: an unnamed one has no path to set it by.
    if (!Failed() && !macType_.empty()) SetFinderInfo(fd_, macType_, macCreator_);
    if (!Failed() && !temporary_.empty()) {
        const int closeResult = ::close(fd_);
        fd_ = -1;
        if (closeResult != 0) FailWriting(errno);
    }
    return !Failed();
}

bool BinaryStream::PutInPlace() {
    if (temporary_.empty()) return LinkInPlace(replacing_);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        FailPlacing(errno);
        return false;
    }
    return true;
}

void BinaryStream::Finish() {
    // Linked in place, an unnamed file is complete; closing it has nothing left to report.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    closed_ = true;
}

bool BinaryStream::CloseTogether(BinaryStream& first, BinaryStream& second) {
    if (first.closed_ || second.closed_ || !first.writable_ || !second.writable_) {
        return first.Close() && second.Close();
    }
    const auto giveUp = [&] {
        first.Discard();
        second.Discard();
        return false;
    };
    if (!first.Complete() || !second.Complete()) return giveUp();
    // The way back for the first file once it is in place: its earlier file, kept under a
    // hidden name by a second link. A file system without links has none; there the first file
    // stays when the second cannot follow, as with two separate closes.
    std::filesystem::path earlier;
    if (first.replacing_) {
        earlier = TemporaryBeside(first.target_);
        int linked = ::link(first.target_.c_str(), earlier.c_str());
        for (int attempt = 0; linked != 0 && errno == EEXIST && attempt < 8; ++attempt) {
            earlier = TemporaryBeside(first.target_);
            linked = ::link(first.target_.c_str(), earlier.c_str());
        }
        if (linked != 0) {
            if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
                first.FailPlacing(errno);
                return giveUp();
            }
            earlier.clear();
        }
    }
    if (!first.PutInPlace()) {
        if (!earlier.empty()) ::unlink(earlier.c_str());
        return giveUp();
    }
    if (!second.PutInPlace()) {
        bool restored = false;
        if (!first.replacing_) {
            restored = ::unlink(first.target_.c_str()) == 0;
        } else if (!earlier.empty()) {
            restored = std::rename(earlier.c_str(), first.target_.c_str()) == 0;
        }
        if (!restored) {
            second.error_ += " '" + first.target_.string() + "' was written all the same.";
            if (!earlier.empty()) ::unlink(earlier.c_str());
        }
        return giveUp();
    }
    if (!earlier.empty()) ::unlink(earlier.c_str());
    first.Finish();
    second.Finish();
    return true;
}

bool BinaryStream::LinkInPlace(bool replacing) {
    // A new name is taken directly; a file of that name that appeared meanwhile is replaced
    // like any earlier file.
    if (!replacing) {
        if (LinkUnnamed(fd_, target_)) return true;
        if (errno != EEXIST) {
            FailPlacing(errno);
            return false;
        }
        if (::fsync(fd_) != 0 && errno != EINVAL) {
            FailWriting(errno);
            return false;
        }
    }
    // An earlier file is replaced in one step: linked under a hidden name, renamed over it.
    // Only a crash between the two leaves that name behind.
    std::filesystem::path hidden = TemporaryBeside(target_);
    bool linked = LinkUnnamed(fd_, hidden);
    for (int attempt = 0; !linked && errno == EEXIST && attempt < 8; ++attempt) {
        hidden = TemporaryBeside(target_);
        linked = LinkUnnamed(fd_, hidden);
    }
    if (!linked) {
        FailPlacing(errno);
        return false;
    }
    if (std::rename(hidden.c_str(), target_.c_str()) != 0) {
        FailPlacing(errno);
        ::unlink(hidden.c_str());
        return false;
    }
    return true;
}

}  // namespace rt
