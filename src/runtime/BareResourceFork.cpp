/*
 * Recognises a file that is nothing but a resource fork, by checking that its header's data and
 * map end exactly at the file's size. It also frames such a fork so that it is written as the
 * whole file.
 */
#include "runtime/BareResourceFork.h"

#include <algorithm>

#include "runtime/ByteReader.h"

namespace rt {

bool MayBeABareFork(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
    // The fork's header, as ResourceForkFormat lays it out.
    ByteReader in(head);
    const std::uint64_t dataOffset = in.U32BE();
    const std::uint64_t mapOffset = in.U32BE();
    // The sums are taken in 64 bits, so an offset plus a length near the 32-bit limit cannot wrap
    // around to match a small file.
    const std::uint64_t dataEnd = dataOffset + in.U32BE();
    const std::uint64_t mapEnd = mapOffset + in.U32BE();
    return in.Ok() && fileSize <= kResourceForkLengthLimit && dataOffset >= 16 && mapOffset >= 16 &&
           std::max(dataEnd, mapEnd) == fileSize;
}

ContainerFrame FrameBareFork(std::uint64_t forkSize) {
    ContainerFrame out;
    out.fork = {ForkLayout::kBareFork, 0, forkSize};
    return out;
}

}  // namespace rt
