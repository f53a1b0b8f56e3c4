#pragma once

#include <array>
#include <string_view>

namespace zerl {

// The program's file types. Dialogs take a name as their filter, new files and resource forks
// get the Mac type and creator of the named type. "????" stands for any type or creator, so
// "special/any" lets the user choose any file.
struct FileTypeDefinition {
    std::string_view name;
    std::string_view extension;  // empty for none
    std::string_view macType;
    std::string_view macCreator;
};

inline constexpr std::string_view kFileTypeText = "text";
inline constexpr std::string_view kFileTypeSpecialAny = "special/any";
inline constexpr std::string_view kFileTypeWave = "soundedit/WAVE";
inline constexpr std::string_view kFileTypeMacSoundFile = "SOUN/Zerl";
inline constexpr std::string_view kFileTypeSystem7Sound = "system7SOUND";
inline constexpr std::string_view kFileTypePcSoundFile = "CC2 PC-sound file";
// A filter of two types: WAVE files first, then any file.
inline constexpr std::string_view kFilterWaveOrAny = "soundedit/WAVE;special/any";

// The six types in the order start-up registers them.
inline constexpr std::array<FileTypeDefinition, 6> kFileTypeTable = {{
    {kFileTypeText, "", "TEXT", "R*ch"},
    {kFileTypeSpecialAny, "", "????", "????"},
    {kFileTypeWave, ".wav", "WAVE", "Nqst"},
    {kFileTypeMacSoundFile, "", "SOUN", "Zerl"},
    {kFileTypeSystem7Sound, "", "sfil", "movr"},
    {kFileTypePcSoundFile, ".cc2", "????", "Zerl"},
}};

}  // namespace zerl
