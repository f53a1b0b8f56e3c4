#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "runtime/BinaryStream.h"
#include "runtime/FileTypes.h"
#include "runtime/FinderInfo.h"
#include "runtime/FolderItem.h"

namespace rt {
namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(BinaryStream, NumbersInBothByteOrders) {
    TempDir dir;
    const auto path = dir.Path() / "numbers";
    auto out = BinaryStream::CreateForWriting(path);
    ASSERT_TRUE(out);
    out->WriteLong(0x01020304);
    out->WriteShort(-2);
    out->SetLittleEndian(true);
    out->WriteLong(0x01020304);
    out->WriteShort(0x18000);  // only the low 16 bits
    out->WriteByte(0x1FF);
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(Slurp(path), std::string("\x01\x02\x03\x04\xFF\xFE\x04\x03\x02\x01\x00\x80\xFF", 13));

    auto in = BinaryStream::OpenForReading(path);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLong(), 0x01020304);
    EXPECT_EQ(in->ReadShort(), -2);  // sign-extended
    in->SetLittleEndian(true);
    EXPECT_EQ(in->ReadLong(), 0x01020304);
    EXPECT_EQ(in->ReadShort(), -32768);
    EXPECT_EQ(in->ReadByte(), 0xFF);
    EXPECT_TRUE(in->Eof());
}

TEST(BinaryStream, ReadingPastTheEndGivesWhatIsThereAndZeros) {
    TempDir dir;
    const auto path = dir.Path() / "short";
    Spit(path, std::string("\x12\x34\x56", 3));
    auto in = BinaryStream::OpenForReading(path);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadLong(), 0x12345600);
    EXPECT_TRUE(in->Eof());
    in->SetPosition(1);
    EXPECT_EQ(in->Read(10), (Bytes{0x34, 0x56}));
    in->SetPosition(-4);
    EXPECT_TRUE(in->Read(2).empty());
    EXPECT_EQ(in->ReadShort(), 0);
    in->SetPosition(100);
    EXPECT_TRUE(in->Eof());
    EXPECT_TRUE(in->Read(1).empty());
    EXPECT_TRUE(in->Read(-1).empty());
}

TEST(BinaryStream, LargeReadsAndSeeksAcrossTheBuffer) {
    TempDir dir;
    const auto path = dir.Path() / "large";
    std::string content(300000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    Spit(path, content);
    auto in = BinaryStream::OpenForReading(path);
    ASSERT_TRUE(in);
    in->SetPosition(70000);
    EXPECT_EQ(in->ReadByte(), static_cast<std::uint8_t>(70000 * 7));
    const Bytes chunk = in->Read(200000);
    ASSERT_EQ(chunk.size(), 200000u);
    for (std::size_t i = 0; i < chunk.size(); i += 997) {
        EXPECT_EQ(chunk[i], static_cast<std::uint8_t>((70001 + i) * 7));
    }
    EXPECT_EQ(in->Position(), 270001);
}

TEST(BinaryStream, NothingAppearsUnderTheTargetNameUntilClose) {
    TempDir dir;
    const auto path = dir.Path() / "new Sounds.cc2";
    Spit(path, "old");
    {
        auto out = BinaryStream::CreateForWriting(path);
        ASSERT_TRUE(out);
        out->Write(Bytes(100000, 7));
        EXPECT_EQ(Slurp(path), "old");
        // Dropped without Close: the earlier file stays, no temporary file is left.
    }
    EXPECT_EQ(Slurp(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    auto out = BinaryStream::CreateForWriting(path);
    out->Write(Bytes{1, 2, 3});
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(Slurp(path), std::string("\x01\x02\x03", 3));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(BinaryStream, AFailedWriteKeepsTheEarlierFileAndSaysWhy) {
    TempDir dir;
    const auto path = dir.Path() / "CC sounds";
    Spit(path, "earlier");
    // A file size limit makes the writes fail the way a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 200000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto out = BinaryStream::CreateForWriting(path);
    ASSERT_TRUE(out);
    out->Write(Bytes(150000, 1));
    out->Write(Bytes(150000, 2));
    const bool closed = out->Close();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(closed);
    EXPECT_NE(out->Error().find("CC sounds"), std::string::npos) << out->Error();
    EXPECT_EQ(Slurp(path), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Copies 5000 bytes from offset 1000 of a 7000-byte file made in `from` into a file in `to`,
// after a 3-byte prefix, and checks the result and both positions.
void CheckCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string content(7000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13);
    Spit(from / "source", content);
    auto in = BinaryStream::OpenForReading(from / "source");
    auto out = BinaryStream::CreateForWriting(to / "copy");
    ASSERT_TRUE(in && out);
    out->Write(Bytes{1, 2, 3});
    in->SetPosition(1000);
    EXPECT_EQ(out->CopyFrom(*in, 5000), 5000);
    EXPECT_EQ(in->Position(), 6000);
    EXPECT_EQ(out->Position(), 5003);
    // Past the end of the source: what is there.
    EXPECT_EQ(out->CopyFrom(*in, 5000), 1000);
    EXPECT_EQ(out->CopyFrom(*in, 10), 0);
    EXPECT_EQ(out->CopyFrom(*in, -1), 0);
    out->WriteByte(9);
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(Slurp(to / "copy"), std::string("\x01\x02\x03", 3) + content.substr(1000) + "\x09");
}

TEST(BinaryStream, CopyFromAnotherStream) {
    TempDir dir;
    CheckCopy(dir.Path(), dir.Path());
    // Between two file systems the system cannot copy by itself; we do it.
    if (std::filesystem::is_directory("/dev/shm")) {
        TempDir other;
        const auto shm = std::filesystem::path("/dev/shm") / other.Path().filename();
        std::filesystem::create_directory(shm);
        CheckCopy(shm, dir.Path());
        std::filesystem::remove_all(shm);
    }
}

// Headers and samples go to the file through one buffer: pieces larger than the buffer, small
// writes between them and a jump back all land where they belong.
TEST(BinaryStream, CopiesAndWritesAcrossTheWriteBufferKeepTheirPlaces) {
    TempDir dir;
    std::string content(3'000'000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    Spit(dir.Path() / "source", content);
    auto in = BinaryStream::OpenForReading(dir.Path() / "source");
    auto out = BinaryStream::CreateForWriting(dir.Path() / "copy");
    ASSERT_TRUE(in && out);
    out->Write(Bytes{1, 2, 3});
    in->SetPosition(10);
    EXPECT_EQ(out->CopyFrom(*in, 1'500'000), 1'500'000);
    out->Write(Bytes{4, 5});
    EXPECT_EQ(out->CopyFrom(*in, 2'000'000), 1'499'990);
    out->SetPosition(1);
    out->WriteByte(9);
    EXPECT_EQ(out->Length(), 3 + 1'500'000 + 2 + 1'499'990);
    ASSERT_TRUE(out->Close());
    const std::string expected = std::string("\x01\x09\x03", 3) + content.substr(10, 1'500'000) +
                                 "\x04\x05" + content.substr(1'500'010);
    EXPECT_TRUE(Slurp(dir.Path() / "copy") == expected);
}

TEST(BinaryStream, AFailedCopyFailsTheFile) {
    TempDir dir;
    Spit(dir.Path() / "source", std::string(300000, 'x'));
    Spit(dir.Path() / "target", "earlier");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100000;
    auto in = BinaryStream::OpenForReading(dir.Path() / "source");
    auto out = BinaryStream::CreateForWriting(dir.Path() / "target");
    ASSERT_TRUE(in && out);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    out->CopyFrom(*in, 300000);
    const bool closed = out->Close();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(closed);
    EXPECT_EQ(Slurp(dir.Path() / "target"), "earlier");
}

TEST(BinaryStream, CannotCreateInAMissingFolderOrOverAFolder) {
    TempDir dir;
    EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path() / "missing" / "file"));
    EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path()));
    EXPECT_FALSE(BinaryStream::OpenForReading(dir.Path() / "missing"));
    EXPECT_FALSE(BinaryStream::OpenForReading(dir.Path()));
}

TEST(BinaryStream, CreatedFilesCarryTheirTypeAndCreator) {
    TempDir dir;
    RegisterFileType("SOUN/Zerl", "Zerl", "SOUN", "");
    const FolderItem file(dir.Path() / "CC Sounds");
    auto out = file.CreateBinaryFile("SOUN/Zerl");
    ASSERT_TRUE(out);
    out->WriteLong(0);
    ASSERT_TRUE(out->Close());
    const auto info = GetFinderInfo(file.Path());
    if (info.type.empty()) GTEST_SKIP() << "no extended attributes on this file system";
    EXPECT_EQ(info.type, "SOUN");
    EXPECT_EQ(info.creator, "Zerl");
    DeregisterFileType("SOUN/Zerl");
}

}  // namespace
}  // namespace rt
