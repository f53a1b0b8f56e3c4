// Feeds arbitrary bytes to the readers of the PC sound file and the Mac sound file, and what
// the operations make of what they read: the rows, the conversions' checks, records and images,
// and the images in table order.
#include <cstdint>
#include <string>
#include <utility>

#include "FuzzFile.h"
#include "macpc/ConversionChecks.h"
#include "macpc/MacSoundFile.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SndResourceImage.h"
#include "macpc/SoundSetConstants.h"
#include "runtime/BinaryStream.h"
#include "runtime/ResourceForkFormat.h"

namespace {

const FuzzInputFile& Input() {
    static const FuzzInputFile input("zerl-sound-file-fuzz");
    return input;
}

const std::string& InputPath() {
    return Input().Path();
}

// As "Convert PC to MAC" and the exports take it: the reader, the rows, and, for a whole set,
// the conversion's check and images.
void ReadAsPcFile() {
    auto in = rt::BinaryStream::OpenForReading(InputPath());
    if (!in || in->Eof()) return;
    const auto read = zerl::ReadPcSoundSet(*in);
    if (!read) return;
    const zerl::PcSoundSet& set = *read;
    for (std::int32_t i = 0; i < set.recordsRead; ++i) {
        (void)zerl::PcSoundRowCells(i, set.table[i], "name");
        (void)zerl::MakeSndHeader(set.table[i]);
    }
    if (set.tooManyEntries || set.problem) return;
    const std::int32_t count = set.EntryCount();
    (void)zerl::FindMacOffsetOverflow(count, set.table);
    (void)zerl::MacImageSizes(set.table, count);
    for (std::int32_t i = 0; i < count; ++i) (void)zerl::PcEntryImage(*in, set, i);
}

// As "Convert MAC to PC" takes it: the reader, the PC records, the check and the samples.
void ReadAsMacFile() {
    auto in = rt::BinaryStream::OpenForReading(InputPath());
    if (!in || in->Eof()) return;
    const auto read = zerl::ReadMacSoundSet(*in);
    if (!read) return;
    const zerl::MacSoundSet& set = *read;
    if (set.table.tooManyEntries) return;
    const zerl::PcEntryTable table = zerl::PcRecordsOf(set);
    (void)set.MonoCount();
    (void)zerl::FindPcOffsetOverflow(set.EntryCount(), table);
    if (set.problem) return;
    for (std::int32_t i = 0; i < set.EntryCount(); ++i) {
        (void)zerl::PcSoundRowCells(i, table[i], "name");
        (void)zerl::MacImageSamples(*in, set, i);
    }
}

// As "Translate" takes it: the table, then each image in table order, none larger than a
// resource fork holds.
void ReadAsMacFileInTableOrder() {
    auto in = rt::BinaryStream::OpenForReading(InputPath());
    if (!in || in->Eof()) return;
    const auto read = zerl::ReadMacSoundTable(*in);
    if (!read) return;
    const zerl::MacSoundTable& table = *read;
    if (table.tooManyEntries || !zerl::SeekFirstMacImage(*in, table)) return;
    for (const zerl::SoundTableEntry& record : table.records) {
        (void)zerl::ReadNextMacImage(*in, record.imageSize, [](std::int32_t size) {
            return std::cmp_less_equal(size, rt::kResourceDataAreaLimit);
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Input().Hold(data, size)) return 0;
    ReadAsPcFile();
    ReadAsMacFile();
    ReadAsMacFileInTableOrder();
    return 0;
}
