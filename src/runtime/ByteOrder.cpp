/*
 * Writes numbers most significant byte first, either into bytes already there or after growing the
 * vector by width.
 */
#include "runtime/ByteOrder.h"

namespace rt {

void PutBigEndian(Bytes& bytes, std::size_t offset, std::size_t width, std::uint32_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        // Byte i takes bits 8*(width-1-i) and up; width 2 with value 0x1234 writes 0x12 then 0x34.
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
}

void AppendBigEndian(Bytes& bytes, std::size_t width, std::uint32_t value) {
    bytes.resize(bytes.size() + width);
    PutBigEndian(bytes, bytes.size() - width, width, value);
}

}  // namespace rt
