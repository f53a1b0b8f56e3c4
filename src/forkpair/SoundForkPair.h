#pragma once

#include <cstdint>

#include "macpc/SoundSetConstants.h"

namespace zerl {

// The sound fork pair: entry n of a sound set is the 'snd ' resource with ID
// kSoundResIdBase + n, entries below kForkSplitEntry in file #1 and the rest in file #2.
inline constexpr std::int32_t kForkSplitEntry = 161;

// Close Combat 1's 'CC Sounds' holds this many sounds, and a rebuild of it this many entries.
inline constexpr std::int32_t kCC1EntryCount = 161;

}  // namespace zerl
