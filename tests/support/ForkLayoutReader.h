#pragma once

// A reader of the files that the program writes as resource forks, made from the published
// layouts alone and sharing nothing with the program's fork code: the AppleDouble sidecar
// `._NAME` (its Finder info and resource fork entries), the AppleSingle, MacBinary and bare fork
// files a fork is written back into, and the classic resource fork inside them (its map's lists
// wherever the map's header places them). Tests check the program's forks with it, so that a
// fault of our writer is not hidden by the same fault in our reader. Every offset is checked; a
// damaged file gives an error text.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace forklayout {

using Bytes = std::vector<std::uint8_t>;

struct Resource {
    std::string type;  // four characters
    int id = 0;
    std::optional<std::string> name;  // bytes as stored (Mac Roman); none when unnamed
    std::uint8_t attributes = 0;
    Bytes data;
};

struct Fork {
    std::string error;                // empty when the fork was read whole
    std::string macType, macCreator;  // from the sidecar's Finder info; empty when it has none
    // In the order of the type list and, within a type, of its reference list.
    std::vector<Resource> resources;

    std::vector<const Resource*> OfType(const std::string& type) const {
        std::vector<const Resource*> found;
        for (const auto& r : resources) {
            if (r.type == type) found.push_back(&r);
        }
        return found;
    }
    const Resource* Find(const std::string& type, int id) const {
        for (const auto& r : resources) {
            if (r.type == type && r.id == id) return &r;
        }
        return nullptr;
    }
};

inline Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::filesystem::path SidecarOf(const std::filesystem::path& file) {
    return file.parent_path() / ("._" + file.filename().string());
}

namespace detail {

inline bool Fits(const Bytes& b, std::uint64_t offset, std::uint64_t width) {
    return offset <= b.size() && width <= b.size() - offset;
}

inline std::uint64_t Big(const Bytes& b, std::uint64_t offset, std::uint64_t width) {
    std::uint64_t value = 0;
    for (std::uint64_t i = 0; i < width; ++i) value = (value << 8) | b[offset + i];
    return value;
}

}  // namespace detail

// A bare resource fork: header, data, map.
inline Fork ParseResourceFork(const Bytes& fork) {
    using detail::Big;
    using detail::Fits;
    Fork result;
    auto fail = [&result](const std::string& why) {
        result.error = why;
        result.resources.clear();
        return result;
    };
    if (!Fits(fork, 0, 16)) return fail("resource fork shorter than its header");
    const std::uint64_t dataOffset = Big(fork, 0, 4), mapOffset = Big(fork, 4, 4);
    const std::uint64_t dataLength = Big(fork, 8, 4), mapLength = Big(fork, 12, 4);
    if (!Fits(fork, dataOffset, dataLength)) return fail("resource data beyond the fork");
    if (!Fits(fork, mapOffset, mapLength) || mapLength < 30) return fail("map beyond the fork");
    // The map's first 16 bytes are reserved (a copy of the header, or zeros): not read.
    const std::uint64_t typeList = mapOffset + Big(fork, mapOffset + 24, 2);
    const std::uint64_t nameList = mapOffset + Big(fork, mapOffset + 26, 2);
    if (!Fits(fork, typeList, 2)) return fail("type list beyond the fork");
    const std::uint64_t typeCount = (Big(fork, typeList, 2) + 1) & 0xFFFF;
    for (std::uint64_t t = 0; t < typeCount; ++t) {
        const std::uint64_t item = typeList + 2 + 8 * t;
        if (!Fits(fork, item, 8)) return fail("type list item beyond the fork");
        const std::string type(fork.begin() + static_cast<std::ptrdiff_t>(item),
                               fork.begin() + static_cast<std::ptrdiff_t>(item + 4));
        const std::uint64_t count = Big(fork, item + 4, 2) + 1;
        const std::uint64_t refList = typeList + Big(fork, item + 6, 2);
        for (std::uint64_t r = 0; r < count; ++r) {
            const std::uint64_t ref = refList + 12 * r;
            if (!Fits(fork, ref, 12)) return fail("reference list beyond the fork");
            Resource resource;
            resource.type = type;
            resource.id = static_cast<std::int16_t>(Big(fork, ref, 2));
            const std::uint64_t nameOffset = Big(fork, ref + 2, 2);
            resource.attributes = fork[ref + 4];
            const std::uint64_t data = dataOffset + Big(fork, ref + 5, 3);
            if (!Fits(fork, data, 4)) return fail("resource length beyond the fork");
            const std::uint64_t length = Big(fork, data, 4);
            if (!Fits(fork, data + 4, length) || data + 4 + length > dataOffset + dataLength) {
                return fail("resource data beyond the data area");
            }
            resource.data.assign(fork.begin() + static_cast<std::ptrdiff_t>(data + 4),
                                 fork.begin() + static_cast<std::ptrdiff_t>(data + 4 + length));
            if (nameOffset != 0xFFFF) {
                const std::uint64_t name = nameList + nameOffset;
                if (!Fits(fork, name, 1) || !Fits(fork, name + 1, fork[name])) {
                    return fail("resource name beyond the fork");
                }
                resource.name =
                    std::string(fork.begin() + static_cast<std::ptrdiff_t>(name + 1),
                                fork.begin() + static_cast<std::ptrdiff_t>(name + 1 + fork[name]));
            }
            result.resources.push_back(std::move(resource));
        }
    }
    return result;
}

// The files a fork comes in: an AppleDouble sidecar or an AppleSingle file (version 2), a
// MacBinary file, or a bare fork that is nothing else.
enum class Container { kAppleDouble, kAppleSingle, kMacBinary, kBareFork };

// The fork's bytes as a file of that layout holds them, with their offset in the file; the
// error when it holds none (and then no bytes).
struct ForkBytes {
    std::string error;
    std::uint64_t offset = 0;
    Bytes bytes;
    std::string macType, macCreator;  // from an Apple file's Finder info; empty when it has none
};

// holder names the file in an error ("sidecar without a resource fork entry").
inline ForkBytes FindForkBytes(const Bytes& file, Container container,
                               const std::string& holder = "file") {
    using detail::Big;
    using detail::Fits;
    ForkBytes result;
    const auto take = [&](std::uint64_t offset, std::uint64_t length) {
        result.offset = offset;
        result.bytes.assign(file.begin() + static_cast<std::ptrdiff_t>(offset),
                            file.begin() + static_cast<std::ptrdiff_t>(offset + length));
        return result;
    };
    if (container == Container::kBareFork) return take(0, file.size());
    if (container == Container::kMacBinary) {
        // A 128-byte header, a secondary header and the data fork, each padded to 128 bytes.
        const auto pad = [](std::uint64_t size) { return (size + 127) / 128 * 128; };
        if (!Fits(file, 0, 128)) {
            result.error = holder + " shorter than a MacBinary header";
            return result;
        }
        const std::uint64_t offset = 128 + pad(Big(file, 120, 2)) + pad(Big(file, 83, 4));
        const std::uint64_t length = Big(file, 87, 4);
        if (!Fits(file, offset, length)) {
            result.error = "MacBinary resource fork beyond the " + holder;
            return result;
        }
        return take(offset, length);
    }
    const std::uint64_t magic = container == Container::kAppleDouble ? 0x00051607 : 0x00051600;
    const std::string kind = container == Container::kAppleDouble ? "AppleDouble" : "AppleSingle";
    if (!Fits(file, 0, 26) || Big(file, 0, 4) != magic || Big(file, 4, 4) != 0x00020000) {
        result.error = holder + " is not " + kind + " version 2";
        return result;
    }
    bool found = false;
    const std::uint64_t count = Big(file, 24, 2);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t descriptor = 26 + 12 * i;
        if (!Fits(file, descriptor, 12)) {
            result = {};
            result.error = "entry descriptor beyond the " + holder;
            return result;
        }
        const std::uint64_t id = Big(file, descriptor, 4);
        const std::uint64_t offset = Big(file, descriptor + 4, 4);
        const std::uint64_t length = Big(file, descriptor + 8, 4);
        if (!Fits(file, offset, length)) {
            result = {};
            result.error = "entry beyond the " + holder;
            return result;
        }
        const auto begin = file.begin() + static_cast<std::ptrdiff_t>(offset);
        if (id == 9 && length >= 8) {
            result.macType.assign(begin, begin + 4);
            result.macCreator.assign(begin + 4, begin + 8);
        } else if (id == 2) {
            take(offset, length);
            found = true;
        }
    }
    if (!found) result.error = holder + " without a resource fork entry";
    return result;
}

// The fork of a file of that layout.
inline Fork ReadForkFile(const Bytes& file, Container container,
                         const std::string& holder = "file") {
    const ForkBytes found = FindForkBytes(file, container, holder);
    if (!found.error.empty()) {
        Fork result;
        result.error = found.error;
        return result;
    }
    Fork parsed = ParseResourceFork(found.bytes);
    parsed.macType = found.macType;
    parsed.macCreator = found.macCreator;
    return parsed;
}

// The fork and Finder info that the AppleDouble sidecar `._NAME` beside `file` holds.
inline Fork ReadSidecar(const std::filesystem::path& file) {
    const Bytes sidecar = ReadAll(SidecarOf(file));
    if (sidecar.size() < 26) {
        Fork result;
        result.error = "no AppleDouble sidecar";
        return result;
    }
    return ReadForkFile(sidecar, Container::kAppleDouble, "sidecar");
}

}  // namespace forklayout
