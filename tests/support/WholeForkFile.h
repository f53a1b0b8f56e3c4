#pragma once

// Whole files held in memory, for the tests' expectations: the program reads a fork from a file's
// first bytes and the fork's own (FindResourceFork) and writes one back from the frame of its
// container (FrameContainer, WriteResourceFork) without holding the file; these put the same
// calls together over bytes in memory, so that a test states a whole file's fork or rewrite in
// one line.

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/Bytes.h"
#include "runtime/ForkContainers.h"
#include "runtime/MacBinaryFile.h"
#include "runtime/ResourceForkFormat.h"

namespace rt::wholefile {

// The resource fork of a whole file in any of the layouts, or why there is none.
inline ReadResult<FoundFork> ReadResourceForkFile(std::span<const std::uint8_t> file) {
    return FindResourceFork(file, file.size(), [file](const ForkLocation& where) {
        return file.subspan(where.offset, where.length);
    });
}

// The fork in the layout WriteResourceFork writes, as one piece; nullopt when it breaks a limit
// of the format.
inline std::optional<Bytes> SerializeResourceFork(const ResourceForkContent& content) {
    Bytes out;
    out.reserve(SerializedResourceForkLength(MeasureResourceFork(content)));
    if (!WriteResourceFork(content,
                           [&](std::span<const std::uint8_t> piece) { AppendBytes(out, piece); })) {
        return std::nullopt;
    }
    return out;
}

// What a whole file holds around its fork, for a new fork of forkSize bytes: before + fork + after
// is the file a write back gives. nullopt as FrameContainer.
struct ForkFrame {
    Bytes before;
    Bytes after;
    ForkLocation fork;  // where the new fork lies
};
inline std::optional<ForkFrame> FrameResourceFork(std::span<const std::uint8_t> file,
                                                  const ForkLocation& where,
                                                  std::uint64_t forkSize) {
    auto frame = FrameContainer(file, file.size(), where, forkSize);
    if (!frame) return std::nullopt;
    ForkFrame out{std::move(frame->head), std::move(frame->padding), frame->fork};
    AppendBytes(out.before, file.subspan(frame->kept.offset, frame->kept.length));
    AppendBytes(out.after, file.subspan(frame->keptAfter.offset, frame->keptAfter.length));
    return out;
}

// The file with its fork replaced, in the same layout, keeping the container's other parts
// (entries of an AppleSingle/AppleDouble stay at their offsets; a MacBinary keeps its data fork,
// comment and header with the new length and CRC). nullopt as FrameContainer.
inline std::optional<ForkFile> ReplaceResourceFork(std::span<const std::uint8_t> file,
                                                   const ForkLocation& where,
                                                   std::span<const std::uint8_t> fork) {
    auto frame = FrameResourceFork(file, where, fork.size());
    if (!frame) return std::nullopt;
    ForkFile out{std::move(frame->before), frame->fork};
    AppendBytes(out.bytes, fork);
    AppendBytes(out.bytes, frame->after);
    return out;
}

// The file with an empty fork in place of its own (framing it gives the same as framing the
// file); a MacBinary file whole, since whether its header carries a CRC is seen only in the
// header as it is: with an emptied fork's length its CRC field might match by chance.
inline std::optional<ForkFile> WithoutFork(std::span<const std::uint8_t> file,
                                           const ForkLocation& where) {
    if (where.layout == ForkLayout::kMacBinary) {
        if (!ReadMacBinary(file, file.size())) return std::nullopt;
        return ForkFile{CopyBytes(file), where};
    }
    return ReplaceResourceFork(file, where, {});
}

}  // namespace rt::wholefile
