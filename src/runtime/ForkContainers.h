#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/Bytes.h"
#include "runtime/ResourceForkFormat.h"

namespace rt {

// The files a resource fork can live in on a file system without forks:
//   AppleDouble (magic 0x00051607) and AppleSingle (0x00051600), versions 1 and 2: a 26-byte
//     header (magic, version, 16 bytes filler, entry count) and 12-byte entry descriptors
//     (ID, offset, length, big-endian); the fork is entry 2, the Finder info entry 9;
//   MacBinary I, II and III: a 128-byte header, then data fork and resource fork, each padded to
//     a multiple of 128 (II and III carry a CRC of the header, III the signature 'mBIN');
//   a bare resource fork: the file is nothing else.
// Everything here works on bytes; ResourceFork does the file work.

enum class ForkLayout { kAppleDouble, kAppleSingle, kMacBinary, kBareFork };

struct ForkLocation {
    ForkLayout layout = ForkLayout::kBareFork;
    std::uint64_t offset = 0;  // of the fork in the file
    std::uint64_t length = 0;
};

inline constexpr std::uint32_t kAppleSingleMagic = 0x00051600;
inline constexpr std::uint32_t kAppleDoubleMagic = 0x00051607;
inline constexpr std::uint32_t kAppleResourceForkEntry = 2;
inline constexpr std::uint32_t kAppleFinderInfoEntry = 9;
inline constexpr std::size_t kFinderInfoSize = 32;
// How much of a file LocateResourceForks needs to see.
inline constexpr std::size_t kForkProbeSize = 4096;

using FinderInfo = std::array<std::uint8_t, kFinderInfoSize>;

// Where a resource fork may lie in a file of fileSize bytes whose first bytes are head (the whole
// file, or at least kForkProbeSize bytes of it). A container without a fork, or with an empty one,
// gives nothing. Several layouts may fit; the first whose fork parses is the file's.
std::vector<ForkLocation> LocateResourceForks(std::span<const std::uint8_t> head,
                                              std::uint64_t fileSize);

struct FoundFork {
    ForkLocation location;
    ResourceForkContent content;
};

// The resource fork of a whole file in any of the layouts; nullopt when it holds none. A bare fork
// must be exactly the file (so that no other file is taken for one); a fork in a container must
// lie within the container's entry for it.
std::optional<FoundFork> ReadResourceForkFile(std::span<const std::uint8_t> file);

// The same for a file of fileSize bytes seen through its first bytes (see LocateResourceForks):
// forkBytes gives the file's bytes at a place where a fork may lie, or fewer when they cannot be
// read. Nothing else of the file is needed.
using ForkBytesReader = std::function<std::span<const std::uint8_t>(const ForkLocation&)>;
std::optional<FoundFork> FindResourceFork(std::span<const std::uint8_t> head,
                                          std::uint64_t fileSize, const ForkBytesReader& forkBytes);

struct ForkFile {
    Bytes bytes;
    ForkLocation fork;
};

// The file with its fork replaced, in the same layout, keeping the container's other parts
// (entries of an AppleSingle/AppleDouble stay at their offsets; a MacBinary keeps its data fork,
// comment and header with the new length and CRC). nullopt when the file is no container of
// where's layout, or the layout cannot hold the new fork.
std::optional<ForkFile> ReplaceResourceFork(std::span<const std::uint8_t> file,
                                            const ForkLocation& where,
                                            std::span<const std::uint8_t> fork);

// What a file holds around its fork, for writing a new fork of forkSize bytes straight to the
// file between the two: before + fork + after is what ReplaceResourceFork gives. nullopt as there.
struct ForkFrame {
    Bytes before;
    Bytes after;
    ForkLocation fork;  // where the new fork lies
};
std::optional<ForkFrame> FrameResourceFork(std::span<const std::uint8_t> file,
                                           const ForkLocation& where, std::uint64_t forkSize);

// Bytes of a file, by place.
struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t End() const { return offset + length; }
};

// FrameResourceFork for a file of fileSize bytes seen through its first bytes (at least its
// header: all that LocateResourceForks needed), so that a big container is never held whole: the
// new file is head, the old file's bytes in kept, the new fork, padding, the old file's bytes in
// keptAfter. Only the header is changed; what it says of the other parts is kept as it was.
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

// All that a rewrite needs of the file (framing it gives the same as framing the whole file):
// the file with an empty fork in place of its own, so that the fork is not held twice; a
// MacBinary file whole.
std::optional<ForkFile> WithoutFork(std::span<const std::uint8_t> file, const ForkLocation& where);

// Type and creator (Mac Roman, padded with blanks to four bytes; empty gives zeros), then zeros.
FinderInfo MakeFinderInfo(std::string_view macTypeUtf8, std::string_view macCreatorUtf8);

// An AppleDouble version 2 file as macOS writes beside a file: Finder info, then the fork.
ForkFile MakeAppleDouble(const FinderInfo& finderInfo, std::span<const std::uint8_t> fork);

// Where macOS keeps a file's fork and Finder info on such file systems: "._NAME" beside it.
std::filesystem::path AppleDoublePath(const std::filesystem::path& file);

// CRC-16/XMODEM (polynomial 0x1021, start 0) of the bytes, as in MacBinary II and III headers.
std::uint16_t MacBinaryCrc(std::span<const std::uint8_t> bytes);

}  // namespace rt
