#pragma once

#include <cstdint>

namespace zerl {

// The size of the game's sound set; entry numbers run from 0 to 322.
inline constexpr std::int32_t kCC2EntryCount = 323;
// The most entries a Mac sound file or a folder of WAVE files may bring.
inline constexpr std::int32_t kMaxSoundEntries = 1400;
// Entries 0 to 400: what the operations reading a PC sound file hold.
inline constexpr std::int32_t kPcEntryCapacity = 401;
// The second word of every PC sound file header we write; nobody knows its meaning.
inline constexpr std::int32_t kPcHeaderConstant = 69;
// Zero bytes after the last image of a Mac sound file built from resource forks.
inline constexpr std::int32_t kSoundFileTrailerSize = 646;

// Entry n of a sound set kept as resources (the sound fork pair, a System 7 sound file) is the
// 'snd ' resource with ID kSoundResIdBase + n.
inline constexpr std::int32_t kSoundResIdBase = 3000;
inline constexpr const char* kSndResourceType = "snd ";

}  // namespace zerl
