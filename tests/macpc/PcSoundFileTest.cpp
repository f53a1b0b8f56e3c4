/*
 * Checks the PC sound-set format through its writer, offset planner and readers. WritePcSoundFile
 * lays down a 16-byte header, then one 28-byte record per entry, then the sample bytes. Tests that
 * check offsets call SetPcDataOffsets before writing, so each record carries where its samples
 * begin. ReadPcSoundFileHeader, ReadPcSoundEntry and ReadPcSoundSet parse the result, including
 * cut-short and oversized files and the first entry a file cannot supply. The last tests cover the
 * entry number and the text cells a list row shows.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "TempFiles.h"
#include "macpc/PcSoundFile.h"
#include "macpc/SoundSetConstants.h"

namespace zerl {
namespace {

using testing::B;
using testing::Slice;

class PcSoundFileTest : public testing::TempFolder {
  protected:
    // Writes count entries of the table, each with its dataLength sample bytes of value i.
    std::filesystem::path WriteFile(const std::string& name, std::int32_t count,
                                    const PcEntryTable& table) {
        return Make(name, [&](rt::BinaryStream& out) {
            EXPECT_TRUE(WritePcSoundFile(out, count, table,
                                         [&](std::int32_t i) -> std::optional<rt::Bytes> {
                                             // Each entry's samples are dataLength bytes that all
                                             // equal its index cut to a byte, so a byte found at
                                             // an offset shows which entry wrote it.
                                             return rt::Bytes(
                                                 static_cast<std::size_t>(table[i].dataLength),
                                                 static_cast<std::uint8_t>(i));
                                         },
                                         {}));
        });
    }
};

TEST_F(PcSoundFileTest, EmptySetIsTheHeaderAlone) {
    // The table has kPcEntryCapacity zero slots, but a count of 0 writes none of them.
    const PcEntryTable table(kPcEntryCapacity);
    const auto path = WriteFile("empty.cc2", 0, table);
    // The header is the count word, the word the reader later returns as headerUnknown1, and eight
    // zero bytes.
    EXPECT_EQ(Contents(path), B({0, 0, 0, 0, 69, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(PcSoundFileTest, RecordBytesAreLittleEndianWithUnknown7WrittenAsZero) {
    PcEntryTable table(1);
    PcEntry& entry = table[0];
    entry.dataLength = 3;
    entry.formatLong = 0x20001;
    entry.sampleRateLow = 0x15622;  // only the low 16 bits reach the file
    entry.sampleRateHigh = -1;
    entry.byteRateLow = 0xAC44;
    entry.byteRateHigh = 0x0102;
    entry.blockAlign = 4;
    entry.bitsPerSample = 16;
    entry.unknown7 = 0x7777;
    SetPcDataOffsets(table, 1);
    const auto path = WriteFile("one.cc2", 1, table);
    // With one record the samples start at 16 + 28 = 44. Each record holds, little-endian, the
    // length, the offset and formatLong. Then come the low then high 16 bits of each rate,
    // blockAlign and bitsPerSample as 16-bit words, and four zero bytes in place of unknown7.
    EXPECT_EQ(Contents(path),
              B({1,    0,    0,    0,    69,   0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  // header
                 3,    0,    0,    0,    44,   0,    0,    0,     // length, offset
                 0x01, 0x00, 0x02, 0x00,                          // format, channels
                 0x22, 0x56, 0xFF, 0xFF, 0x44, 0xAC, 0x02, 0x01,  // rates
                 0x04, 0x00, 0x10, 0x00, 0,    0,    0,    0,     // align, bits, unknown7
                 0,    0,    0}));                                // samples
}

TEST_F(PcSoundFileTest, FullSetLaysOutRecordsThenSamplesAtTheirOffsets) {
    PcEntryTable table(kPcEntryCapacity);
    for (std::int32_t i = 0; i < kCC2EntryCount; ++i) {
        table[i].dataLength = 1 + i % 7;
        table[i].blockAlign = 1;
    }
    SetPcDataOffsets(table, kCC2EntryCount);
    // The count word below reads 0x143 = 323, and 16 + 28 × 323 = 9060 is the first byte after the
    // last record.
    EXPECT_EQ(table[0].dataOffset, 9060);
    for (std::int32_t i = 1; i < kCC2EntryCount; ++i) {
        ASSERT_EQ(table[i].dataOffset, table[i - 1].dataOffset + table[i - 1].dataLength);
    }
    EXPECT_EQ(table[kCC2EntryCount].dataOffset, 0);  // slots beyond the count stay untouched

    const rt::Bytes file = Contents(WriteFile("full.cc2", kCC2EntryCount, table));
    std::int64_t samples = 0;
    for (std::int32_t i = 0; i < kCC2EntryCount; ++i) samples += table[i].dataLength;
    ASSERT_EQ(static_cast<std::int64_t>(file.size()), 9060 + samples);
    EXPECT_EQ(Slice(file, 0, 4), B({0x43, 0x01, 0, 0}));
    // The last record ends at byte 9059; entry 0's data offset stands in the first record.
    EXPECT_EQ(Slice(file, 16 + 4, 4), B({0x64, 0x23, 0, 0}));
    // The last record (index 322) holds blockAlign 1 at byte 20 within it, after the length,
    // offset, format and both rates.
    EXPECT_EQ(Slice(file, 16 + 28 * 322 + 20, 2), B({1, 0}));
    // Every entry's index byte sits at its planned offset, so the samples went exactly where the
    // records point.
    for (std::int32_t i = 0; i < kCC2EntryCount; ++i) {
        ASSERT_EQ(file[static_cast<std::size_t>(table[i].dataOffset)],
                  static_cast<std::uint8_t>(i));
    }
}

TEST(SetPcDataOffsets, RunsInSignedThirtyTwoBitsWhateverTheLengths) {
    PcEntryTable table(4);
    table[0].dataLength = -100;  // a negative length lowers the next offsets
    table[1].dataLength = INT32_MAX;
    table[2].dataLength = 10;
    SetPcDataOffsets(table, 4);
    // Offsets begin at 16 + 28 × 4 = 128 and add each previous length in 32-bit wraparound. So 128
    // − 100 = 28, then 28 + INT32_MAX wraps to INT32_MIN + 27, and adding 10 gives INT32_MIN + 37.
    EXPECT_EQ(table[0].dataOffset, 16 + 28 * 4);
    EXPECT_EQ(table[1].dataOffset, 128 - 100);
    EXPECT_EQ(table[2].dataOffset, INT32_MIN + 27);  // wrapped around
    EXPECT_EQ(table[3].dataOffset, INT32_MIN + 37);
}

TEST_F(PcSoundFileTest, ReadsBackWhatItWrote) {
    PcEntryTable table(3);
    table[0] = {10, 0, 0x10001, 22050, 0, 22050, 0, 1, 8, 99};
    table[1] = {20, 0, 0x20001, -21436, 0, -32768, 0, 2, 16, 0};  // sign-extended low halves
    table[2] = {0, 0, 0x20001, 0xFFFF, -1, 65535, 0x7FFF, -1, -2, 0};
    SetPcDataOffsets(table, 3);
    const auto path = WriteFile("back.cc2", 3, table);

    auto in = Open(path);
    const PcSoundFileHeader header = *ReadPcSoundFileHeader(*in);
    EXPECT_EQ(header.entryCount, 3);
    EXPECT_EQ(header.headerUnknown1, kPcHeaderConstant);
    EXPECT_EQ(header.headerUnknown2, 0);
    EXPECT_EQ(header.headerUnknown3, 0);
    // The offsets read back as 100, 110 and 130, and unknown7 reads back as 0. Low rate halves
    // return as unsigned 16-bit values (−21436 as 44100, −32768 as 32768), while the high halves,
    // blockAlign and bitsPerSample keep their sign.
    const PcEntry expected[] = {
        {10, 100, 0x10001, 22050, 0, 22050, 0, 1, 8, 0},
        {20, 110, 0x20001, 44100, 0, 32768, 0, 2, 16, 0},
        {0, 130, 0x20001, 65535, -1, 65535, 32767, -1, -2, 0},
    };
    for (const PcEntry& want : expected) EXPECT_EQ(*ReadPcSoundEntry(*in), want);
    EXPECT_EQ(in->Position(), 100);  // the first sample byte
}

TEST_F(PcSoundFileTest, CutShortFileReadsZerosForMissingBytes) {
    // Header, one whole record, then 6 bytes of the next one.
    rt::Bytes file = B({2, 0, 0, 0, 69, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const rt::Bytes record = B({5, 0, 0,    0,    72, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56,
                                0, 0, 0x22, 0x56, 0,  0, 1, 0, 8, 0, 0, 0, 0,    0});
    file.insert(file.end(), record.begin(), record.end());
    // This partial record gives dataLength 0x107 = 263 and the low half of dataOffset, 0x1234; the
    // reader fills every missing byte with zero.
    const rt::Bytes partial = B({7, 1, 0, 0, 0x34, 0x12});
    file.insert(file.end(), partial.begin(), partial.end());
    auto in = Open(MakeRaw("short.cc2", file));

    EXPECT_EQ(ReadPcSoundFileHeader(*in)->entryCount, 2);
    EXPECT_EQ(*ReadPcSoundEntry(*in), (PcEntry{5, 72, 0x10001, 22050, 0, 22050, 0, 1, 8, 0}));
    // One whole record does not yet reach the end, so the partial record is still read.
    ASSERT_FALSE(in->Eof());
    EXPECT_EQ(*ReadPcSoundEntry(*in), (PcEntry{263, 0x1234, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(in->Eof());
    // Once the stream is past its end, a further read yields an all-zero entry.
    EXPECT_EQ(*ReadPcSoundEntry(*in), PcEntry{});

    auto empty = Open(MakeRaw("empty", {}));
    // A zero-byte file reads as a header with no entries.
    EXPECT_EQ(ReadPcSoundFileHeader(*empty)->entryCount, 0);
}

TEST_F(PcSoundFileTest, MissingSamplesAreLeftOutAndRecordsStayAsGiven) {
    PcEntryTable table(3);
    for (std::int32_t i = 0; i < 3; ++i) table[i].dataLength = 2;
    SetPcDataOffsets(table, 3);
    std::vector<std::string> calls;
    const auto path = Make("gap.cc2", [&](rt::BinaryStream& out) {
        WritePcSoundFile(
            out, 3, table,
            [&](std::int32_t i) -> std::optional<rt::Bytes> {
                calls.push_back("source " + std::to_string(i));
                // Returning nullopt leaves this entry's samples out of the file.
                if (i == 1) return std::nullopt;
                return B({0xA0 + i, 0xB0 + i});
            },
            [&](std::int32_t i) { calls.push_back("before " + std::to_string(i)); });
    });
    // The before callback runs just ahead of each source call, one entry at a time in order.
    EXPECT_EQ(calls, (std::vector<std::string>{"before 0", "source 0", "before 1", "source 1",
                                               "before 2", "source 2"}));
    const rt::Bytes file = Contents(path);
    // Entry 1's missing bytes close up the gap, so entry 2's bytes land at 102–103 and the file
    // ends at 104. The 10-byte slice therefore yields only the four bytes present.
    EXPECT_EQ(Slice(file, 100, 10), B({0xA0, 0xB0, 0xA2, 0xB2}));
    EXPECT_EQ(Slice(file, 16 + 28 * 2 + 4, 4), B({104, 0, 0, 0}));  // entry 2 still says 104
}

TEST_F(PcSoundFileTest, CountBeyondTheTableWritesZeroRecords) {
    const PcEntryTable table(1);
    const auto path = Make("beyond.cc2", [&](rt::BinaryStream& out) {
        WritePcSoundFile(out, 2, table, [](std::int32_t) { return std::nullopt; }, {});
    });
    const rt::Bytes file = Contents(path);
    // Two records are written though the table holds one slot: both come out as 28 zero bytes, and
    // no samples follow.
    ASSERT_EQ(file.size(), 16u + 56u);
    EXPECT_EQ(Slice(file, 16, 56), rt::Bytes(56, 0));
}

TEST_F(PcSoundFileTest, ReaderGivesTheRecordsAndWhereEachEntrysSamplesBegin) {
    PcEntryTable table(3);
    table[0] = {10, 0, 0x10001, 22050, 0, 22050, 0, 1, 8, 99};
    table[1] = {20, 0, 0x20001, 44100, 0, 32768, 0, 2, 16, 0};
    table[2] = {0, 0, 0x20001, 11025, 0, 11025, 0, 2, 8, 0};
    SetPcDataOffsets(table, 3);
    auto in = Open(WriteFile("whole.cc2", 3, table));

    // ReadPcSoundSet gathers the header and records with bookkeeping. recordsRead counts records
    // begun and wholeRecords those read in full. samplesStart is 16 + 28 × recordsRead, and
    // problem names the first entry the file cannot supply.
    const PcSoundSet set = *ReadPcSoundSet(*in);
    EXPECT_EQ(set.EntryCount(), 3);
    EXPECT_EQ(set.header.headerUnknown1, kPcHeaderConstant);
    EXPECT_EQ(set.recordsRead, 3);
    EXPECT_EQ(set.wholeRecords, 3);
    EXPECT_FALSE(set.tooManyEntries);
    EXPECT_EQ(set.problem, std::nullopt);
    EXPECT_EQ(set.samplesStart, 100);
    EXPECT_EQ(set.table[0], (PcEntry{10, 100, 0x10001, 22050, 0, 22050, 0, 1, 8, 0}));
    // Slots past the entry count stay zero.
    EXPECT_EQ(set.table[3], PcEntry{});
    // Each entry's samples follow the previous entry's, whatever the stream's position.
    in->SetPosition(0);
    for (std::int32_t i = 0; i < 3; ++i) {
        // Positions are samplesStart plus the earlier lengths: 100, 100 + 10 and 100 + 10 + 20,
        // with entry 2's count zero.
        const DataPiece piece = PcSamplesPiece(*in, set, i);
        EXPECT_EQ(piece.source, in.get());
        EXPECT_EQ(piece.position, std::int64_t{100} + (i > 0 ? 10 : 0) + (i > 1 ? 20 : 0));
        EXPECT_EQ(piece.count, table[i].dataLength);
        in->SetPosition(piece.position);
        EXPECT_EQ(in->Read(piece.count),
                  rt::Bytes(static_cast<std::size_t>(piece.count), static_cast<std::uint8_t>(i)));
    }
}

TEST_F(PcSoundFileTest, ReaderTellsTheFirstEntryAFileCutShortCannotSupply) {
    // Three records (bytes 16 to 99), then entry 2's 4 sample bytes (100 to 103).
    PcEntryTable table(3);
    table[2].dataLength = 4;
    SetPcDataOffsets(table, 3);
    const rt::Bytes whole = Contents(WriteFile("cut.cc2", 3, table));
    ASSERT_EQ(whole.size(), 104u);

    const std::string noRecord = "the file ends inside the table, before the record of this entry.";
    struct Case {
        std::size_t length;
        std::int32_t recordsRead, wholeRecords;
        std::int64_t samplesStart;
        std::optional<EntryProblem> problem;
    };
    // Entries 0 and 1 have no samples. At 103 or 100 bytes every record is whole but entry 2's
    // samples run short. At 90, record 2 (bytes 72–99) is begun but not finished; at 72 only two
    // records exist; at 16 there are none.
    const Case cases[] = {
        {104, 3, 3, 100, std::nullopt},
        {103, 3, 3, 100, EntryProblem{2, "entry #2: the file ends 1 byte before its samples end."}},
        {100, 3, 3, 100,
         EntryProblem{2, "entry #2: the file ends 4 bytes before its samples end."}},
        // A record cut short is listed, with zeros for its missing bytes, but not read whole.
        {90, 3, 2, 100, EntryProblem{2, "entry #2: " + noRecord}},
        {72, 2, 2, 72, EntryProblem{2, "entry #2: " + noRecord}},
        {16, 0, 0, 16, EntryProblem{0, "entry #0: " + noRecord}},
    };
    for (const Case& c : cases) {
        auto in = Open(MakeRaw("cut-" + std::to_string(c.length), Slice(whole, 0, c.length)));
        const PcSoundSet set = *ReadPcSoundSet(*in);
        // The entry count comes from the header, so it stays 3 however short the file.
        EXPECT_EQ(set.EntryCount(), 3) << c.length;
        EXPECT_EQ(set.recordsRead, c.recordsRead) << c.length;
        EXPECT_EQ(set.wholeRecords, c.wholeRecords) << c.length;
        EXPECT_EQ(set.samplesStart, c.samplesStart) << c.length;
        EXPECT_EQ(set.problem, c.problem) << c.length;
    }
    auto cutRecord = Open(MakeRaw("cut-record", Slice(whole, 0, 90)));
    EXPECT_EQ(ReadPcSoundSet(*cutRecord)->table[2].dataLength, 4);  // its first bytes are there
}

TEST_F(PcSoundFileTest, ReaderStopsAfterTheHeaderBeyondItsCapacityAndTellsNegativeLengths) {
    for (const std::int32_t count : {kPcEntryCapacity, kPcEntryCapacity + 1}) {
        PcEntryTable table(count);
        SetPcDataOffsets(table, count);
        auto in = Open(WriteFile("count-" + std::to_string(count), count, table));
        const PcSoundSet set = *ReadPcSoundSet(*in);
        const bool beyond = count > kPcEntryCapacity;
        EXPECT_EQ(set.tooManyEntries, beyond) << count;
        EXPECT_EQ(set.recordsRead, beyond ? 0 : count) << count;
        EXPECT_EQ(set.problem, std::nullopt) << count;
        // Beyond capacity the reader stops after the header, so no records are read and samples
        // are taken to start at byte 16.
        EXPECT_EQ(set.samplesStart, beyond ? 16 : 16 + 28 * count) << count;
    }

    PcEntryTable table(2);
    table[0].dataLength = 1;
    table[1].dataLength = -1;
    auto in = Open(Make("negative.cc2", [&](rt::BinaryStream& out) {
        // Each source call gives five bytes whatever the record says; only entry 1's negative
        // length is reported.
        WritePcSoundFile(out, 2, table, [](std::int32_t) { return rt::Bytes(5, 0); }, {});
    }));
    const PcSoundSet set = *ReadPcSoundSet(*in);
    EXPECT_EQ(set.recordsRead, 2);
    EXPECT_EQ(set.problem, (EntryProblem{1, "entry #1: its length -1 is negative."}));
}

TEST(MakeEntryNumber, PadsToThreeDigits) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "000"},  {7, "007"},   {9, "009"},   {10, "010"},    {42, "042"},
        {99, "099"}, {100, "100"}, {400, "400"}, {1234, "1234"},
    };
    // Numbers under 100 get leading zeros up to three digits; longer numbers are left as they are.
    for (const auto& [number, text] : cases) EXPECT_EQ(MakeEntryNumber(number), text);
}

TEST(PcSoundRowCells, ShowTheRecordAsTheListDoes) {
    struct Case {
        const char* what;
        std::int32_t entryNumber;
        PcEntry entry;
        std::array<std::string, 11> cells;
    };
    const Case cases[] = {
        {"8-bit mono as the reader holds it",
         5,
         {1042, 9060, 0x10001, 32768, 0, 22050, 0, 1, 8, 0},
         {"005", "Name", "2364h", "1042", "1h", "1h", "8000:0h", "5622:0h", "1", "8", "0h"}},
        {"two channels of format 1",
         42,
         {1000, 0x12AB, 0x20001, 0x2B11, 0, 0xAC44, 0, 2, 16, 0x1F},
         {"042", "Name", "12ABh", "1000", "2h", "1h", "2B11:0h", "AC44:0h", "2", "16", "1Fh"}},
        {"negative values as Convert MAC to PC passes them",
         400,
         {-5, -1, -65536, -21436, -1, -32768, 0, -1, -16, INT32_MIN},
         {"400", "Name", "FFFFFFFFh", "-5", "FFFFFFFFh", "0h", "FFFFAC44:FFFFFFFFh", "FFFF8000:0h",
          "-1", "-16", "80000000h"}},
        {"zero slot",
         0,
         {},
         {"000", "Name", "0h", "0", "0h", "0h", "0:0h", "0:0h", "0", "0", "0h"}},
    };
    // The cells run: entry number, name, dataOffset in hex, and dataLength in decimal. Next come
    // the high then low half of formatLong in hex, with the high half sign-extended, so −65536
    // shows FFFFFFFFh and 0h. Then each rate as low:high in 32-bit hex, blockAlign and
    // bitsPerSample in decimal, and unknown7 in hex.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PcSoundRowCells(c.entryNumber, c.entry, "Name"), c.cells);
    }
    // An empty name gives an empty second cell.
    EXPECT_EQ(PcSoundRowCells(323, PcEntry{}, "")[1], "");
}

}  // namespace
}  // namespace zerl
