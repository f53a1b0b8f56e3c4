// Feeds arbitrary bytes to the readers of the PC sound file and the Mac sound file, as the two
// conversions use them: header, records, table, image header words, the checks and the rows.
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "macpc/ConversionChecks.h"
#include "macpc/MacSoundFile.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/BinaryStream.h"

namespace {

const FuzzInputFile& Input() {
    static const FuzzInputFile input("zerl-sound-file-fuzz");
    return input;
}

const std::string& InputPath() {
    return Input().Path();
}

void ReadAsPcFile() {
    auto in = rt::BinaryStream::OpenForReading(InputPath());
    if (!in || in->Eof()) return;
    const zerl::PcSoundFileHeader header = zerl::ReadPcSoundFileHeader(*in);
    zerl::PcEntryTable table(zerl::kPcEntryCapacity);
    std::int32_t read = 0;
    for (std::int32_t i = 0; i < header.entryCount && i < zerl::kPcEntryCapacity; ++i) {
        if (in->Eof()) break;
        table[i] = zerl::ReadPcSoundEntry(*in);
        (void)zerl::PcSoundRowCells(i, table[i], "name");
        (void)zerl::MakeSndHeader(table[i]);
        read = i + 1;
    }
    const std::int32_t count = std::min(header.entryCount, zerl::kPcEntryCapacity);
    (void)zerl::FindPcSampleProblem(count, table, read, in->Length() - in->Position());
    (void)zerl::FindMacOffsetOverflow(count, table);
}

void ReadAsMacFile() {
    auto in = rt::BinaryStream::OpenForReading(InputPath());
    if (!in || in->Eof()) return;
    in->SetLittleEndian(false);
    const std::int32_t count = in->ReadLong();
    if (count > zerl::kMaxSoundEntries) return;
    const auto sound = zerl::ReadSoundTable(*in, count);
    const std::int64_t dataStart = in->Position();
    zerl::PcEntryTable table(zerl::kMaxSoundEntries + 1);
    std::vector<std::int32_t> headerSizes;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const auto fields = zerl::ReadSndImageFields(*in, dataStart, sound[i].imageOffset);
        const auto slot = zerl::SndImageToPcEntry(sound[i].imageSize, fields);
        table[static_cast<std::int32_t>(i)] = slot.entry;
        headerSizes.push_back(slot.headerSize);
    }
    zerl::SetPcDataOffsets(table, static_cast<std::int32_t>(sound.size()));
    const auto problem = zerl::FindMacImageProblem(sound, headerSizes, dataStart, in->Length());
    (void)zerl::FindPcOffsetOverflow(static_cast<std::int32_t>(sound.size()), table);
    if (problem) return;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        (void)zerl::ImageSamplesPiece(*in, dataStart, sound[i].imageOffset, headerSizes[i],
                                      table[static_cast<std::int32_t>(i)].dataLength);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Input().Hold(data, size)) return 0;
    ReadAsPcFile();
    ReadAsMacFile();
    return 0;
}
