#pragma once

#include <cstdint>

namespace zerl {

// Taking 32-bit values apart into bytes and 16-bit words, on their two's-complement bits.

// Bits 8 to 15: 0 to 255.
constexpr std::int32_t HiByte(std::int32_t x) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(x) >> 8) & 0xFFu);
}

// The high word with the sign kept: -32768 to 32767.
constexpr std::int32_t HiWord(std::int32_t x) {
    return x >> 16;
}

// Bits 0 to 7: 0 to 255.
constexpr std::int32_t LoByte(std::int32_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) & 0xFFu);
}

// Bits 0 to 15: 0 to 65535.
constexpr std::int32_t LoWord(std::int32_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) & 0xFFFFu);
}

}  // namespace zerl
