/*
 * Checks a sound table against its data, or against the 32-bit limits of the file it will be
 * written to, and gives the first entry that fails with a sentence naming it. Each check walks the
 * entries in order and stops at the first problem; none of them reads the file or changes the
 * table.
 */
#include "macpc/ConversionChecks.h"

#include "macpc/SndResourceImage.h"
#include "macpc/WrappedInt32.h"
#include "runtime/Text.h"

namespace zerl {
namespace {

// "1 byte", "2 bytes".
std::string ByteCount(std::int64_t count) {
    return rt::Str(count) + (count == 1 ? " byte" : " bytes");
}

EntryProblem Problem(std::int32_t entry, const std::string& what) {
    // The text starts with "entry #N: " so each caller's phrase follows it; entry 7 gives "entry
    // #7: its length -3 is negative."
    return {entry, "entry #" + rt::Str(entry) + ": " + what};
}

}  // namespace

std::optional<EntryProblem> FindMacImageProblem(std::span<const SoundTableEntry> table,
                                                std::span<const std::int32_t> headerSizes,
                                                std::int64_t dataStart, std::int64_t fileLength) {
    // Only as many entries as both spans hold are checked.
    for (std::size_t i = 0; i < table.size() && i < headerSizes.size(); ++i) {
        const auto entry = static_cast<std::int32_t>(i);
        const SoundTableEntry& record = table[i];
        const std::int32_t headerSize = headerSizes[i];
        // Checked first: an image shorter than its header has no samples to supply.
        if (record.imageSize < headerSize) {
            return Problem(entry, "its image has " + ByteCount(record.imageSize) +
                                      ", fewer than its sound header of " + ByteCount(headerSize) +
                                      ".");
        }
        // With 0 the position is the image's first byte, which must lie inside the file.
        const std::int64_t start = MacImagePosition(dataStart, record.imageOffset, 0);
        if (start < 0 || start >= fileLength) {
            return Problem(entry, "its image would begin at byte " + rt::Str(start) +
                                      ", outside the file of " + ByteCount(fileLength) + ".");
        }
        // In 64 bits, so the sum cannot wrap; start 100, size 50 and length 140 give "the file
        // ends 10 bytes before its image ends."
        const std::int64_t end = start + record.imageSize;
        if (end > fileLength) {
            return Problem(
                entry, "the file ends " + ByteCount(end - fileLength) + " before its image ends.");
        }
    }
    return std::nullopt;
}

std::optional<EntryProblem> FindPcSampleProblem(std::int32_t count, const PcEntryTable& table,
                                                std::int32_t recordsRead,
                                                std::int64_t sampleBytes) {
    // Samples lie end to end, so entry i needs the lengths of entries 0 to i together; summed in
    // 64 bits.
    std::int64_t needed = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        // A record not read, or past the table's slots, fails before its length is looked at.
        if (i >= recordsRead || i >= table.SlotCount()) {
            return Problem(i, "the file ends inside the table, before the record of this entry.");
        }
        const std::int32_t length = table[i].dataLength;
        if (length < 0) {
            return Problem(i, "its length " + rt::Str(length) + " is negative.");
        }
        needed += length;
        if (needed > sampleBytes) {
            return Problem(
                i, "the file ends " + ByteCount(needed - sampleBytes) + " before its samples end.");
        }
    }
    return std::nullopt;
}

std::optional<EntryProblem> FindPcOffsetOverflow(std::int32_t count, const PcEntryTable& table) {
    // Samples follow the header and all count records; each entry's offset adds the lengths before
    // it, and only where it starts must fit.
    std::int64_t offset = kPcHeaderSize + std::int64_t{kPcRecordSize} * count;
    for (std::int32_t i = 0; i < count && i < table.SlotCount(); ++i) {
        if (!FitsInt32(offset)) {
            return Problem(i,
                           "its offset in the PC sound file would be beyond the 2 GB that "
                           "the file's 32-bit offsets reach.");
        }
        offset += table[i].dataLength;
    }
    return std::nullopt;
}

std::optional<EntryProblem> FindMacOffsetOverflow(std::int32_t count, const PcEntryTable& table) {
    std::int64_t offset = 0;
    for (std::int32_t i = 0; i < count && i < table.SlotCount(); ++i) {
        // Image size is samples plus the header that MacImagePosition's data start skips; both
        // sums stay 64-bit so the checks cannot overflow.
        const std::int64_t size = std::int64_t{table[i].dataLength} + SndHeaderSize(table[i]);
        if (!FitsInt32(size)) {
            return Problem(i, "its image of " + ByteCount(size) +
                                  " would be larger than the Mac sound file's 32-bit "
                                  "sizes allow.");
        }
        if (!FitsInt32(offset)) {
            return Problem(i,
                           "its offset in the Mac sound file would be beyond the 2 GB that "
                           "the file's 32-bit offsets reach.");
        }
        offset += size;
    }
    return std::nullopt;
}

}  // namespace zerl
