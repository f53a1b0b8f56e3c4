#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/FinderInfo.h"
#include "runtime/ForkContainers.h"
#include "runtime/ReadResult.h"

namespace rt {

// AppleDouble (magic 0x00051607) and AppleSingle (0x00051600), versions 1 and 2, big-endian: a
// 26-byte header (magic, version, 16 bytes filler, entry count), then 12-byte entry descriptors
// (ID, offset from the start of the file, length); the resource fork is entry 2, the Finder info
// entry 9. macOS keeps a file's fork and Finder info in an AppleDouble file "._NAME" beside it on
// file systems without forks.

inline constexpr std::uint32_t kAppleSingleMagic = 0x00051600;
inline constexpr std::uint32_t kAppleDoubleMagic = 0x00051607;
inline constexpr std::uint32_t kAppleResourceForkEntry = 2;
inline constexpr std::uint32_t kAppleFinderInfoEntry = 9;

// One entry as its descriptor gives it.
struct AppleEntry {
    std::uint32_t id;
    std::uint64_t offset;  // from the start of the file
    std::uint64_t length;
    std::size_t descriptor;  // offset of its descriptor in the file
};

struct AppleFile {
    ForkLayout layout = ForkLayout::kAppleDouble;
    std::vector<AppleEntry> entries;
    std::uint64_t headerEnd = 0;          // end of the descriptors
    const AppleEntry* ForkEntry() const;  // nullptr when it has none
};

// How many of a file's first bytes hold its header and entry descriptors (at most 26 + 12 *
// 65535, the count being 16-bit); nullopt when they do not begin with the magic number.
std::optional<std::uint64_t> AppleHeaderLength(std::span<const std::uint8_t> head);

// The header and entries of a file of fileSize bytes from its first bytes (at least its
// header and descriptors, AppleHeaderLength); the reason when they do not fit the file (an empty
// one when the magic is not there).
ReadResult<AppleFile> ReadAppleFile(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// The frame that writes a fork of forkSize bytes into such a file (see FrameContainer): the other
// entries stay where they are.
std::optional<ContainerFrame> FrameInAppleFile(std::span<const std::uint8_t> head,
                                               std::uint64_t fileSize, std::uint64_t forkSize);

// An AppleDouble version 2 file as macOS writes beside a file: Finder info, then the fork.
ForkFile MakeAppleDouble(const FinderInfo& finderInfo, std::span<const std::uint8_t> fork);

}  // namespace rt
