#pragma once

#include <cstdint>

namespace zerl {

// The low 32 bits of a value as a signed number: the file formats do their offset sums in
// signed 32-bit arithmetic that wraps around. Computing in 64 bits and converting keeps
// that without signed overflow.
constexpr std::int32_t Wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

constexpr bool FitsInt32(std::int64_t value) {
    return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace zerl
