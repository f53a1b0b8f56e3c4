/*
 * Finds a file's resource fork among the container layouts and frames the write back of a new one,
 * all on bytes. LocateResourceForks asks the Apple, MacBinary and bare-fork readers in that order
 * and lists every place they declare. FindResourceFork reads each place through the caller's
 * reader and keeps the first that parses, so that order is the order of preference. FrameContainer
 * hands a write back to its layout's framing, with FrameUpTo as their shared start.
 */
#include "runtime/ForkContainers.h"

#include <algorithm>
#include <string>

#include "runtime/AppleDoubleFile.h"
#include "runtime/BareResourceFork.h"
#include "runtime/MacBinaryFile.h"

namespace rt {
namespace {

// The layout's word in a reason ("its AppleDouble resource fork ...").
std::string LayoutWord(ForkLayout layout) {
    // A bare fork is the file itself, so its reasons read "the resource fork ..." and name no
    // container.
    if (layout == ForkLayout::kBareFork) return "the";
    if (layout == ForkLayout::kMacBinary) return "its MacBinary";
    return layout == ForkLayout::kAppleDouble ? "its AppleDouble" : "its AppleSingle";
}

}  // namespace

std::filesystem::path AppleDoublePath(const std::filesystem::path& file) {
    // For "/a/b.txt" this is "/a/._b.txt"; a bare name "b.txt" gives "._b.txt".
    return file.parent_path() / ("._" + file.filename().string());
}

std::uint64_t ForkHeadLength(std::span<const std::uint8_t> probe, std::uint64_t fileSize) {
    const std::uint64_t header = AppleHeaderLength(probe).value_or(0);
    // A 300-byte file gives 300; a 4096-byte probe opening an Apple header whose descriptors run
    // to 10,000 bytes gives 10,000 in a 50,000-byte file. A probe with no Apple header counts as
    // 0.
    return std::min<std::uint64_t>(fileSize, std::max<std::uint64_t>(kForkProbeSize, header));
}

ReadResult<std::vector<ForkLocation>> LocateResourceForks(std::span<const std::uint8_t> head,
                                                          std::uint64_t fileSize) {
    // Bytes given beyond fileSize are dropped so that no layout reads past the file's end.
    head = head.first(std::min<std::uint64_t>(head.size(), fileSize));
    std::vector<ForkLocation> found;
    std::string reason;  // the first, for when no layout gives a place
    const auto note = [&reason](const std::string& why) {
        if (reason.empty()) reason = why;
    };
    // A container read whole that has no fork is what the file is: the damage another layout's
    // guess finds in it (MacBinary has no magic number) is no reason.
    bool readWithoutFork = false;
    // A container without a fork, or with an empty one, has none; a declared length beyond what
    // a fork can be is none either, and nothing that long is read.
    const auto offer = [&](const ForkLocation& where) {
        if (where.length == 0) return;
        if (where.length > kResourceForkLengthLimit) {
            note(LayoutWord(where.layout) + " resource fork is declared " +
                 std::to_string(where.length) + " bytes long, more than a resource fork can be");
            return;
        }
        found.push_back(where);
    };
    if (const auto apple = ReadAppleFile(head, fileSize)) {
        const AppleEntry* fork = apple->ForkEntry();
        readWithoutFork = fork == nullptr || fork->length == 0;
        if (fork != nullptr) offer({apple->layout, fork->offset, fork->length});
    } else {
        note(apple.Reason());
    }
    if (const auto macBinary = ReadMacBinary(head, fileSize)) {
        // Once set, readWithoutFork stays set, so a MacBinary guess about the same bytes cannot
        // turn an Apple file read without a fork into a damaged one.
        readWithoutFork = readWithoutFork || macBinary->forkLength == 0;
        offer({ForkLayout::kMacBinary, macBinary->forkOffset, macBinary->forkLength});
    } else {
        note(macBinary.Reason());
    }
    if (MayBeABareFork(head, fileSize)) offer({ForkLayout::kBareFork, 0, fileSize});
    // Example: a sidecar holding only Finder info gives an empty reason, even when the MacBinary
    // guess noted one.
    if (found.empty()) return ReadFailure{readWithoutFork ? std::string() : reason};
    return found;
}

ReadResult<FoundFork> FindResourceFork(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                       const ForkBytesReader& forkBytes) {
    const auto located = LocateResourceForks(head, fileSize);
    if (!located) return ReadFailure{located.Reason()};
    std::string reason;
    for (const ForkLocation& where : *located) {
        const auto bytes = forkBytes(where);
        // A short read fails this place only; the loop tries the next, keeping the first reason.
        if (bytes.size() != where.length) {
            if (reason.empty()) reason = LayoutWord(where.layout) + " resource fork is cut short";
            continue;
        }
        const ForkExtent extent =
            where.layout == ForkLayout::kBareFork ? ForkExtent::kWhole : ForkExtent::kPart;
        auto content = ParseResourceFork(bytes, extent);
        if (content) return FoundFork{where, std::move(*content)};
        if (reason.empty()) {
            reason =
                LayoutWord(where.layout) + " resource fork is damaged (" + content.Reason() + ")";
        }
    }
    return ReadFailure{reason};
}

ContainerFrame FrameUpTo(std::span<const std::uint8_t> head, std::uint64_t offset) {
    // With a 128-byte head and offset 256, the 128 bytes are copied and {128, 128} is kept by
    // reference; an offset within the head keeps an empty range.
    const std::uint64_t inHead = std::min<std::uint64_t>(offset, head.size());
    ContainerFrame out;
    out.head = CopyBytes(head.first(inHead));
    out.kept = {inHead, offset - inHead};
    return out;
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
    return FrameBareFork(forkSize);
}

}  // namespace rt
