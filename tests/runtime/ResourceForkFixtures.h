#pragma once

// Hand-made files for the resource fork tests, built here field by field and independent of the
// program's own writers, so that the readers are checked against bytes they did not make.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/Bytes.h"

namespace rt::fixtures {

inline void Put(Bytes& bytes, std::size_t offset, std::size_t width, std::uint64_t value) {
    std::uint8_t field[8];
    for (std::size_t i = 0; i < width && i < sizeof field; ++i) {
        field[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
    // Grown and filled by bulk copies: g++ 12 at -O3 sees bogus overflows in the element-wise
    // moves of a resize and in a byte-by-byte store.
    if (bytes.size() < offset + width) {
        AppendBytes(bytes, std::vector<std::uint8_t>(offset + width - bytes.size(), 0));
    }
    std::memcpy(bytes.data() + offset, field, std::min(width, sizeof field));
}

inline void Append(Bytes& bytes, std::size_t width, std::uint64_t value) {
    Put(bytes, bytes.size(), width, value);
}

inline void AppendText(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

inline std::uint64_t Get(const Bytes& bytes, std::size_t offset, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes.at(offset + i);
    return value;
}

inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

struct FixtureResource {
    std::string type;
    int id = 0;
    std::optional<std::string> name;  // Mac Roman
    std::uint8_t attributes = 0;
    Bytes data;
};

// A fork of the given data area and map: the header, zeros up to the data at 256, the map after it.
inline Bytes ForkOf(const Bytes& data, const Bytes& map) {
    Bytes fork(256, 0);
    Put(fork, 0, 4, 256);
    Put(fork, 4, 4, 256 + data.size());
    Put(fork, 8, 4, data.size());
    Put(fork, 12, 4, map.size());
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}

// A resource fork as an old Mac tool might have left it: the map's header copy zeroed, the data
// and the names stored in the reverse of the reference order, the map after the data.
inline Bytes HandMadeFork(const std::vector<FixtureResource>& resources,
                          std::uint16_t forkAttributes = 0) {
    std::vector<std::string> types;
    for (const auto& r : resources) {
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    }
    std::vector<const FixtureResource*> order;  // reference order: grouped by type
    for (const auto& type : types) {
        for (const auto& r : resources) {
            if (r.type == type) order.push_back(&r);
        }
    }
    Bytes data;
    Bytes names;
    std::vector<std::size_t> dataOffsets(order.size());
    std::vector<std::size_t> nameOffsets(order.size(), 0xFFFF);
    for (std::size_t i = order.size(); i-- > 0;) {
        dataOffsets[i] = data.size();
        Append(data, 4, order[i]->data.size());
        data.insert(data.end(), order[i]->data.begin(), order[i]->data.end());
        if (order[i]->name) {
            nameOffsets[i] = names.size();
            Append(names, 1, order[i]->name->size());
            AppendText(names, *order[i]->name);
        }
    }
    Bytes map(28, 0);
    Put(map, 22, 2, forkAttributes);
    Put(map, 24, 2, 28);
    Append(map, 2, (types.size() - 1) & 0xFFFF);
    std::size_t refOffset = 2 + 8 * types.size();
    for (const auto& type : types) {
        std::size_t count = 0;
        for (const auto* r : order) count += r->type == type ? 1 : 0;
        AppendText(map, type);
        Append(map, 2, count - 1);
        Append(map, 2, refOffset);
        refOffset += 12 * count;
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
        Append(map, 2, static_cast<std::uint16_t>(order[i]->id));
        Append(map, 2, nameOffsets[i]);
        Append(map, 1, order[i]->attributes);
        Append(map, 3, dataOffsets[i]);
        Append(map, 4, 0);
    }
    Put(map, 26, 2, map.size());
    map.insert(map.end(), names.begin(), names.end());

    return ForkOf(data, map);
}

// A fork of the given data area and references, grouped by type as (type, data offsets of its
// references); IDs count from 1 and no resource has a name.
using ReferencesByType = std::vector<std::pair<std::string, std::vector<std::size_t>>>;
inline Bytes ForkOverData(const Bytes& data, const ReferencesByType& types) {
    Bytes map(28, 0);
    Put(map, 24, 2, 28);
    Append(map, 2, types.size() - 1);
    std::size_t refs = 2 + 8 * types.size();
    for (const auto& [type, offsets] : types) {
        AppendText(map, type);
        Append(map, 2, offsets.size() - 1);
        Append(map, 2, refs);
        refs += 12 * offsets.size();
    }
    std::uint16_t id = 1;
    for (const auto& [type, offsets] : types) {
        for (const std::size_t offset : offsets) {
            Append(map, 2, id++);
            Append(map, 2, 0xFFFF);  // no name
            Append(map, 1, 0);
            Append(map, 3, offset);
            Append(map, 4, 0);
        }
    }
    Put(map, 26, 2, map.size());
    return ForkOf(data, map);
}

// Fixed resources of the fixture files: a sound, a name with Mac Roman letters, a string without
// a name and a negative ID.
inline std::vector<FixtureResource> SampleResources() {
    return {
        {"snd ", 3000, "CC2Sound0", 0, Text("first sound")},
        {"STR ", -16396, std::nullopt, 0x20,
         Text("\x0E"
              "fixture string")},
        {"snd ", 3001,
         "Gr\x9F\xA7"
         "e",
         0, Text("second")},
    };
}

struct AppleEntry {
    std::uint32_t id;
    Bytes content;
};

// AppleSingle (0x00051600) or AppleDouble (0x00051607), version 2, contents in entry order.
inline Bytes AppleFile(std::uint32_t magic, const std::vector<AppleEntry>& entries) {
    Bytes out;
    Append(out, 4, magic);
    Append(out, 4, 0x00020000);
    out.resize(out.size() + 16, 0);
    Append(out, 2, entries.size());
    std::size_t offset = 26 + 12 * entries.size();
    for (const auto& e : entries) {
        Append(out, 4, e.id);
        Append(out, 4, offset);
        Append(out, 4, e.content.size());
        offset += e.content.size();
    }
    for (const auto& e : entries) out.insert(out.end(), e.content.begin(), e.content.end());
    return out;
}

// The entries of an AppleSingle or AppleDouble file with count entries: Finder info, count - 2
// one-byte entries of IDs that applications define, then the fork. With 340 entries or more the
// descriptors run on past the first 4096 bytes.
inline std::vector<AppleEntry> ManyEntries(std::size_t count, const Bytes& fork,
                                           const Bytes& finderInfo = Bytes(32, 0)) {
    std::vector<AppleEntry> entries = {{9, finderInfo}};
    for (std::size_t i = 0; i + 2 < count; ++i) {
        entries.push_back(
            {0x80000000u + static_cast<std::uint32_t>(i), {static_cast<std::uint8_t>(i)}});
    }
    entries.push_back({2, fork});
    return entries;
}

// The fork with the 16 reserved bytes at the start of its map neither a copy of the header nor
// zeros, as some tools leave them.
inline Bytes WithReservedMapBytes(Bytes fork) {
    const std::size_t map = Get(fork, 4, 4);
    for (std::size_t i = 0; i < 16; ++i) Put(fork, map + i, 1, 0xA0 + i);
    return fork;
}

// The fork with its name list's offset changed (nothing reads it when no resource has a name).
inline Bytes WithNameListOffset(Bytes fork, std::uint16_t offset) {
    Put(fork, Get(fork, 4, 4) + 26, 2, offset);
    return fork;
}

// The fork with its map's name list moved before its type list, right after the map's header and
// gap bytes before the type list, as some tools lay a map out: the map's header says where each
// list is. For the forks of HandMadeFork, whose name list comes last.
inline Bytes WithNamesFirst(const Bytes& fork, std::size_t gap = 0) {
    const std::size_t map = Get(fork, 4, 4);
    const std::size_t typeList = map + Get(fork, map + 24, 2);
    const std::size_t nameList = map + Get(fork, map + 26, 2);
    const auto at = [&fork](std::size_t offset) {
        return fork.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    Bytes out(fork.begin(), at(typeList));
    out.insert(out.end(), at(nameList), fork.end());
    out.resize(out.size() + gap, 0);
    Put(out, map + 24, 2, out.size() - map);
    out.insert(out.end(), at(typeList), at(nameList));
    Put(out, map + 26, 2, typeList - map);
    Put(out, 12, 4, out.size() - map);  // the map's length
    return out;
}

// The fork with bytes 16 to 255, which are reserved for the system and the application, holding
// what another program left there: neither zeros nor a copy of the header.
inline Bytes WithBytesAfterTheHeader(Bytes fork) {
    for (std::size_t i = 16; i < 256; ++i) Put(fork, i, 1, (i * 37 + 11) & 0xFF);
    return fork;
}

// The fork with its data, and the map after it, at offset rather than at 256: the bytes before
// offset are the fork's own up to 256, then filler.
inline Bytes WithDataAt(const Bytes& fork, std::size_t offset, std::uint8_t filler = 0xEE) {
    Bytes out(fork.begin(),
              fork.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(offset, 256)));
    out.resize(offset, filler);
    out.insert(out.end(), fork.begin() + 256, fork.end());
    Put(out, 0, 4, offset);
    Put(out, 4, 4, Get(fork, 4, 4) - 256 + offset);
    return out;
}

// Fixed resources without names.
inline std::vector<FixtureResource> UnnamedResources() {
    return {
        {"snd ", 3000, std::nullopt, 0, Text("first sound")},
        {"STR ", -16396, std::nullopt, 0x20,
         Text("\x0E"
              "fixture string")},
    };
}

// CRC-16/XMODEM as MacBinary II and III use it.
inline std::uint16_t MacBinaryCrc(const Bytes& bytes, std::size_t count) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= static_cast<std::uint32_t>(bytes[i]) << 8;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    }
    return static_cast<std::uint16_t>(crc);
}

inline void PadTo128(Bytes& bytes) {
    bytes.resize((bytes.size() + 127) / 128 * 128, 0);
}

// MacBinary version 1, 2 or 3 (2 and 3 with a CRC, 3 with the 'mBIN' signature), with a Get Info
// comment after the forks for versions 2 and 3.
inline Bytes MacBinaryFile(int version, const Bytes& dataFork, const Bytes& resourceFork,
                           const std::string& comment = {}) {
    const std::string name = "CC Sounds";
    Bytes out(128, 0);
    Put(out, 1, 1, name.size());
    std::copy(name.begin(), name.end(), out.begin() + 2);
    std::copy_n("SOUNZerl", 8, out.begin() + 65);
    Put(out, 83, 4, dataFork.size());
    Put(out, 87, 4, resourceFork.size());
    Put(out, 91, 4, 0xB5E3C200);  // creation date
    Put(out, 95, 4, 0xB5E3C2FF);  // modification date
    if (version >= 2) {
        Put(out, 99, 2, comment.size());
        Put(out, 122, 1, version == 3 ? 130 : 129);
        Put(out, 123, 1, 129);
        if (version == 3) std::copy_n("mBIN", 4, out.begin() + 102);
        Put(out, 124, 2, MacBinaryCrc(out, 124));
    }
    out.insert(out.end(), dataFork.begin(), dataFork.end());
    PadTo128(out);
    out.insert(out.end(), resourceFork.begin(), resourceFork.end());
    if (!comment.empty()) {
        PadTo128(out);
        AppendText(out, comment);
    }
    return out;
}

// The first bytes of a small PCM WAVE file, then its samples.
inline Bytes SmallWave() {
    Bytes out;
    const auto le = [&out](std::size_t width, std::uint32_t value) {
        for (std::size_t i = 0; i < width; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    AppendText(out, "RIFF");
    le(4, 36 + 64);
    AppendText(out, "WAVEfmt ");
    le(4, 16);
    le(2, 1);
    le(2, 1);
    le(4, 22050);
    le(4, 22050);
    le(2, 1);
    le(2, 8);
    AppendText(out, "data");
    le(4, 64);
    for (int i = 0; i < 64; ++i) out.push_back(static_cast<std::uint8_t>(128 + (i % 16) * 4));
    return out;
}

// Like a Mac sound file ('CC Sounds'): a big-endian count, a table of offsets and sizes, then the
// images back to back.
inline Bytes SoundTableFile(std::uint32_t count) {
    Bytes out;
    Append(out, 4, count);
    std::size_t offset = 4 + 8 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
        Append(out, 4, offset);
        Append(out, 4, 100 + i);
        offset += 100 + i;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        out.resize(out.size() + 100 + i, static_cast<std::uint8_t>(i));
    return out;
}

inline Bytes RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace rt::fixtures
