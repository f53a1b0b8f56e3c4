#include "runtime/ResourceForkFormat.h"

#include <algorithm>

namespace rt {
namespace {

constexpr std::size_t kHeaderSize = 16;
// Map: header copy (16), next-map handle (4), file ref (2), attributes (2), type list offset (2),
// name list offset (2).
constexpr std::size_t kMapHeaderSize = 28;
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kReferenceSize = 12;
constexpr std::uint32_t kNoName = 0xFFFF;
constexpr std::size_t kMaxNameLength = 255;

std::size_t NameLength(const std::string& name) {
    return std::min(name.size(), kMaxNameLength);
}

// A count stored as count - 1 in 16 bits: 0xFFFF is none.
std::uint64_t StoredCount(std::uint32_t stored) {
    return (stored + 1u) & 0xFFFFu;
}

struct ForkReader {
    std::span<const std::uint8_t> bytes;
    std::string* reason;

    std::nullopt_t Fail(const char* why) const {
        if (reason != nullptr) *reason = why;
        return std::nullopt;
    }
};

}  // namespace

std::optional<ResourceForkContent> ParseResourceFork(std::span<const std::uint8_t> bytes,
                                                     ForkExtent extent, std::string* reason) {
    const ForkReader in{bytes, reason};
    const std::uint64_t size = bytes.size();
    if (size < kHeaderSize) return in.Fail("shorter than a resource fork header");
    const std::uint64_t dataOffset = BigEndianAt(bytes, 0, 4);
    const std::uint64_t mapOffset = BigEndianAt(bytes, 4, 4);
    const std::uint64_t dataLength = BigEndianAt(bytes, 8, 4);
    const std::uint64_t mapLength = BigEndianAt(bytes, 12, 4);
    const std::uint64_t dataEnd = dataOffset + dataLength;
    const std::uint64_t mapEnd = mapOffset + mapLength;
    if (dataOffset < kHeaderSize || mapOffset < kHeaderSize) {
        return in.Fail("data or map overlaps the header");
    }
    if (dataEnd > size || mapEnd > size) return in.Fail("data or map beyond the end");
    if (extent == ForkExtent::kWhole && std::max(dataEnd, mapEnd) != size) {
        return in.Fail("bytes after the end of the fork");
    }
    if (mapLength < kMapHeaderSize + 2) return in.Fail("map too short");
    if (dataLength > 0 && dataOffset < mapEnd && mapOffset < dataEnd) {
        return in.Fail("data and map overlap");
    }

    const auto data = bytes.subspan(dataOffset, dataLength);
    const auto map = bytes.subspan(mapOffset, mapLength);
    const auto headerCopy = map.first(kHeaderSize);
    if (!std::equal(headerCopy.begin(), headerCopy.end(), bytes.begin()) &&
        std::any_of(headerCopy.begin(), headerCopy.end(), [](auto b) { return b != 0; })) {
        return in.Fail("the map's copy of the header does not match");
    }

    ResourceForkContent content;
    content.attributes = static_cast<std::uint16_t>(BigEndianAt(map, 22, 2));
    const std::uint64_t typeList = BigEndianAt(map, 24, 2);
    const std::uint64_t nameList = BigEndianAt(map, 26, 2);
    if (typeList < kMapHeaderSize || typeList + 2 > mapLength) {
        return in.Fail("type list outside the map");
    }
    const std::uint64_t typeCount = StoredCount(BigEndianAt(map, typeList, 2));
    const std::uint64_t typeListEnd = typeList + 2 + kTypeEntrySize * typeCount;
    if (typeListEnd > mapLength) return in.Fail("type list beyond the map");
    if (nameList < typeListEnd || nameList > mapLength) return in.Fail("name list outside the map");

    std::uint64_t claimed = 0;  // data bytes the references claim, bounded by the data area
    for (std::uint64_t t = 0; t < typeCount; ++t) {
        const std::size_t entry = typeList + 2 + kTypeEntrySize * t;
        ResourceTypeGroup group;
        std::copy_n(map.begin() + static_cast<std::ptrdiff_t>(entry), 4, group.type.begin());
        const std::uint64_t count = StoredCount(BigEndianAt(map, entry + 4, 2));
        const std::uint64_t refs = typeList + BigEndianAt(map, entry + 6, 2);
        if (count == 0) return in.Fail("type without resources");
        if (refs < typeListEnd || refs + kReferenceSize * count > mapLength) {
            return in.Fail("reference list outside the map");
        }
        for (const auto& earlier : content.groups) {
            if (earlier.type == group.type) return in.Fail("type listed twice");
        }
        for (std::uint64_t r = 0; r < count; ++r) {
            const std::size_t ref = refs + kReferenceSize * r;
            ResourceEntry resource;
            resource.id = static_cast<std::int16_t>(BigEndianAt(map, ref, 2));
            const std::uint32_t nameOffset = BigEndianAt(map, ref + 2, 2);
            resource.attributes = map[ref + 4];
            const std::uint64_t offset = BigEndianAt(map, ref + 5, 3);
            if (offset + 4 > dataLength) return in.Fail("resource data offset beyond the data");
            const std::uint64_t length = BigEndianAt(data, offset, 4);
            if (offset + 4 + length > dataLength) return in.Fail("resource data beyond the data");
            claimed += 4 + length;
            if (claimed > dataLength) return in.Fail("resources share data");
            const auto start = data.begin() + static_cast<std::ptrdiff_t>(offset + 4);
            resource.data =
                CopyBytes(std::span(start, start + static_cast<std::ptrdiff_t>(length)));
            if (nameOffset != kNoName) {
                const std::uint64_t name = nameList + nameOffset;
                if (name >= mapLength || name + 1 + map[name] > mapLength) {
                    return in.Fail("resource name outside the map");
                }
                const auto text = map.subspan(name + 1, map[name]);
                resource.name = std::string(text.begin(), text.end());
            }
            group.resources.push_back(std::move(resource));
        }
        content.groups.push_back(std::move(group));
    }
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

    Bytes header(kResourceDataOffset, 0);
    PutBigEndian(header, 0, 4, kResourceDataOffset);
    PutBigEndian(header, 4, 4, static_cast<std::uint32_t>(kResourceDataOffset + dataLength));
    PutBigEndian(header, 8, 4, static_cast<std::uint32_t>(dataLength));
    PutBigEndian(header, 12, 4, static_cast<std::uint32_t>(mapLength));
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

std::optional<Bytes> SerializeResourceFork(const ResourceForkContent& content) {
    Bytes out;
    out.reserve(SerializedResourceForkLength(MeasureResourceFork(content)));
    if (!WriteResourceFork(content,
                           [&](std::span<const std::uint8_t> piece) { AppendBytes(out, piece); })) {
        return std::nullopt;
    }
    return out;
}

}  // namespace rt
