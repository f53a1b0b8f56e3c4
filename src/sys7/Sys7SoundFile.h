#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "runtime/Bytes.h"
#include "runtime/FolderItem.h"

namespace zerl {

// A System 7 sound file: one sound of a PC sound file as an 'snd ' resource. Its data fork is
// empty; its Mac type 'sfil' and creator 'movr' come from the file type it is created with; its
// resource fork holds exactly three resources, in this order:
//   'WNDW' 1000, no name: the 8 bytes of kSys7WindowData
//   'STR ' -16396, no name: the program's signature as a Pascal string
//   'snd ' 3000 + entry, named "CC2sound" + entry in decimal: the entry's image
// Files are named this followed by the entry's number text (at least three digits), the 'snd '
// resource this followed by the entry number unpadded: CC2sound007 holds CC2sound7.
inline constexpr const char* kSys7NamePrefix = "CC2sound";

// The name of entry's file: this prefix and the entry's number as the list's first column
// shows it (MakeEntryNumber).
std::string Sys7FileName(std::int32_t entryNumber);

inline constexpr const char* kSys7WindowResType = "WNDW";
inline constexpr std::int32_t kSys7WindowResId = 1000;
inline constexpr std::uint8_t kSys7WindowData[] = {0x00, 0x8B, 0x00, 0x2A, 0x02, 0x04, 0x03, 0x98};

inline constexpr const char* kSys7SignatureResType = "STR ";
inline constexpr std::int32_t kSys7SignatureResId = -16396;
inline constexpr const char* kSys7Signature = "myZerl by Jorv";

// The 'STR ' resource: the signature's length in one byte, then its characters.
rt::Bytes Sys7SignatureData();

// How writing one file went.
struct Sys7WriteResult {
    enum class Outcome {
        kWritten,
        kNotCreated,  // the file or its resource fork could not be created
        kNotWritten,  // the fork could not be written completely
        kNotRead,     // the resource's bytes could not be read: the reader knows why
    };
    Outcome outcome = Outcome::kWritten;
    // Why it failed, in words a user can act on; may be empty when nothing says.
    std::string reason;

    explicit operator bool() const { return outcome == Outcome::kWritten; }
};

// Writes the System 7 sound file of entry entryIndex at targetFile (which need not exist);
// sndData is the whole 'snd ' resource, image header and samples, taken over by the fork. Nothing
// reaches the disk until the fork is complete: after a failure nothing new is left under the
// target's name and an earlier file of that name is as it was. An earlier file is replaced by a
// fresh one holding exactly the three resources.
Sys7WriteResult WriteSys7SoundFile(const rt::FolderItem& targetFile, std::int32_t entryIndex,
                                   rt::Bytes sndData);

// The same with the 'snd ' resource of sndSize bytes that read gives. read is called only when
// the fork takes a resource of that size: one beyond what a fork holds is refused, as above,
// before it is read. When read gives nothing, nothing is written and the outcome is kNotRead.
Sys7WriteResult WriteSys7SoundFile(const rt::FolderItem& targetFile, std::int32_t entryIndex,
                                   std::int64_t sndSize,
                                   const std::function<std::optional<rt::Bytes>()>& read);

}  // namespace zerl
