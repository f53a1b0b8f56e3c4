#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/ForkContainers.h"
#include "runtime/ReadResult.h"

namespace rt {

// MacBinary I, II and III: a 128-byte big-endian header, then the data fork and the resource fork,
// each padded to a multiple of 128, then (II and III) a comment. II and III carry a CRC of the
// header, III the signature 'mBIN'; MacBinary I leaves the rest of its header zero.

struct MacBinaryFile {
    bool hasCrc = false;  // II and III
    std::uint64_t forkOffset = 0;
    std::uint64_t forkLength = 0;
    std::uint64_t commentLength = 0;
};

// The header of a file of fileSize bytes from its first bytes (at least the header); the reason
// when it does not fit the file (an empty one when the bytes are no MacBinary header).
ReadResult<MacBinaryFile> ReadMacBinary(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// The frame that writes a fork of forkSize bytes into such a file (see FrameContainer): the data
// fork and the comment stay, the header gets the new length and CRC.
std::optional<ContainerFrame> FrameInMacBinary(std::span<const std::uint8_t> head,
                                               std::uint64_t fileSize, std::uint64_t forkSize);

// CRC-16/XMODEM (polynomial 0x1021, start 0) of the bytes, as in MacBinary II and III headers.
std::uint16_t MacBinaryCrc(std::span<const std::uint8_t> bytes);

}  // namespace rt
