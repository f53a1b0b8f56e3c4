// Feeds arbitrary bytes to the WAVE folder scan as "Repack from WAVEs" uses it: the name test,
// the header reader, the slot check and the repack's checks. A file that reads without fault
// is never found unreadable, and the scan's own open of it finds what the reader found. Every
// accepted header written back by the export's header writer must read back as the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzFile.h"
#include "runtime/BinaryStream.h"
#include "wave/WaveFolderScan.h"
#include "wave/WaveSoundFile.h"

namespace {

const FuzzInputFile& Input() {
    static const FuzzInputFile input("zerl-wave-fuzz");
    return input;
}

zerl::WaveHeaderReading Read(const std::string& path) {
    auto in = rt::BinaryStream::OpenForReading(path);
    if (!in) return {};
    const zerl::WaveHeaderReading reading = zerl::ReadWaveHeader(*in);
    if (in->Position() > 44) std::abort();  // the scan reads no sample byte
    in->Close();
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Input().Hold(data, size)) return 0;
    const std::string& path = Input().Path();

    (void)zerl::HasWaveName(std::string_view(reinterpret_cast<const char*>(data), size));
    const zerl::WaveHeaderReading reading = Read(path);
    if (reading.verdict == zerl::WaveHeaderVerdict::Unreadable) std::abort();
    const zerl::WaveHeaderReading scanned = zerl::ReadWaveFileHeader(path);
    if (scanned.verdict != reading.verdict || !(scanned.entry == reading.entry) ||
        scanned.header != reading.header || scanned.identity != reading.identity) {
        std::abort();
    }
    if (reading.verdict == zerl::WaveHeaderVerdict::NotWave) return 0;

    zerl::ScannedWaveTable waves;
    waves.TakeSlot();
    waves.Current() = {path, reading.entry, reading.header, reading.identity};
    if (reading.verdict != zerl::WaveHeaderVerdict::Accepted) return 0;
    (void)zerl::FindRepackProblem(waves);
    (void)waves.Entries();

    const FuzzWrittenFile header("wave-fuzz-header");
    auto out = rt::BinaryStream::CreateForWriting(header.Path());
    if (!out) return 0;
    zerl::WriteWaveHeader(*out, reading.entry);
    if (!out->Close()) return 0;
    const zerl::WaveHeaderReading again = Read(header.Path());
    if (again.verdict != zerl::WaveHeaderVerdict::Accepted || !(again.entry == reading.entry)) {
        std::abort();
    }
    return 0;
}
