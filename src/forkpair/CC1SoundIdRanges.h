#pragma once

#include <array>
#include <cstdint>

#include "forkpair/SoundForkPair.h"

namespace zerl {

// The 'snd ' resource IDs of Close Combat 1's 'CC Sounds', as runs of consecutive IDs (first
// and last included). Walked in this order, each run upwards, they give entries 0 to 160 of the
// CC2-like file rebuilt from it.
struct SoundIdRange {
    std::int32_t first;
    std::int32_t last;
};

inline constexpr std::array<SoundIdRange, 19> kCC1SoundIdRanges = {{
    {128, 134},   {500, 527},   {600, 627},   {700, 708},     {800, 816},
    {1000, 1005}, {1010, 1010}, {1100, 1108}, {1200, 1205},   {2000, 2008},
    {2100, 2102}, {2200, 2202}, {3000, 3005}, {3050, 3053},   {3100, 3104},
    {3150, 3157}, {3200, 3202}, {3300, 3307}, {12733, 12733},
}};

// The IDs of entries 0 to kCC1EntryCount - 1, in entry order.
constexpr std::array<std::int32_t, kCC1EntryCount> CC1SoundIds() {
    std::array<std::int32_t, kCC1EntryCount> ids{};
    std::size_t entry = 0;
    for (const SoundIdRange& range : kCC1SoundIdRanges) {
        for (std::int32_t id = range.first; id <= range.last; ++id) ids.at(entry++) = id;
    }
    return ids;
}

static_assert(
    [] {
        std::int32_t count = 0;
        for (const SoundIdRange& range : kCC1SoundIdRanges) count += range.last - range.first + 1;
        return count;
    }() == kCC1EntryCount,
    "the ranges must name every entry once");

}  // namespace zerl
