#pragma once

#include <array>
#include <string_view>

#include "macpc/SoundSetConstants.h"

namespace zerl {

// The names of the 323 sounds of the game's set, entry 0 first. They are the rows of the
// sound pop-up without the "NNN - " in front.
const std::array<std::string_view, kCC2EntryCount>& DefaultSoundNames();

}  // namespace zerl
