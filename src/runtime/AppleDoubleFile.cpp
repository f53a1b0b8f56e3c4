#include "runtime/AppleDoubleFile.h"

#include <algorithm>
#include <string>

#include "runtime/ByteOrder.h"
#include "runtime/ByteReader.h"

namespace rt {
namespace {

// The header, then the entry descriptors.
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

}  // namespace

const AppleEntry* AppleFile::ForkEntry() const {
    for (const auto& entry : entries) {
        if (entry.id == kAppleResourceForkEntry) return &entry;
    }
    return nullptr;
}

std::optional<std::uint64_t> AppleHeaderLength(std::span<const std::uint8_t> head) {
    ByteReader in(head);
    if (!in.Has(0, kAppleHeaderSize)) return std::nullopt;
    const std::uint32_t magic = in.U32BEAt(AppleHeaderLayout::kMagic);
    if (magic != kAppleSingleMagic && magic != kAppleDoubleMagic) return std::nullopt;
    const std::uint64_t count = in.U16BEAt(AppleHeaderLayout::kEntryCount);
    return kAppleHeaderSize + kAppleDescriptorSize * count;
}

ReadResult<AppleFile> ReadAppleFile(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    const auto headerEnd = AppleHeaderLength(head);
    if (!headerEnd) return ReadFailure{};
    ByteReader in(head);
    const std::uint32_t magic = in.U32BEAt(AppleHeaderLayout::kMagic);
    AppleFile file;
    file.layout = magic == kAppleDoubleMagic ? ForkLayout::kAppleDouble : ForkLayout::kAppleSingle;
    const std::string name = magic == kAppleDoubleMagic ? "AppleDouble" : "AppleSingle";
    const std::uint32_t version = in.U32BEAt(AppleHeaderLayout::kVersion);
    if (version != kAppleVersion1 && version != kAppleVersion2) {
        return ReadFailure{"its " + name + " header has a version other than 1 and 2"};
    }
    const std::uint64_t count = in.U16BEAt(AppleHeaderLayout::kEntryCount);
    file.headerEnd = *headerEnd;
    if (file.headerEnd > fileSize) {
        return ReadFailure{"its " + name + " header lists more entries than the file holds"};
    }
    // The caller reads as far as AppleHeaderLength says; fewer bytes are its fault, not the file's.
    if (!in.Has(0, file.headerEnd)) return ReadFailure{"its " + name + " header could not be read"};
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t at = kAppleHeaderSize + kAppleDescriptorSize * i;
        ByteReader descriptor = in.Sub(at, kAppleDescriptorSize);
        AppleEntry entry{descriptor.U32BEAt(AppleDescriptorLayout::kId),
                         descriptor.U32BEAt(AppleDescriptorLayout::kOffset),
                         descriptor.U32BEAt(AppleDescriptorLayout::kLength), at};
        const std::string what = name + " entry " + std::to_string(i + 1);
        if (entry.id == 0) return ReadFailure{"its " + what + " has the ID 0"};
        // An empty entry's offset means nothing, and a rewrite may leave it past the end. An
        // entry count too high makes the descriptors run on over the first entries.
        if (entry.length > 0 && entry.offset < file.headerEnd) {
            return ReadFailure{"its " + what + " lies over the header"};
        }
        if (entry.length > 0 && entry.offset + entry.length > fileSize) {
            return ReadFailure{"its " + what + " lies outside the file"};
        }
        if (entry.id == kAppleResourceForkEntry && file.ForkEntry() != nullptr) {
            return ReadFailure{"its " + name + " header lists two resource forks"};
        }
        file.entries.push_back(entry);
    }
    // Every read above lies within checked bounds; a failed one is a fault of this reader.
    if (!in.Ok()) return ReadFailure{"its " + name + " header could not be read"};
    return file;
}

std::optional<ContainerFrame> FrameInAppleFile(std::span<const std::uint8_t> head,
                                               std::uint64_t fileSize, std::uint64_t forkSize) {
    const auto apple = ReadAppleFile(head, fileSize);
    if (!apple) return std::nullopt;
    const AppleEntry* old = apple->ForkEntry();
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
    ContainerFrame out = FrameUpTo(head, offset);
    PutBigEndian(out.head, old->descriptor + AppleDescriptorLayout::kOffset, 4,
                 static_cast<std::uint32_t>(offset));
    PutBigEndian(out.head, old->descriptor + AppleDescriptorLayout::kLength, 4,
                 static_cast<std::uint32_t>(forkSize));
    out.fork = {apple->layout, offset, forkSize};
    return out;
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

}  // namespace rt
