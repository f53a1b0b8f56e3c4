/*
 * Recognizes a MacBinary header in a file's first bytes and frames a new resource fork into such a
 * file. With no signature to go by, ReadMacBinary checks the fixed zero bytes, the name length and
 * either the CRC or MacBinary I's zero tail. It then places the fork after the padded secondary
 * header and data fork and checks that place against the file size. FrameInMacBinary rereads the
 * header, writes the new fork length and recomputes a CRC that matched.
 */
#include "runtime/MacBinaryFile.h"

#include <algorithm>

#include "runtime/ByteOrder.h"
#include "runtime/ByteReader.h"

namespace rt {
namespace {

// The header, big-endian.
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

}  // namespace

ReadResult<MacBinaryFile> ReadMacBinary(std::span<const std::uint8_t> head,
                                        std::uint64_t fileSize) {
    // MacBinary has no magic number: a header is known by its zero bytes, its name length and
    // its CRC (or, in MacBinary I, the zeros after the fields it has).
    ByteReader in(head);
    // Too short, or fixed fields out of place: an empty reason, meaning no MacBinary at all rather
    // than a damaged one.
    if (!in.Has(0, kMacBinaryHeaderSize)) return ReadFailure{};
    const std::uint32_t nameLength = in.U8At(MacBinaryLayout::kNameLength);
    if (in.U8At(MacBinaryLayout::kOldVersion) != 0 || in.U8At(MacBinaryLayout::kZeroFill1) != 0 ||
        in.U8At(MacBinaryLayout::kZeroFill2) != 0 || nameLength < 1 ||
        nameLength > kMacBinaryMaxNameLength) {
        return ReadFailure{};
    }
    MacBinaryFile file;
    file.hasCrc =
        in.U16BEAt(MacBinaryLayout::kCrc) == MacBinaryCrc(in.BytesAt(0, MacBinaryLayout::kCrc));
    std::uint64_t secondaryHeader = 0;
    if (file.hasCrc) {
        secondaryHeader = in.U16BEAt(MacBinaryLayout::kSecondaryHeader);
        file.commentLength = in.U16BEAt(MacBinaryLayout::kCommentLength);
    } else {
        const auto rest = in.BytesAt(MacBinaryLayout::kCommentLength,
                                     kMacBinaryHeaderSize - MacBinaryLayout::kCommentLength);
        if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b != 0; })) {
            return ReadFailure{};
        }
    }
    const std::uint64_t dataLength = in.U32BEAt(MacBinaryLayout::kDataLength);
    file.forkLength = in.U32BEAt(MacBinaryLayout::kForkLength);
    // A 300-byte data fork and no secondary header put the fork at 128 + 0 + 384 = 512; a
    // 1,000-byte fork then ends at 1,512 and longest is 1,536 plus the padded comment.
    file.forkOffset = kMacBinaryHeaderSize + PadTo128(secondaryHeader) + PadTo128(dataLength);
    const std::uint64_t forkEnd = file.forkOffset + file.forkLength;
    const std::uint64_t longest =
        PadTo128(forkEnd) + (file.commentLength > 0 ? PadTo128(file.commentLength) : 0);
    if (!in.Ok()) return ReadFailure{"its MacBinary header could not be read"};
    if (forkEnd > fileSize) {
        return ReadFailure{"its MacBinary header places the forks beyond the end of the file"};
    }
    // A file may end anywhere from the fork's end to longest; a byte beyond that rejects the
    // header.
    if (fileSize > longest) {
        return ReadFailure{"it is longer than its MacBinary header says"};
    }
    return file;
}

std::optional<ContainerFrame> FrameInMacBinary(std::span<const std::uint8_t> head,
                                               std::uint64_t fileSize, std::uint64_t forkSize) {
    const auto macBinary = ReadMacBinary(head, fileSize);
    if (!macBinary || forkSize > 0xFFFFFFFFu) return std::nullopt;
    ContainerFrame out = FrameUpTo(head, macBinary->forkOffset);
    // A 1,000-byte fork at 512 ends at 1,512 and gets 24 zero bytes to reach 1,536.
    out.padding.resize(
        PadTo128(macBinary->forkOffset + forkSize) - macBinary->forkOffset - forkSize, 0);
    // The comment follows the padded fork; keep what the old file had of it.
    const std::uint64_t oldComment = PadTo128(macBinary->forkOffset + macBinary->forkLength);
    // The comment is kept only as far as the old file holds it.
    if (macBinary->commentLength > 0 && oldComment < fileSize) {
        out.keptAfter = {oldComment,
                         std::min<std::uint64_t>(macBinary->commentLength, fileSize - oldComment)};
    }
    PutBigEndian(out.head, MacBinaryLayout::kForkLength, 4, static_cast<std::uint32_t>(forkSize));
    // The CRC covers bytes 0 to 123, so it is recomputed after the new length is in them; out.head
    // holds the whole header, as the fork offset is never below 128.
    if (macBinary->hasCrc) {
        PutBigEndian(out.head, kMacBinaryCrcOffset, 2,
                     MacBinaryCrc(std::span(out.head).first(kMacBinaryCrcOffset)));
    }
    out.fork = {ForkLayout::kMacBinary, macBinary->forkOffset, forkSize};
    return out;
}

std::uint16_t MacBinaryCrc(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0;
    for (const std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint32_t>(byte) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            // Bits above the low 16 never feed back into them, so the 32-bit register gives the
            // 16-bit CRC after the final cast.
            crc = (crc & 0x8000u) != 0 ? (crc << 1) ^ 0x1021u : crc << 1;
        }
    }
    return static_cast<std::uint16_t>(crc);
}

}  // namespace rt
