#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/Bytes.h"
#include "runtime/ReadResult.h"

namespace rt {

// The classic Mac resource fork, as bytes:
//
//   header    16 bytes, big-endian: data offset, map offset, data length, map length (u32 each)
//   reserved  up to the data, at 256 in the forks we write: for the system and the application
//   data      per resource: length (u32), then its bytes
//   map       reserved (16: a copy of the header, or zeros), next-map handle (4), file ref (2),
//             fork attributes (u16), offset of the type list (u16), offset of the name list
//             (u16), both from the map
//   type list count - 1 (i16), then per type: type (4 bytes), count - 1 (i16), offset of its
//             reference list from the start of the type list (u16)
//   ref list  per resource: ID (i16), name offset from the name list or -1 (i16), attributes (u8),
//             data offset from the data start (u24), handle (u32, zero on disk)
//   names     Pascal strings in Mac Roman
//
// The map's header says where its lists are: other programs put the name list before the type
// list too.
//
// Only parsing and serialising here; where a fork lives is ForkContainers' business.

using ResourceType = std::array<std::uint8_t, 4>;

// Resource data offsets are 24-bit, so the data area holds at most 16 MiB.
inline constexpr std::uint64_t kResourceDataAreaLimit = 16u * 1024u * 1024u;
// The map's offsets are signed 16-bit for the Resource Manager (-1 marks "no name").
inline constexpr std::uint64_t kResourceMapOffsetLimit = 0x7FFF;
// Where the data area starts in forks we write: after the header and the reserved bytes.
inline constexpr std::uint32_t kResourceDataOffset = 256;
// The bytes between the 16-byte header and there are reserved for the system and the
// application; other programs keep data in them.
inline constexpr std::size_t kResourceForkHeaderSize = 16;
using ReservedForkBytes = std::array<std::uint8_t, kResourceDataOffset - kResourceForkHeaderSize>;
// The map's type list and reference lists lie within its first 64 KiB, its name list starts
// there and each name's offset from it is 16-bit, so a map is never longer than this.
inline constexpr std::uint64_t kResourceMapLengthLimit = 0x10000 + 0x10000 + 256;
// The longest fork a reader takes. Data offsets are 24-bit, so every resource starts within the
// first 16 MiB of the data area; the last one may run on past it (forks made elsewhere do, and
// such a sound is read to be refused with a reason), and is taken up to another 16 MiB. A file
// that declares a longer fork holds none: it is refused before any of it is read, however big
// the file claims to be.
inline constexpr std::uint64_t kResourceForkLengthLimit =
    kResourceDataOffset + 2 * kResourceDataAreaLimit + kResourceMapLengthLimit;

struct ResourceEntry {
    std::int16_t id = 0;
    std::optional<std::string> name;  // Mac Roman bytes, at most 255 of them; nullopt: no name
    std::uint8_t attributes = 0;
    Bytes data;
    bool operator==(const ResourceEntry&) const = default;
};

// One entry of the type list with its reference list, in fork order.
struct ResourceTypeGroup {
    ResourceType type{};
    std::vector<ResourceEntry> resources;
    bool operator==(const ResourceTypeGroup&) const = default;
};

struct ResourceForkContent {
    std::uint16_t attributes = 0;  // the map's fork attributes, kept as read
    std::vector<ResourceTypeGroup> groups;
    // Bytes 16 to 255 of the fork as read, written back in place: those that lay before its data
    // and its map, zeros for the rest and for a new fork.
    ReservedForkBytes reserved{};
    bool operator==(const ResourceForkContent&) const = default;
};

enum class ForkExtent {
    kPart,   // a container's fork: its parts lie within the bytes (the container gives the fork's
             // own length), and the map's bytes that nothing reads may hold anything
    kWhole,  // a bare fork: the bytes are nothing but the fork, the last part ends where they end,
             // and its map's reserved copy of the header and its name list's offset are checked
             // too, since its shape alone tells it from other files
};

// Reads a fork; the reason when the bytes are not a complete, consistent fork: any offset, count
// or name out of range, overlapping header, data and map, a type listed twice, resources whose
// data overlap, a name list outside the map or over another of its parts (its header, the type
// list, a reference list: the lists may come in any order); and for kWhole a map copy that
// matches neither the header nor zeros, or such a name list also in a fork without names.
ReadResult<ResourceForkContent> ParseResourceFork(std::span<const std::uint8_t> bytes,
                                                  ForkExtent extent);

// The sizes that decide whether a fork can be written.
struct ResourceForkSize {
    std::uint64_t dataArea = 0;  // 4 + length per resource
    std::uint64_t typeCount = 0;
    std::uint64_t resourceCount = 0;
    std::uint64_t nameListSize = 0;  // 1 + length per named resource
};
ResourceForkSize MeasureResourceFork(const ResourceForkContent& content);

enum class ForkLimit { kFits, kDataAreaFull, kMapFull };
ForkLimit CheckResourceForkLimits(const ResourceForkSize& size);

// The length of the fork WriteResourceFork writes of content of this size.
std::uint64_t SerializedResourceForkLength(const ResourceForkSize& size);

// The fork in the layout above (the content's reserved bytes after the header, the data at
// kResourceDataOffset, the map right after the data), handed to sink piece by piece (the header
// and reserved bytes, each resource's length and data, the map), so that no copy of the whole
// fork is made; false, with nothing handed, when the fork breaks a limit of the format.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;
bool WriteResourceFork(const ResourceForkContent& content, const ByteSink& sink);

}  // namespace rt
