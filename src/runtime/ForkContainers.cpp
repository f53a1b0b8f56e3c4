#include "runtime/ForkContainers.h"

#include <algorithm>
#include <string>

#include "runtime/MacRoman.h"
#include "runtime/ResourceForkFormat.h"

namespace rt {
namespace {

constexpr std::size_t kAppleHeaderSize = 26;
constexpr std::size_t kAppleDescriptorSize = 12;
constexpr std::uint32_t kAppleVersion1 = 0x00010000;
constexpr std::uint32_t kAppleVersion2 = 0x00020000;

constexpr std::size_t kMacBinaryHeaderSize = 128;
constexpr std::size_t kMacBinaryCrcOffset = 124;

std::uint64_t PadTo128(std::uint64_t size) {
    return (size + 127) / 128 * 128;
}

struct AppleEntry {
    std::uint32_t id;
    std::uint64_t offset;
    std::uint64_t length;
    std::size_t descriptor;  // offset of its descriptor in the file
};

struct AppleFile {
    ForkLayout layout;
    std::vector<AppleEntry> entries;
    std::uint64_t headerEnd;  // end of the descriptors
};

std::optional<AppleFile> ReadAppleFile(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    if (head.size() < kAppleHeaderSize) return std::nullopt;
    const std::uint32_t magic = BigEndianAt(head, 0, 4);
    const std::uint32_t version = BigEndianAt(head, 4, 4);
    if (magic != kAppleSingleMagic && magic != kAppleDoubleMagic) return std::nullopt;
    if (version != kAppleVersion1 && version != kAppleVersion2) return std::nullopt;
    AppleFile file;
    file.layout = magic == kAppleDoubleMagic ? ForkLayout::kAppleDouble : ForkLayout::kAppleSingle;
    const std::uint64_t count = BigEndianAt(head, 24, 2);
    file.headerEnd = kAppleHeaderSize + kAppleDescriptorSize * count;
    if (file.headerEnd > head.size() || file.headerEnd > fileSize) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = kAppleHeaderSize + kAppleDescriptorSize * i;
        AppleEntry entry{BigEndianAt(head, at, 4), BigEndianAt(head, at + 4, 4),
                         BigEndianAt(head, at + 8, 4), at};
        // An empty entry's offset means nothing, and a rewrite may leave it past the end.
        if (entry.id == 0) return std::nullopt;
        if (entry.length > 0 &&
            (entry.offset < file.headerEnd || entry.offset + entry.length > fileSize)) {
            return std::nullopt;
        }
        if (entry.id == kAppleResourceForkEntry &&
            std::any_of(file.entries.begin(), file.entries.end(),
                        [](const AppleEntry& e) { return e.id == kAppleResourceForkEntry; })) {
            return std::nullopt;
        }
        file.entries.push_back(entry);
    }
    return file;
}

const AppleEntry* ForkEntry(const AppleFile& file) {
    for (const auto& entry : file.entries) {
        if (entry.id == kAppleResourceForkEntry) return &entry;
    }
    return nullptr;
}

struct MacBinaryFile {
    bool hasCrc;  // II and III
    std::uint64_t forkOffset;
    std::uint64_t forkLength;
    std::uint64_t commentLength;
};

std::optional<MacBinaryFile> ReadMacBinary(std::span<const std::uint8_t> head,
                                           std::uint64_t fileSize) {
    if (head.size() < kMacBinaryHeaderSize) return std::nullopt;
    const std::uint32_t nameLength = head[1];
    if (head[0] != 0 || head[74] != 0 || head[82] != 0 || nameLength < 1 || nameLength > 63) {
        return std::nullopt;
    }
    MacBinaryFile file{};
    file.hasCrc =
        BigEndianAt(head, kMacBinaryCrcOffset, 2) == MacBinaryCrc(head.first(kMacBinaryCrcOffset));
    std::uint64_t secondaryHeader = 0;
    if (file.hasCrc) {
        secondaryHeader = BigEndianAt(head, 120, 2);
        file.commentLength = BigEndianAt(head, 99, 2);
    } else if (std::any_of(head.begin() + 99, head.begin() + kMacBinaryHeaderSize,
                           [](std::uint8_t b) { return b != 0; })) {
        return std::nullopt;  // MacBinary I leaves the rest of its header zero
    }
    const std::uint64_t dataLength = BigEndianAt(head, 83, 4);
    file.forkLength = BigEndianAt(head, 87, 4);
    file.forkOffset = kMacBinaryHeaderSize + PadTo128(secondaryHeader) + PadTo128(dataLength);
    const std::uint64_t forkEnd = file.forkOffset + file.forkLength;
    const std::uint64_t longest =
        PadTo128(forkEnd) + (file.commentLength > 0 ? PadTo128(file.commentLength) : 0);
    if (forkEnd > fileSize || fileSize > longest) return std::nullopt;
    return file;
}

// A bare fork's header must describe the file's size exactly; the fork parser checks the rest.
bool LooksLikeBareFork(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    if (head.size() < 16) return false;
    const std::uint64_t dataOffset = BigEndianAt(head, 0, 4);
    const std::uint64_t mapOffset = BigEndianAt(head, 4, 4);
    const std::uint64_t dataEnd = dataOffset + BigEndianAt(head, 8, 4);
    const std::uint64_t mapEnd = mapOffset + BigEndianAt(head, 12, 4);
    return dataOffset >= 16 && mapOffset >= 16 && std::max(dataEnd, mapEnd) == fileSize;
}

std::optional<ForkFrame> FrameInAppleFile(std::span<const std::uint8_t> file,
                                          std::uint64_t forkSize) {
    const auto apple = ReadAppleFile(file, file.size());
    if (!apple) return std::nullopt;
    const AppleEntry* old = ForkEntry(*apple);
    if (old == nullptr) return std::nullopt;
    // Other entries stay where they are: some (macOS's extended attributes in the Finder info
    // entry) hold offsets from the start of the file. A fork amid them moves to the end and leaves
    // its old bytes behind unused.
    std::uint64_t othersEnd = apple->headerEnd;
    for (const auto& entry : apple->entries) {
        if (&entry != old && entry.length > 0) {
            othersEnd = std::max(othersEnd, entry.offset + entry.length);
        }
    }
    std::uint64_t offset = old->offset;
    if (old->offset < othersEnd) offset = std::max(othersEnd, old->offset + old->length);
    // An empty fork's offset may point past the end.
    offset = std::min<std::uint64_t>(offset, file.size());
    if (offset + forkSize > 0xFFFFFFFFu) return std::nullopt;
    ForkFrame out;
    out.before = CopyBytes(file.first(offset));
    PutBigEndian(out.before, old->descriptor + 4, 4, static_cast<std::uint32_t>(offset));
    PutBigEndian(out.before, old->descriptor + 8, 4, static_cast<std::uint32_t>(forkSize));
    out.fork = {apple->layout, offset, forkSize};
    return out;
}

std::optional<ForkFrame> FrameInMacBinary(std::span<const std::uint8_t> file,
                                          std::uint64_t forkSize) {
    const auto macBinary = ReadMacBinary(file, file.size());
    if (!macBinary || forkSize > 0xFFFFFFFFu) return std::nullopt;
    ForkFrame out;
    out.before = CopyBytes(file.first(macBinary->forkOffset));
    out.after.resize(PadTo128(macBinary->forkOffset + forkSize) - macBinary->forkOffset - forkSize,
                     0);
    // The comment follows the padded fork; keep what the old file had of it.
    const std::uint64_t oldComment = PadTo128(macBinary->forkOffset + macBinary->forkLength);
    if (macBinary->commentLength > 0 && oldComment < file.size()) {
        AppendBytes(out.after,
                    file.subspan(oldComment, std::min<std::uint64_t>(macBinary->commentLength,
                                                                     file.size() - oldComment)));
    }
    PutBigEndian(out.before, 87, 4, static_cast<std::uint32_t>(forkSize));
    if (macBinary->hasCrc) {
        PutBigEndian(out.before, kMacBinaryCrcOffset, 2,
                     MacBinaryCrc(std::span(out.before).first(kMacBinaryCrcOffset)));
    }
    out.fork = {ForkLayout::kMacBinary, macBinary->forkOffset, forkSize};
    return out;
}

void PutCode(FinderInfo& info, std::size_t offset, std::string_view utf8) {
    if (utf8.empty()) return;
    std::string code = Utf8ToMacRoman(utf8);
    code.resize(4, ' ');
    std::copy(code.begin(), code.end(), info.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

std::vector<ForkLocation> LocateResourceForks(std::span<const std::uint8_t> head,
                                              std::uint64_t fileSize) {
    head = head.first(std::min<std::uint64_t>(head.size(), fileSize));
    std::vector<ForkLocation> found;
    if (const auto apple = ReadAppleFile(head, fileSize)) {
        const AppleEntry* fork = ForkEntry(*apple);
        if (fork != nullptr && fork->length > 0) {
            found.push_back({apple->layout, fork->offset, fork->length});
        }
    }
    if (const auto macBinary = ReadMacBinary(head, fileSize)) {
        if (macBinary->forkLength > 0) {
            found.push_back({ForkLayout::kMacBinary, macBinary->forkOffset, macBinary->forkLength});
        }
    }
    if (LooksLikeBareFork(head, fileSize)) found.push_back({ForkLayout::kBareFork, 0, fileSize});
    return found;
}

std::optional<ForkFrame> FrameResourceFork(std::span<const std::uint8_t> file,
                                           const ForkLocation& where, std::uint64_t forkSize) {
    switch (where.layout) {
        case ForkLayout::kAppleDouble:
        case ForkLayout::kAppleSingle:
            return FrameInAppleFile(file, forkSize);
        case ForkLayout::kMacBinary:
            return FrameInMacBinary(file, forkSize);
        case ForkLayout::kBareFork:
            break;
    }
    return ForkFrame{{}, {}, {ForkLayout::kBareFork, 0, forkSize}};
}

std::optional<ForkFile> ReplaceResourceFork(std::span<const std::uint8_t> file,
                                            const ForkLocation& where,
                                            std::span<const std::uint8_t> fork) {
    auto frame = FrameResourceFork(file, where, fork.size());
    if (!frame) return std::nullopt;
    ForkFile out{std::move(frame->before), frame->fork};
    AppendBytes(out.bytes, fork);
    AppendBytes(out.bytes, frame->after);
    return out;
}

std::optional<ForkFile> WithoutFork(std::span<const std::uint8_t> file, const ForkLocation& where) {
    // Whether a MacBinary header carries a CRC is seen only in the header as it is: with an
    // emptied fork's length its CRC field might match by chance. Such a file is kept whole.
    if (where.layout == ForkLayout::kMacBinary) {
        if (!ReadMacBinary(file, file.size())) return std::nullopt;
        return ForkFile{CopyBytes(file), where};
    }
    return ReplaceResourceFork(file, where, {});
}

FinderInfo MakeFinderInfo(std::string_view macTypeUtf8, std::string_view macCreatorUtf8) {
    FinderInfo info{};
    PutCode(info, 0, macTypeUtf8);
    PutCode(info, 4, macCreatorUtf8);
    return info;
}

ForkFile MakeAppleDouble(const FinderInfo& finderInfo, std::span<const std::uint8_t> fork) {
    constexpr std::uint32_t kEntries = 2;
    constexpr std::uint32_t kFinderInfoOffset = kAppleHeaderSize + kEntries * kAppleDescriptorSize;
    constexpr std::uint32_t kForkOffset = kFinderInfoOffset + kFinderInfoSize;
    ForkFile out;
    Bytes& b = out.bytes;
    AppendBigEndian(b, 4, kAppleDoubleMagic);
    AppendBigEndian(b, 4, kAppleVersion2);
    b.resize(b.size() + 16, 0);  // filler
    AppendBigEndian(b, 2, kEntries);
    AppendBigEndian(b, 4, kAppleFinderInfoEntry);
    AppendBigEndian(b, 4, kFinderInfoOffset);
    AppendBigEndian(b, 4, kFinderInfoSize);
    AppendBigEndian(b, 4, kAppleResourceForkEntry);
    AppendBigEndian(b, 4, kForkOffset);
    AppendBigEndian(b, 4, static_cast<std::uint32_t>(fork.size()));
    b.insert(b.end(), finderInfo.begin(), finderInfo.end());
    b.insert(b.end(), fork.begin(), fork.end());
    out.fork = {ForkLayout::kAppleDouble, kForkOffset, fork.size()};
    return out;
}

std::filesystem::path AppleDoublePath(const std::filesystem::path& file) {
    return file.parent_path() / ("._" + file.filename().string());
}

std::optional<FoundFork> ReadResourceForkFile(std::span<const std::uint8_t> file) {
    for (const ForkLocation& where : LocateResourceForks(file, file.size())) {
        const ForkExtent extent =
            where.layout == ForkLayout::kBareFork ? ForkExtent::kWhole : ForkExtent::kPart;
        if (auto content = ParseResourceFork(file.subspan(where.offset, where.length), extent)) {
            return FoundFork{where, std::move(*content)};
        }
    }
    return std::nullopt;
}

std::uint16_t MacBinaryCrc(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint32_t>(byte) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000u) != 0 ? (crc << 1) ^ 0x1021u : crc << 1;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

}  // namespace rt
