#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/Bytes.h"

namespace rt {

// Big-endian numbers of 1 to 4 bytes, as the Mac side stores them. The caller keeps
// offset + width within the bytes.
std::uint32_t BigEndianAt(std::span<const std::uint8_t> bytes, std::size_t offset,
                          std::size_t width);
void PutBigEndian(Bytes& bytes, std::size_t offset, std::size_t width, std::uint32_t value);
void AppendBigEndian(Bytes& bytes, std::size_t width, std::uint32_t value);

}  // namespace rt
