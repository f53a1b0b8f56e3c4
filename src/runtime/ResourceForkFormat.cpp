#include "runtime/ResourceForkFormat.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include "runtime/ByteOrder.h"
#include "runtime/ByteReader.h"

namespace rt {
namespace {

// Fork header, big-endian; the map starts with a copy of it.
struct ForkHeaderLayout {
    static constexpr std::uint64_t kDataOffset = 0;  // u32
    static constexpr std::uint64_t kMapOffset = 4;   // u32
    static constexpr std::uint64_t kDataLength = 8;  // u32
    static constexpr std::uint64_t kMapLength = 12;  // u32
    static constexpr std::uint64_t kSize = 16;
};
// Map, after the header copy: next-map handle (u32), file ref (u16), then these.
struct ForkMapLayout {
    static constexpr std::uint64_t kAttributes = 22;      // u16
    static constexpr std::uint64_t kTypeListOffset = 24;  // u16, from the map
    static constexpr std::uint64_t kNameListOffset = 26;  // u16, from the map
    static constexpr std::uint64_t kSize = 28;
};
// Type list: count - 1 (u16), then one entry per type.
struct TypeEntryLayout {
    static constexpr std::uint64_t kType = 0;             // 4 bytes
    static constexpr std::uint64_t kCountLess1 = 4;       // u16
    static constexpr std::uint64_t kReferenceOffset = 6;  // u16, from the type list
    static constexpr std::uint64_t kSize = 8;
};
struct ReferenceLayout {
    static constexpr std::uint64_t kId = 0;          // i16
    static constexpr std::uint64_t kNameOffset = 2;  // u16, from the name list; kNoName: none
    static constexpr std::uint64_t kAttributes = 4;  // u8
    static constexpr std::uint64_t kDataOffset = 5;  // u24, from the data area
    static constexpr std::uint64_t kSize = 12;       // then the handle (u32)
};

constexpr std::size_t kHeaderSize = ForkHeaderLayout::kSize;
static_assert(kHeaderSize == kResourceForkHeaderSize);
constexpr std::size_t kMapHeaderSize = ForkMapLayout::kSize;
constexpr std::size_t kTypeEntrySize = TypeEntryLayout::kSize;
constexpr std::size_t kReferenceSize = ReferenceLayout::kSize;
constexpr std::uint32_t kNoName = 0xFFFF;
constexpr std::size_t kMaxNameLength = 255;

std::size_t NameLength(const std::string& name) {
    return std::min(name.size(), kMaxNameLength);
}

// A count stored as count - 1 in 16 bits: 0xFFFF is none.
std::uint64_t StoredCount(std::uint32_t stored) {
    return (stored + 1u) & 0xFFFFu;
}

ReadFailure Fail(const char* why) {
    return {why};
}

// Bytes of the map, as offsets from its start.
struct MapRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    bool Overlaps(const MapRange& other) const { return begin < other.end && other.begin < end; }
};

// The part of the map that the name list lies over, if any. The lists may come in any order (the
// map's header says where each is), but none may lie over another.
const char* NameListOverlap(const MapRange& names, const MapRange& typeList,
                            const std::vector<MapRange>& referenceLists) {
    if (names.Overlaps({0, kMapHeaderSize})) return "name list overlaps the map header";
    if (names.Overlaps(typeList)) return "name list overlaps the type list";
    for (const MapRange& list : referenceLists) {
        if (names.Overlaps(list)) return "name list overlaps a reference list";
    }
    return nullptr;
}

// The data blocks (length and bytes) that references claim. No two may overlap, whichever is
// longer: so the resources read cost no more memory than the fork's own data, however many
// references point at one block.
class DataClaims {
  public:
    // False when [begin, end) overlaps a block claimed before.
    bool Claim(std::uint64_t begin, std::uint64_t end) {
        const auto next = blocks_.lower_bound(begin);
        if (next != blocks_.end() && next->first < end) return false;
        if (next != blocks_.begin() && std::prev(next)->second > begin) return false;
        blocks_.emplace_hint(next, begin, end);
        return true;
    }

  private:
    std::map<std::uint64_t, std::uint64_t> blocks_;  // start -> end, in the data area
};

}  // namespace

ReadResult<ResourceForkContent> ParseResourceFork(std::span<const std::uint8_t> bytes,
                                                  ForkExtent extent) {
    ByteReader in(bytes);
    const std::uint64_t size = bytes.size();
    if (!in.Has(0, kHeaderSize)) return Fail("shorter than a resource fork header");
    const std::uint64_t dataOffset = in.U32BEAt(ForkHeaderLayout::kDataOffset);
    const std::uint64_t mapOffset = in.U32BEAt(ForkHeaderLayout::kMapOffset);
    const std::uint64_t dataLength = in.U32BEAt(ForkHeaderLayout::kDataLength);
    const std::uint64_t mapLength = in.U32BEAt(ForkHeaderLayout::kMapLength);
    const std::uint64_t dataEnd = dataOffset + dataLength;
    const std::uint64_t mapEnd = mapOffset + mapLength;
    if (dataOffset < kHeaderSize) return Fail("data overlaps the header");
    if (mapOffset < kHeaderSize) return Fail("map overlaps the header");
    if (dataEnd > size) return Fail("data beyond the end");
    if (mapEnd > size) return Fail("map beyond the end");
    if (extent == ForkExtent::kWhole && std::max(dataEnd, mapEnd) != size) {
        return Fail("bytes after the end of the fork");
    }
    if (mapLength < kMapHeaderSize + 2) return Fail("map too short");
    if (dataLength > 0 && dataOffset < mapEnd && mapOffset < dataEnd) {
        return Fail("data and map overlap");
    }

    ByteReader data = in.Sub(dataOffset, dataLength);
    ByteReader map = in.Sub(mapOffset, mapLength);
    // Nothing reads the map's reserved copy of the header or, in a fork without names, the name
    // list's offset. A container's magic number says the bytes are a fork, so there they may hold
    // anything; bare bytes have only their shape to be known by as a fork, so all of it counts.
    const bool strict = extent == ForkExtent::kWhole;
    const auto headerCopy = map.BytesAt(0, kHeaderSize);
    if (strict && !std::equal(headerCopy.begin(), headerCopy.end(), bytes.begin()) &&
        std::any_of(headerCopy.begin(), headerCopy.end(), [](auto b) { return b != 0; })) {
        return Fail("the map's copy of the header does not match");
    }

    ResourceForkContent content;
    // What lies between the header and the data or the map stays with the fork.
    const std::uint64_t reservedEnd =
        std::min<std::uint64_t>({kResourceDataOffset, dataOffset, mapOffset});
    const auto reserved = in.BytesAt(kHeaderSize, reservedEnd - kHeaderSize);
    std::copy(reserved.begin(), reserved.end(), content.reserved.begin());
    content.attributes = map.U16BEAt(ForkMapLayout::kAttributes);
    const std::uint64_t typeList = map.U16BEAt(ForkMapLayout::kTypeListOffset);
    const std::uint64_t nameList = map.U16BEAt(ForkMapLayout::kNameListOffset);
    if (typeList < kMapHeaderSize) return Fail("type list overlaps the map header");
    if (!map.Has(typeList, 2)) return Fail("type list outside the map");
    const std::uint64_t typeCount = StoredCount(map.U16BEAt(typeList));
    const std::uint64_t typeListEnd = typeList + 2 + kTypeEntrySize * typeCount;
    if (typeListEnd > mapLength) return Fail("type list beyond the map");

    DataClaims claims;
    std::vector<MapRange> referenceLists;
    bool named = false;
    std::uint64_t namesEnd = 0;  // the end of the last name in the map
    for (std::uint64_t t = 0; t < typeCount; ++t) {
        ByteReader entry = map.Sub(typeList + 2 + kTypeEntrySize * t, kTypeEntrySize);
        ResourceTypeGroup group;
        const auto type = entry.BytesAt(TypeEntryLayout::kType, group.type.size());
        std::copy(type.begin(), type.end(), group.type.begin());
        const std::uint64_t count = StoredCount(entry.U16BEAt(TypeEntryLayout::kCountLess1));
        const std::uint64_t refs = typeList + entry.U16BEAt(TypeEntryLayout::kReferenceOffset);
        if (count == 0) return Fail("type without resources");
        // The offset counts from the type list, so a list before its end overlaps it.
        if (refs < typeListEnd) return Fail("reference list overlaps the type list");
        if (!map.Has(refs, kReferenceSize * count)) return Fail("reference list outside the map");
        referenceLists.push_back({refs, refs + kReferenceSize * count});
        for (const auto& earlier : content.groups) {
            if (earlier.type == group.type) return Fail("type listed twice");
        }
        for (std::uint64_t r = 0; r < count; ++r) {
            ByteReader ref = map.Sub(refs + kReferenceSize * r, kReferenceSize);
            ResourceEntry resource;
            resource.id = ref.I16BEAt(ReferenceLayout::kId);
            const std::uint32_t nameOffset = ref.U16BEAt(ReferenceLayout::kNameOffset);
            resource.attributes = ref.U8At(ReferenceLayout::kAttributes);
            const std::uint64_t offset = ref.U24BEAt(ReferenceLayout::kDataOffset);
            if (!data.Has(offset, 4)) return Fail("resource data offset beyond the data");
            const std::uint64_t length = data.U32BEAt(offset);
            if (!data.Has(offset + 4, length)) return Fail("resource data beyond the data");
            if (!claims.Claim(offset, offset + 4 + length)) return Fail("resources share data");
            resource.data = CopyBytes(data.BytesAt(offset + 4, length));
            if (nameOffset != kNoName) {
                if (nameList > mapLength) return Fail("name list outside the map");
                const std::uint64_t name = nameList + nameOffset;
                if (!map.Has(name, 1) || !map.Has(name + 1, map.U8At(name))) {
                    return Fail("resource name outside the map");
                }
                const auto text = map.BytesAt(name + 1, map.U8At(name));
                resource.name = std::string(text.begin(), text.end());
                named = true;
                namesEnd = std::max(namesEnd, name + 1 + text.size());
            }
            group.resources.push_back(std::move(resource));
        }
        content.groups.push_back(std::move(group));
    }
    // Where names are read, and in a bare fork always, the name list must lie in the map apart
    // from its other parts: from its offset to the end of its last name, an empty one by its
    // first byte (so that a bare fork's offset still points at no other part).
    if (strict || named) {
        if (nameList > mapLength) return Fail("name list outside the map");
        const MapRange names{nameList, std::max(namesEnd, nameList + 1)};
        if (const char* overlap = NameListOverlap(names, {typeList, typeListEnd}, referenceLists)) {
            return Fail(overlap);
        }
    }
    // Every read above lies within checked bounds; a failed read is a fault of this parser.
    if (!in.Ok() || !data.Ok() || !map.Ok()) return Fail("a field beyond the fork");
    return content;
}

ResourceForkSize MeasureResourceFork(const ResourceForkContent& content) {
    ResourceForkSize size;
    size.typeCount = content.groups.size();
    for (const auto& group : content.groups) {
        size.resourceCount += group.resources.size();
        for (const auto& resource : group.resources) {
            size.dataArea += 4 + resource.data.size();
            if (resource.name) size.nameListSize += 1 + NameLength(*resource.name);
        }
    }
    return size;
}

ForkLimit CheckResourceForkLimits(const ResourceForkSize& size) {
    if (size.dataArea > kResourceDataAreaLimit) return ForkLimit::kDataAreaFull;
    const std::uint64_t nameList =
        kMapHeaderSize + 2 + kTypeEntrySize * size.typeCount + kReferenceSize * size.resourceCount;
    if (nameList > kResourceMapOffsetLimit || size.nameListSize > kResourceMapOffsetLimit) {
        return ForkLimit::kMapFull;
    }
    return ForkLimit::kFits;
}

std::uint64_t SerializedResourceForkLength(const ResourceForkSize& size) {
    const std::uint64_t mapLength = kMapHeaderSize + 2 + kTypeEntrySize * size.typeCount +
                                    kReferenceSize * size.resourceCount + size.nameListSize;
    return kResourceDataOffset + size.dataArea + mapLength;
}

bool WriteResourceFork(const ResourceForkContent& content, const ByteSink& sink) {
    const ResourceForkSize size = MeasureResourceFork(content);
    if (CheckResourceForkLimits(size) != ForkLimit::kFits) return false;
    const auto typeListSize = 2 + kTypeEntrySize * size.typeCount;
    const auto nameList = kMapHeaderSize + typeListSize + kReferenceSize * size.resourceCount;
    const auto mapLength = nameList + size.nameListSize;
    const auto dataLength = size.dataArea;

    Bytes header(kHeaderSize, 0);
    PutBigEndian(header, ForkHeaderLayout::kDataOffset, 4, kResourceDataOffset);
    PutBigEndian(header, ForkHeaderLayout::kMapOffset, 4,
                 static_cast<std::uint32_t>(kResourceDataOffset + dataLength));
    PutBigEndian(header, ForkHeaderLayout::kDataLength, 4, static_cast<std::uint32_t>(dataLength));
    PutBigEndian(header, ForkHeaderLayout::kMapLength, 4, static_cast<std::uint32_t>(mapLength));
    AppendBytes(header, content.reserved);
    sink(header);
    for (const auto& group : content.groups) {
        for (const auto& resource : group.resources) {
            Bytes length;
            AppendBigEndian(length, 4, static_cast<std::uint32_t>(resource.data.size()));
            sink(length);
            sink(resource.data);
        }
    }

    Bytes map(header.begin(), header.begin() + kHeaderSize);
    map.reserve(mapLength);
    AppendBigEndian(map, 4, 0);  // next-map handle
    AppendBigEndian(map, 2, 0);  // file reference number
    AppendBigEndian(map, 2, content.attributes);
    AppendBigEndian(map, 2, kMapHeaderSize);
    AppendBigEndian(map, 2, static_cast<std::uint32_t>(nameList));
    AppendBigEndian(map, 2, static_cast<std::uint32_t>(size.typeCount - 1));  // count - 1
    std::uint64_t refs = typeListSize;
    for (const auto& group : content.groups) {
        map.insert(map.end(), group.type.begin(), group.type.end());
        AppendBigEndian(map, 2, static_cast<std::uint32_t>(group.resources.size() - 1));
        AppendBigEndian(map, 2, static_cast<std::uint32_t>(refs));
        refs += kReferenceSize * group.resources.size();
    }
    std::uint64_t dataOffset = 0;
    std::uint64_t nameOffset = 0;
    for (const auto& group : content.groups) {
        for (const auto& resource : group.resources) {
            AppendBigEndian(map, 2, static_cast<std::uint16_t>(resource.id));
            AppendBigEndian(map, 2,
                            resource.name ? static_cast<std::uint32_t>(nameOffset) : kNoName);
            map.push_back(resource.attributes);
            AppendBigEndian(map, 3, static_cast<std::uint32_t>(dataOffset));
            AppendBigEndian(map, 4, 0);  // handle
            dataOffset += 4 + resource.data.size();
            if (resource.name) nameOffset += 1 + NameLength(*resource.name);
        }
    }
    for (const auto& group : content.groups) {
        for (const auto& resource : group.resources) {
            if (!resource.name) continue;
            const std::size_t length = NameLength(*resource.name);
            map.push_back(static_cast<std::uint8_t>(length));
            map.insert(map.end(), resource.name->begin(),
                       resource.name->begin() + static_cast<std::ptrdiff_t>(length));
        }
    }
    sink(map);
    return true;
}

}  // namespace rt
