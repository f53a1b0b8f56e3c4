#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "runtime/Bytes.h"
#include "runtime/ReadResult.h"
#include "runtime/ResourceForkFormat.h"

namespace rt {

// The files a resource fork can live in on a file system without forks, each format in a file of
// its own: AppleSingle and AppleDouble (AppleDoubleFile.h), MacBinary I, II and III
// (MacBinaryFile.h), and a bare resource fork, a file that is nothing else (BareResourceFork.h).
// Here: what they share, finding a fork in any of them, and the framing of a write back, which
// puts a new fork into the file as read and keeps the container's other parts. Everything here
// works on bytes; ResourceFork does the file work.

enum class ForkLayout { kAppleDouble, kAppleSingle, kMacBinary, kBareFork };

struct ForkLocation {
    ForkLayout layout = ForkLayout::kBareFork;
    std::uint64_t offset = 0;  // of the fork in the file
    std::uint64_t length = 0;
};

// A whole file and where its fork lies in it.
struct ForkFile {
    Bytes bytes;
    ForkLocation fork;
};

// Where macOS keeps a file's fork and Finder info on file systems without forks: in the
// AppleDouble file "._NAME" beside it, its sidecar.
std::filesystem::path AppleDoublePath(const std::filesystem::path& file);

// How much of a file is read first to see what holds its fork.
inline constexpr std::size_t kForkProbeSize = 4096;

// How much of a file of fileSize bytes LocateResourceForks needs to see, from its first
// kForkProbeSize bytes (or all of it, when shorter): those, and when they begin an AppleSingle or
// AppleDouble header whose entry descriptors run on past them, the bytes up to the descriptors'
// end (at most 26 + 12 * 65535 of them); never more than the file holds.
std::uint64_t ForkHeadLength(std::span<const std::uint8_t> probe, std::uint64_t fileSize);

// Where a resource fork may lie in a file of fileSize bytes whose first bytes are head (the whole
// file, or at least ForkHeadLength bytes of it). Several layouts may fit; the first whose fork
// parses is the file's. None: the reason a container of the file is damaged or declares a fork
// longer than a fork can be; an empty reason when no layout claims the file, or its container
// has no fork or an empty one.
ReadResult<std::vector<ForkLocation>> LocateResourceForks(std::span<const std::uint8_t> head,
                                                          std::uint64_t fileSize);

struct FoundFork {
    ForkLocation location;
    ResourceForkContent content;
};

// The resource fork of a file of fileSize bytes seen through its first bytes (see
// LocateResourceForks): forkBytes gives the file's bytes at a place where a fork may lie, or
// fewer when they cannot be read. Nothing else of the file is needed. A bare fork must be exactly
// the file (so that no other file is taken for one); a fork in a container must lie within the
// container's entry for it. The reason, when there is none, is LocateResourceForks' or that of
// the first fork located that could not be read or parsed.
using ForkBytesReader = std::function<std::span<const std::uint8_t>(const ForkLocation&)>;
ReadResult<FoundFork> FindResourceFork(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                       const ForkBytesReader& forkBytes);

// Bytes of a file, by place.
struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t End() const { return offset + length; }
};

// How a fork of forkSize bytes is written back into a file of fileSize bytes seen through its
// first bytes (at least its header: all that LocateResourceForks needed), so that a big container
// is never held whole: the new file is head, the old file's bytes in kept, the new fork, padding,
// the old file's bytes in keptAfter. Only the header is changed; what it says of the other parts
// is kept as it was. nullopt when the file is no container of where's layout, or the layout
// cannot hold the new fork.
struct ContainerFrame {
    Bytes head;
    ByteRange kept;       // what lies between the header and the fork
    Bytes padding;        // after the fork
    ByteRange keptAfter;  // what lies after the fork: a MacBinary comment
    ForkLocation fork;    // where the new fork lies
};
std::optional<ContainerFrame> FrameContainer(std::span<const std::uint8_t> head,
                                             std::uint64_t fileSize, const ForkLocation& where,
                                             std::uint64_t forkSize);

// The start of every container's frame: the old file's bytes before offset, those in head copied
// into the new header, the rest kept by reference.
ContainerFrame FrameUpTo(std::span<const std::uint8_t> head, std::uint64_t offset);

}  // namespace rt
