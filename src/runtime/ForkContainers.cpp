#include "runtime/ForkContainers.h"

#include <algorithm>
#include <string>

#include "runtime/ByteReader.h"
#include "runtime/MacRoman.h"
#include "runtime/ResourceForkFormat.h"

namespace rt {
namespace {

// AppleSingle/AppleDouble header, big-endian, then the entry descriptors.
struct AppleHeaderLayout {
    static constexpr std::uint64_t kMagic = 0;        // u32
    static constexpr std::uint64_t kVersion = 4;      // u32, then 16 bytes of filler
    static constexpr std::uint64_t kEntryCount = 24;  // u16
    static constexpr std::uint64_t kSize = 26;
};
struct AppleDescriptorLayout {
    static constexpr std::uint64_t kId = 0;      // u32
    static constexpr std::uint64_t kOffset = 4;  // u32, from the start of the file
    static constexpr std::uint64_t kLength = 8;  // u32
    static constexpr std::uint64_t kSize = 12;
};
constexpr std::size_t kAppleHeaderSize = AppleHeaderLayout::kSize;
constexpr std::size_t kAppleDescriptorSize = AppleDescriptorLayout::kSize;
constexpr std::uint32_t kAppleVersion1 = 0x00010000;
constexpr std::uint32_t kAppleVersion2 = 0x00020000;

// MacBinary header, big-endian.
struct MacBinaryLayout {
    static constexpr std::uint64_t kOldVersion = 0;         // u8, zero
    static constexpr std::uint64_t kNameLength = 1;         // u8, 1 to 63; the name follows
    static constexpr std::uint64_t kZeroFill1 = 74;         // u8, zero
    static constexpr std::uint64_t kZeroFill2 = 82;         // u8, zero
    static constexpr std::uint64_t kDataLength = 83;        // u32
    static constexpr std::uint64_t kForkLength = 87;        // u32
    static constexpr std::uint64_t kCommentLength = 99;     // u16 (II and III)
    static constexpr std::uint64_t kSecondaryHeader = 120;  // u16 (II and III)
    static constexpr std::uint64_t kCrc = 124;              // u16 of bytes 0 to 123 (II and III)
    static constexpr std::uint64_t kSize = 128;
};
constexpr std::size_t kMacBinaryHeaderSize = MacBinaryLayout::kSize;
constexpr std::size_t kMacBinaryCrcOffset = MacBinaryLayout::kCrc;
constexpr std::uint32_t kMacBinaryMaxNameLength = 63;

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
    ByteReader in(head);
    if (!in.Has(0, kAppleHeaderSize)) return std::nullopt;
    const std::uint32_t magic = in.U32BEAt(AppleHeaderLayout::kMagic);
    const std::uint32_t version = in.U32BEAt(AppleHeaderLayout::kVersion);
    if (magic != kAppleSingleMagic && magic != kAppleDoubleMagic) return std::nullopt;
    if (version != kAppleVersion1 && version != kAppleVersion2) return std::nullopt;
    AppleFile file;
    file.layout = magic == kAppleDoubleMagic ? ForkLayout::kAppleDouble : ForkLayout::kAppleSingle;
    const std::uint64_t count = in.U16BEAt(AppleHeaderLayout::kEntryCount);
    file.headerEnd = kAppleHeaderSize + kAppleDescriptorSize * count;
    if (!in.Has(0, file.headerEnd) || file.headerEnd > fileSize) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = kAppleHeaderSize + kAppleDescriptorSize * i;
        ByteReader descriptor = in.Sub(at, kAppleDescriptorSize);
        AppleEntry entry{descriptor.U32BEAt(AppleDescriptorLayout::kId),
                         descriptor.U32BEAt(AppleDescriptorLayout::kOffset),
                         descriptor.U32BEAt(AppleDescriptorLayout::kLength), at};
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
    if (!in.Ok()) return std::nullopt;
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
    ByteReader in(head);
    if (!in.Has(0, kMacBinaryHeaderSize)) return std::nullopt;
    const std::uint32_t nameLength = in.U8At(MacBinaryLayout::kNameLength);
    if (in.U8At(MacBinaryLayout::kOldVersion) != 0 || in.U8At(MacBinaryLayout::kZeroFill1) != 0 ||
        in.U8At(MacBinaryLayout::kZeroFill2) != 0 || nameLength < 1 ||
        nameLength > kMacBinaryMaxNameLength) {
        return std::nullopt;
    }
    MacBinaryFile file{};
    file.hasCrc =
        in.U16BEAt(MacBinaryLayout::kCrc) == MacBinaryCrc(in.BytesAt(0, MacBinaryLayout::kCrc));
    std::uint64_t secondaryHeader = 0;
    if (file.hasCrc) {
        secondaryHeader = in.U16BEAt(MacBinaryLayout::kSecondaryHeader);
        file.commentLength = in.U16BEAt(MacBinaryLayout::kCommentLength);
    } else {
        // MacBinary I leaves the rest of its header zero.
        const auto rest = in.BytesAt(MacBinaryLayout::kCommentLength,
                                     kMacBinaryHeaderSize - MacBinaryLayout::kCommentLength);
        if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b != 0; })) {
            return std::nullopt;
        }
    }
    const std::uint64_t dataLength = in.U32BEAt(MacBinaryLayout::kDataLength);
    file.forkLength = in.U32BEAt(MacBinaryLayout::kForkLength);
    file.forkOffset = kMacBinaryHeaderSize + PadTo128(secondaryHeader) + PadTo128(dataLength);
    const std::uint64_t forkEnd = file.forkOffset + file.forkLength;
    const std::uint64_t longest =
        PadTo128(forkEnd) + (file.commentLength > 0 ? PadTo128(file.commentLength) : 0);
    if (!in.Ok() || forkEnd > fileSize || fileSize > longest) return std::nullopt;
    return file;
}

// A bare fork's header must describe the file's size exactly; the fork parser checks the rest.
bool LooksLikeBareFork(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    ByteReader in(head);
    const std::uint64_t dataOffset = in.U32BE();
    const std::uint64_t mapOffset = in.U32BE();
    const std::uint64_t dataEnd = dataOffset + in.U32BE();
    const std::uint64_t mapEnd = mapOffset + in.U32BE();
    return in.Ok() && dataOffset >= 16 && mapOffset >= 16 && std::max(dataEnd, mapEnd) == fileSize;
}

// The old file's bytes before offset: those in head are copied into the new header, the rest
// is kept by reference.
ContainerFrame StartFrame(std::span<const std::uint8_t> head, std::uint64_t offset) {
    const std::uint64_t inHead = std::min<std::uint64_t>(offset, head.size());
    ContainerFrame out;
    out.head = CopyBytes(head.first(inHead));
    out.kept = {inHead, offset - inHead};
    return out;
}

std::optional<ContainerFrame> FrameInAppleFile(std::span<const std::uint8_t> head,
                                               std::uint64_t fileSize, std::uint64_t forkSize) {
    const auto apple = ReadAppleFile(head, fileSize);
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
    offset = std::min<std::uint64_t>(offset, fileSize);
    if (offset + forkSize > 0xFFFFFFFFu) return std::nullopt;
    // The header lies before the fork's offset, so in the new head.
    ContainerFrame out = StartFrame(head, offset);
    PutBigEndian(out.head, old->descriptor + AppleDescriptorLayout::kOffset, 4,
                 static_cast<std::uint32_t>(offset));
    PutBigEndian(out.head, old->descriptor + AppleDescriptorLayout::kLength, 4,
                 static_cast<std::uint32_t>(forkSize));
    out.fork = {apple->layout, offset, forkSize};
    return out;
}

std::optional<ContainerFrame> FrameInMacBinary(std::span<const std::uint8_t> head,
                                               std::uint64_t fileSize, std::uint64_t forkSize) {
    const auto macBinary = ReadMacBinary(head, fileSize);
    if (!macBinary || forkSize > 0xFFFFFFFFu) return std::nullopt;
    ContainerFrame out = StartFrame(head, macBinary->forkOffset);
    out.padding.resize(
        PadTo128(macBinary->forkOffset + forkSize) - macBinary->forkOffset - forkSize, 0);
    // The comment follows the padded fork; keep what the old file had of it.
    const std::uint64_t oldComment = PadTo128(macBinary->forkOffset + macBinary->forkLength);
    if (macBinary->commentLength > 0 && oldComment < fileSize) {
        out.keptAfter = {oldComment,
                         std::min<std::uint64_t>(macBinary->commentLength, fileSize - oldComment)};
    }
    PutBigEndian(out.head, MacBinaryLayout::kForkLength, 4, static_cast<std::uint32_t>(forkSize));
    if (macBinary->hasCrc) {
        PutBigEndian(out.head, kMacBinaryCrcOffset, 2,
                     MacBinaryCrc(std::span(out.head).first(kMacBinaryCrcOffset)));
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
    // A declared length beyond what a fork can be is no fork: nothing that long is read.
    const auto mayBeAFork = [](std::uint64_t length) {
        return length > 0 && length <= kResourceForkLengthLimit;
    };
    if (const auto apple = ReadAppleFile(head, fileSize)) {
        const AppleEntry* fork = ForkEntry(*apple);
        if (fork != nullptr && mayBeAFork(fork->length)) {
            found.push_back({apple->layout, fork->offset, fork->length});
        }
    }
    if (const auto macBinary = ReadMacBinary(head, fileSize)) {
        if (mayBeAFork(macBinary->forkLength)) {
            found.push_back({ForkLayout::kMacBinary, macBinary->forkOffset, macBinary->forkLength});
        }
    }
    if (mayBeAFork(fileSize) && LooksLikeBareFork(head, fileSize)) {
        found.push_back({ForkLayout::kBareFork, 0, fileSize});
    }
    return found;
}

std::optional<ContainerFrame> FrameContainer(std::span<const std::uint8_t> head,
                                             std::uint64_t fileSize, const ForkLocation& where,
                                             std::uint64_t forkSize) {
    head = head.first(std::min<std::uint64_t>(head.size(), fileSize));
    switch (where.layout) {
        case ForkLayout::kAppleDouble:
        case ForkLayout::kAppleSingle:
            return FrameInAppleFile(head, fileSize, forkSize);
        case ForkLayout::kMacBinary:
            return FrameInMacBinary(head, fileSize, forkSize);
        case ForkLayout::kBareFork:
            break;
    }
    ContainerFrame out;
    out.fork = {ForkLayout::kBareFork, 0, forkSize};
    return out;
}

std::optional<ForkFrame> FrameResourceFork(std::span<const std::uint8_t> file,
                                           const ForkLocation& where, std::uint64_t forkSize) {
    auto frame = FrameContainer(file, file.size(), where, forkSize);
    if (!frame) return std::nullopt;
    ForkFrame out{std::move(frame->head), std::move(frame->padding), frame->fork};
    AppendBytes(out.before, file.subspan(frame->kept.offset, frame->kept.length));
    AppendBytes(out.after, file.subspan(frame->keptAfter.offset, frame->keptAfter.length));
    return out;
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

std::optional<FoundFork> FindResourceFork(std::span<const std::uint8_t> head,
                                          std::uint64_t fileSize,
                                          const ForkBytesReader& forkBytes) {
    for (const ForkLocation& where : LocateResourceForks(head, fileSize)) {
        const auto bytes = forkBytes(where);
        if (bytes.size() != where.length) continue;
        const ForkExtent extent =
            where.layout == ForkLayout::kBareFork ? ForkExtent::kWhole : ForkExtent::kPart;
        if (auto content = ParseResourceFork(bytes, extent)) {
            return FoundFork{where, std::move(*content)};
        }
    }
    return std::nullopt;
}

std::optional<FoundFork> ReadResourceForkFile(std::span<const std::uint8_t> file) {
    return FindResourceFork(file, file.size(), [file](const ForkLocation& where) {
        return file.subspan(where.offset, where.length);
    });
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
