#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macpc/PcSoundFile.h"
#include "runtime/BinaryStream.h"
#include "runtime/PlainFile.h"

namespace zerl {

// What "Repack from WAVEs" takes from a folder: files named *.wav (any letter case, at least
// one character before the dot) whose first 44 bytes have the layout the export writes, read
// at fixed offsets without walking chunks.

// Whether a folder item's name asks to be looked at: at least 5 characters, the last four
// ".wav" in any letter case.
bool HasWaveName(std::string_view name);

enum class WaveHeaderVerdict {
    NotWave,        // empty, no "RIFF", no more than 16 bytes, or a 'fmt ' size other than 16
    RefusedAtData,  // no "data" at byte 36, or a data length of 0
    Accepted,
    Unreadable,  // the system failed the open or a read of the file: nothing is known of it
};

struct WaveHeaderReading {
    WaveHeaderVerdict verdict = WaveHeaderVerdict::NotWave;
    // From byte 20 on, once the 'fmt ' size was 16: format tag and channels as one value, the
    // rates' low halves (their high halves 0), block align and bits sign-extended, the data
    // length; dataOffset and unknown7 0. A field that starts at the end of the file stays 0;
    // one cut by it reads zeros for its missing bytes.
    PcEntry entry;
    // The bytes read: the first 44 of the file, fewer when it is shorter.
    rt::Bytes header;
    // The file they were read from, whatever becomes of its name.
    std::optional<rt::FileIdentity> identity;
    // Why the file is Unreadable, as a sentence naming it ("Cannot read '...': Input/output
    // error.").
    std::string problem;
};

// Reads the header from the start of the stream; sets the stream to little-endian. Reads at
// most the first 44 bytes.
WaveHeaderReading ReadWaveHeader(rt::BinaryStream& in);

// Opens the folder's *.wav file at path and reads its header. Something that is no file of
// ours to read is NotWave, passed over as any other file that is no WAVE of our layout: a
// folder, a pipe or a device named *.wav, or a file gone since the folder was listed. Every
// other failure to open or read it is Unreadable: the scan cannot tell what the file holds,
// and passing it over would give every later file the entry of the one before.
WaveHeaderReading ReadWaveFileHeader(const std::filesystem::path& path);

// One accepted file: where it is, and the record it becomes. The scan also keeps which file it
// read and the header bytes it read, so that the copy takes its samples from that very file.
struct ScannedWave {
    std::string wavePath;
    PcEntry entry;
    rt::Bytes header;  // empty for a slot the scan did not fill: then nothing is compared
    std::optional<rt::FileIdentity> identity;
};

// The accepted files, slot 1 first (slot 0 is never used), at most kMaxSoundEntries. Slot k
// becomes entry k - 1 of the new PC sound file.
class ScannedWaveTable {
  public:
    ScannedWaveTable();

    std::int32_t WaveCount() const { return waveCount_; }

    // Takes the next slot for a file that passed the 'fmt ' size test. False when every slot
    // is taken: the file then goes into the last slot in place of the one there.
    bool TakeSlot();
    // The file in the slot last taken was refused after all.
    void GiveBackSlot();
    // The slot last taken.
    ScannedWave& Current();
    // Slot k, 1 to WaveCount().
    const ScannedWave& Slot(std::int32_t k) const;

    // The records of slots 1 to WaveCount() as entries 0 on, each dataOffset where its samples
    // begin in the new file (wrapping around in signed 32 bits, as the file's field does).
    PcEntryTable Entries() const;

  private:
    std::vector<ScannedWave> slots_;
    std::int32_t waveCount_ = 0;
};

// A slot's WAVE file opened for the copy of its samples: the stream stands at byte 44 and the
// file holds all dataLength bytes from there. The file must still be the one the scan read,
// with the header it read: a file put in its place, or a header changed since, would give one
// file's record with another's samples. Otherwise no stream and why not, as the end of a
// sentence about the file ("the file no longer exists."), or as the system's reason in a
// sentence naming it ("Cannot open '...': Too many open files."). Only plain files are opened.
struct WaveSamples {
    std::unique_ptr<rt::BinaryStream> stream;
    std::string problem;
};
WaveSamples OpenWaveSamples(const ScannedWave& slot);

// The first slot that cannot be repacked: a negative data length, a file that cannot supply
// its samples (see OpenWaveSamples), or samples that would begin beyond what the file's
// signed 32-bit offsets reach.
struct SlotProblem {
    std::int32_t slot = 0;
    std::string text;
};
std::optional<SlotProblem> FindRepackProblem(const ScannedWaveTable& waves);

}  // namespace zerl
