#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "runtime/Bytes.h"
#include "runtime/PlainFile.h"

namespace rt {

// A buffered file stream with a byte order of its own.
//
// Reading past the end gives what is there: Read(n) returns fewer bytes, and a number whose
// bytes are missing reads them as zeros. Positions are 64-bit; a position outside the file
// (negative or past the end) reads nothing.
//
// A read the system fails (a bad sector, a dropped share) is not the end of the file: the stream
// keeps the first such failure (ReadFailed, ReadError), reads nothing more, and every reader fed
// by it gives that failure as its reason instead of a value made of the bytes that were missing.
//
// A stream made by FolderItem::CreateBinaryFile writes into a temporary file beside its
// target; Close() puts it in place only when every write succeeded. A failed write, a failed
// Close() or a stream destroyed without Close() leaves any earlier file of the target's name
// untouched and removes the temporary file. Where the file system allows it the temporary file
// has no name at all (O_TMPFILE) and is linked in place by Close(), so that a program killed
// while writing leaves nothing behind; elsewhere it is a hidden ".NAME.part-..." file, NAME cut
// short where the whole would pass the file system's name limit.
//
// Replacing a plain file is refused before anything is written where the user may not write to
// it (as cp refuses it; root may), and the new file takes its permission bits, and its owner and
// group where the user may give them. A symbolic link of the chosen name is replaced itself,
// never followed: the file it points to stays as it was and plays no part, and the new file is
// made as any new one. (A link to a folder is refused as the folder would be: it is what the
// user sees there.)
class BinaryStream {
  public:
    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    // Opens an existing plain file for reading, never waiting (see PlainFile.h); nullptr when it
    // cannot be opened, and whyNot (if given) receives the reason as a sentence naming the path
    // ("Cannot open '...': too many open files.").
    static std::unique_ptr<BinaryStream> OpenForReading(const std::filesystem::path& path,
                                                        std::string* whyNot = nullptr);
    // Starts a new file for writing (see the class comment). The Mac type and creator, when
    // given (four bytes each), are attached to the file once it is in place. When it cannot be
    // started, whyNot (if given) receives the reason as a sentence naming the path.
    static std::unique_ptr<BinaryStream> CreateForWriting(const std::filesystem::path& path,
                                                          const std::string& macType = {},
                                                          const std::string& macCreator = {},
                                                          std::string* whyNot = nullptr);

    void SetLittleEndian(bool littleEndian) { littleEndian_ = littleEndian; }
    bool LittleEndian() const { return littleEndian_; }

    std::int32_t ReadShort();  // signed 16 bits, sign-extended
    std::int32_t ReadLong();
    std::uint8_t ReadByte();
    Bytes Read(std::int64_t count);  // up to count bytes; empty for count <= 0
    // As Read, into memory of the caller's: how many bytes it read.
    std::int64_t ReadInto(std::span<std::uint8_t> into);

    void WriteShort(std::int32_t value);  // the low 16 bits
    void WriteLong(std::int32_t value);
    void WriteByte(std::int32_t value);  // the low 8 bits
    void Write(std::span<const std::uint8_t> bytes);
    // Copies up to count bytes from the source's position to this stream's, as one Read and one
    // Write would, through the write buffer (no buffer of count bytes). Both positions move on
    // by what was copied, which is less than count where the source ends.
    std::int64_t CopyFrom(BinaryStream& source, std::int64_t count);
    // As CopyFrom, for a writer that promised count bytes: when the source gives fewer (it
    // ends early, became shorter since it was opened, or cannot be read), this stream fails
    // with a reason that names the source, and Close() will not put the file in place.
    // False when this stream has failed.
    bool CopyAllFrom(BinaryStream& source, std::int64_t count);
    // Why this file (being read) gave missing bytes fewer than a reader was promised: the
    // system failed a read (ReadError), it became shorter since it was opened, or it ends
    // early. Names the file.
    std::string ShortReadText(std::int64_t missing) const;

    // The system failed a read of this file: what was read after it is not the file's.
    bool ReadFailed() const { return !readError_.empty(); }
    // The first failed read, as a sentence naming the file ("Cannot read '...': Input/output
    // error."); empty when none failed.
    const std::string& ReadError() const { return readError_; }

    // The file a stream opened for reading reads, whatever has since become of the name it was
    // opened by: known from the open, which asks the system once.
    const FileIdentity& Identity() const { return identity_; }

    std::int64_t Position() const { return position_; }
    void SetPosition(std::int64_t position);
    std::int64_t Length() const;
    bool Eof() const;  // position at or past the end of the file

    // Ends the stream. For a written file: true when the file is complete and in place.
    bool Close();
    // Ends two written streams whose files belong together: both are completed before either
    // takes its place, and when the second cannot take its place the first one's earlier file
    // (or its absence) is brought back. True when both are in place; otherwise both targets are
    // as they were, and the Error() of the stream that failed says why.
    static bool CloseTogether(BinaryStream& first, BinaryStream& second);
    bool Failed() const { return !error_.empty(); }
    // What went wrong, in words a user can act on; empty when nothing did.
    const std::string& Error() const { return error_; }
    // The system's error number behind Error(); 0 when no system call failed (a source that
    // fell short).
    int ErrorNumber() const { return errorNumber_; }
    // The failure is the source's (see CopyAllFrom): Error() names the source, not this file.
    bool SourceFailed() const { return sourceFailed_; }

    // Unnamed temporary files are used where the file system has them. Tests turn them off to
    // try the named ones that other file systems get.
    static void UseUnnamedTemporaryFiles(bool use);

  private:
    BinaryStream() = default;
    bool Fill();
    bool FlushWrites();
    void Fail(const std::string& what, int errorNumber);
    void FailWriting(int errorNumber);
    void FailPlacing(int errorNumber);
    void FailReading(int errorNumber);
    void Discard();
    // Close() in steps: the file complete (written, and on the disk when it replaces one), then
    // put in place, then the stream ended.
    bool Complete();
    bool PutInPlace();
    void Finish();
    bool LinkInPlace(bool replacing);

    int fd_ = -1;
    bool writable_ = false;
    bool littleEndian_ = false;
    bool closed_ = false;
    bool replacing_ = false;           // the target existed when the file was completed
    std::filesystem::path target_;     // the file read, or the name chosen for a written file
    FileIdentity identity_;            // of the file read
    std::filesystem::path temporary_;  // where the bytes go until Close(); empty when unnamed
    std::string macType_;
    std::string macCreator_;
    std::int64_t position_ = 0;
    std::int64_t length_ = 0;
    // Read buffer: bytes [bufferStart_, bufferStart_ + buffer_.size()) of the file.
    Bytes buffer_;
    std::int64_t bufferStart_ = 0;
    std::size_t bufferFill_ = 0;
    // Write buffer: bytes waiting to be written at pendingStart_.
    Bytes pending_;
    std::int64_t pendingStart_ = 0;
    std::string error_;
    int errorNumber_ = 0;
    bool sourceFailed_ = false;
    std::string readError_;
};

}  // namespace rt
