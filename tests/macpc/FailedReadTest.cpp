// The sound file readers when the system fails a read of the file (a bad sector: EIO): each
// gives the stream's read error, which names the file, instead of a value made of the bytes it
// did not get, and a copy of samples from that file fails its output with the same reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "InjectedFailure.h"
#include "TempFiles.h"
#include "macpc/DataPiece.h"
#include "macpc/MacSoundFile.h"
#include "macpc/PcSoundFile.h"

namespace zerl {
namespace {

// Three entries of 40000 bytes each: more than the stream's buffer, so that reading the last
// ones takes reads of their own.
constexpr std::int32_t kEntryBytes = 40000;

// What a reader gave: its reason, or that it gave a value.
template <typename T>
std::string Outcome(const rt::ReadResult<T>& read) {
    return read ? "a value" : read.Reason();
}

struct ReaderCase {
    std::string name;
    bool mac = false;  // which of the two files it reads
    int nth = 1;       // the read that fails
    std::function<std::string(rt::BinaryStream& in)> read;
};

std::vector<ReaderCase> ReaderCases() {
    return {
        {"PC header", false, 1,
         [](rt::BinaryStream& in) { return Outcome(ReadPcSoundFileHeader(in)); }},
        {"PC record", false, 1,
         [](rt::BinaryStream& in) {
             in.SetPosition(kPcHeaderSize);
             return Outcome(ReadPcSoundEntry(in));
         }},
        {"PC sound set", false, 1,
         [](rt::BinaryStream& in) { return Outcome(ReadPcSoundSet(in)); }},
        {"Mac table", true, 1, [](rt::BinaryStream& in) { return Outcome(ReadMacSoundTable(in)); }},
        {"Mac image header words", true, 1,
         [](rt::BinaryStream& in) { return Outcome(ReadSndImageFields(in, 28, 2 * kEntryBytes)); }},
        // The table and the first images come in the first read; the last image's header words
        // take the second.
        {"Mac sound set, an image's header words", true, 2,
         [](rt::BinaryStream& in) { return Outcome(ReadMacSoundSet(in)); }},
        // The second image ends beyond the first read: it is no image cut short, and after it
        // no image is read, nor taken for the end of the file.
        {"Mac images in table order", true, 2,
         [](rt::BinaryStream& in) -> std::string {
             const auto table = ReadMacSoundTable(in);
             if (!table || !SeekFirstMacImage(in, *table)) return "no images";
             std::vector<NextImage> kinds;
             std::string reason;
             for (const SoundTableEntry& record : table->records) {
                 const NextMacImage image =
                     ReadNextMacImage(in, record.imageSize, [](std::int32_t) { return true; });
                 kinds.push_back(image.kind);
                 if (reason.empty()) reason = image.reason;
                 if (image.reason != reason) return "another reason: " + image.reason;
             }
             const std::vector<NextImage> expected = {NextImage::kImage, NextImage::kReadFailed,
                                                      NextImage::kReadFailed};
             return kinds == expected ? reason : "other images than the first";
         }},
    };
}

class FailedReadTest : public testing::TempFolder {
  protected:
    void SetUp() override {
        testing::TempFolder::SetUp();
        PcEntryTable table(3);
        for (std::int32_t i = 0; i < 3; ++i) table[i].dataLength = kEntryBytes;
        SetPcDataOffsets(table, 3);
        pc_ = Make("pc", [&](rt::BinaryStream& out) {
            WritePcSoundFile(out, 3, table,
                             [](std::int32_t i) -> std::optional<DataPiece> {
                                 return rt::Bytes(kEntryBytes, static_cast<std::uint8_t>(i));
                             },
                             {});
        });
        const std::vector<std::int32_t> sizes(3, kEntryBytes);
        mac_ = Make("mac", [&](rt::BinaryStream& out) {
            WriteMacSoundFile(
                out, 3, sizes,
                [](std::int32_t i) {
                    ImagePieces pieces;
                    pieces.push_back(rt::Bytes(kEntryBytes, static_cast<std::uint8_t>(i)));
                    return pieces;
                },
                false, {});
        });
    }

    static std::string ReadError(const std::filesystem::path& path) {
        return "Cannot read '" + path.string() + "': Input/output error.";
    }

    std::filesystem::path pc_;
    std::filesystem::path mac_;
};

TEST_F(FailedReadTest, EveryReaderGivesTheReadErrorNamingTheFile) {
    if (!kInjectionWorks) GTEST_SKIP() << "no injection on this machine";
    for (const ReaderCase& c : ReaderCases()) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path& file = c.mac ? mac_ : pc_;
        const InjectedRun run = RunWithInjectedFailure({file, FailedCall::kRead, EIO, c.nth}, [&] {
            auto in = rt::BinaryStream::OpenForReading(file);
            return in ? c.read(*in) : std::string("not opened");
        });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, ReadError(file));
    }
}

TEST_F(FailedReadTest, SamplesCopiedFromAFileWhoseReadFailsFailTheOutputWithItsReason) {
    if (!kInjectionWorks) GTEST_SKIP() << "no injection on this machine";
    const std::filesystem::path target = PathOf("copy");
    // The listing takes the first read, and each entry's samples a read of their own: a failed
    // copy of the first entry's or the second's fails the output.
    for (const int nth : {2, 3}) {
        SCOPED_TRACE(nth);
        const InjectedRun run = RunWithInjectedFailure({pc_, FailedCall::kRead, EIO, nth}, [&] {
            auto in = rt::BinaryStream::OpenForReading(pc_);
            auto out = rt::BinaryStream::CreateForWriting(target);
            if (!in || !out) return std::string("not opened");
            const auto set = ReadPcSoundSet(*in);
            if (!set) return "the set: " + set.Reason();
            for (std::int32_t i = 0; i < set->EntryCount(); ++i) {
                if (!WritePiece(*out, PcSamplesPiece(*in, *set, i))) break;
            }
            // Closed as an operation closes its output: only then could it take its name.
            const bool closed = out->Close();
            return out->Error() + (out->SourceFailed() ? "" : " (not the source's)") +
                   (closed ? " (put in place)" : "");
        });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, ReadError(pc_));
        EXPECT_EQ(run.calls, nth);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

}  // namespace
}  // namespace zerl
