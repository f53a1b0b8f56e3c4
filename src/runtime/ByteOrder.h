#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/Bytes.h"

namespace rt {

// Big-endian numbers of 1 to 4 bytes, as the Mac side stores them, written into bytes (the
// caller keeps offset + width within them) or appended. ByteReader reads them.
void PutBigEndian(Bytes& bytes, std::size_t offset, std::size_t width, std::uint32_t value);
void AppendBigEndian(Bytes& bytes, std::size_t width, std::uint32_t value);

}  // namespace rt
