#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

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

// A fresh folder on tmpfs as well as the one on the disk the tests use, where there is one.
struct Folders {
    TempDir disk;
    TempDir other;
    std::vector<std::filesystem::path> paths{disk.Path()};

    Folders() {
        struct statfs info {};
        if (::statfs("/dev/shm", &info) != 0 || info.f_type != TMPFS_MAGIC) return;
        const auto shm = std::filesystem::path("/dev/shm") / other.Path().filename();
        if (std::filesystem::create_directory(shm)) paths.push_back(shm);
    }
    ~Folders() {
        std::error_code ignored;
        if (paths.size() > 1) std::filesystem::remove_all(paths[1], ignored);
    }
};

// The named temporary files of file systems without unnamed ones, while it lives.
struct NamedTemporaryFiles {
    NamedTemporaryFiles() { BinaryStream::UseUnnamedTemporaryFiles(false); }
    ~NamedTemporaryFiles() { BinaryStream::UseUnnamedTemporaryFiles(true); }
};

// Both kinds of temporary file, on the disk and on tmpfs: while the stream writes, the folder
// shows the earlier file and (named kind only) a hidden temporary; afterwards the new file
// alone, with its type and creator, whether it replaced a file or took a new name.
TEST(BinaryStream, TemporaryFilesOfBothKindsPutTheFileInPlaceOnlyWhenComplete) {
    RegisterFileType("SOUN/Zerl", "Zerl", "SOUN", "");
    const Folders folders;
    for (const bool named : {false, true}) {
        for (const auto& folder : folders.paths) {
            for (const bool earlier : {true, false}) {
                SCOPED_TRACE(folder.string() + (named ? ", named" : ", unnamed") +
                             (earlier ? ", replacing" : ", new"));
                // A file system without unnamed files gets named ones in any case.
                const bool hidden = named || !HasUnnamedFiles(folder);
                std::optional<NamedTemporaryFiles> namedFiles;
                if (named) namedFiles.emplace();
                const auto path = folder / "CC Sounds";
                std::filesystem::remove(path);
                if (earlier) Spit(path, "earlier");
                auto out = FolderItem(path).CreateBinaryFile("SOUN/Zerl");
                ASSERT_TRUE(out);
                out->Write(Bytes(200000, 5));
                out->WriteLong(0x01020304);
                std::vector<std::string> during = NamesIn(folder);
                if (hidden) {
                    ASSERT_EQ(during.size(), earlier ? 2u : 1u);
                    EXPECT_TRUE(during[0].starts_with(".CC Sounds.part-")) << during[0];
                    during.erase(during.begin());
                }
                EXPECT_EQ(during, earlier ? std::vector<std::string>{"CC Sounds"}
                                          : std::vector<std::string>{});
                if (earlier) {
                    EXPECT_EQ(Slurp(path), "earlier");
                }

                ASSERT_TRUE(out->Close()) << out->Error();
                EXPECT_EQ(Slurp(path), std::string(200000, 5) + "\x01\x02\x03\x04");
                EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"CC Sounds"});
                const auto info = GetFinderInfo(path);
                if (!info.type.empty()) {
                    EXPECT_EQ(info.type, "SOUN");
                    EXPECT_EQ(info.creator, "Zerl");
                }
            }
        }
    }
    DeregisterFileType("SOUN/Zerl");
}

// On a file system without unnamed files (FUSE mounts, for one) the named temporary file is
// taken without being asked for. Such a folder is not at hand everywhere: the test runs where
// ZERL_TEST_FOLDER_WITHOUT_O_TMPFILE names one (e.g. a bindfs mount).
TEST(BinaryStream, FileSystemsWithoutUnnamedFilesGetTheNamedTemporaryFile) {
    const char* folderName = std::getenv("ZERL_TEST_FOLDER_WITHOUT_O_TMPFILE");
    if (folderName == nullptr) GTEST_SKIP() << "ZERL_TEST_FOLDER_WITHOUT_O_TMPFILE is not set";
    const TempDir dir;
    const auto folder = std::filesystem::path(folderName) / dir.Path().filename();
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const auto path = folder / "CC Sounds";
    Spit(path, "earlier");
    {
        auto dropped = BinaryStream::CreateForWriting(path);
        ASSERT_TRUE(dropped);
        dropped->Write(Bytes(1000, 1));
    }
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"CC Sounds"});
    auto out = BinaryStream::CreateForWriting(path);
    ASSERT_TRUE(out);
    out->Write(Bytes(200000, 5));
    const auto during = NamesIn(folder);
    ASSERT_EQ(during.size(), 2u);
    EXPECT_TRUE(during[0].starts_with(".CC Sounds.part-")) << during[0];
    EXPECT_EQ(Slurp(path), "earlier");
    ASSERT_TRUE(out->Close()) << out->Error();
    EXPECT_EQ(Slurp(path), std::string(200000, 5));
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"CC Sounds"});
    std::filesystem::remove_all(folder);
}

// A program killed in the middle of a write, a copy among its writes: the folder holds the
// earlier file, whole, and nothing else.
TEST(BinaryStream, AProgramKilledWhileWritingLeavesNothingBehind) {
    const Folders folders;
    bool tried = false;
    for (const auto& folder : folders.paths) {
        SCOPED_TRACE(folder.string());
        if (!HasUnnamedFiles(folder)) continue;  // named temporary files stay after a crash
        tried = true;
        const auto source = folders.disk.Path() / "source";
        Spit(source, std::string(3000000, 's'));
        const auto target = folder / "out.cc2";
        Spit(target, "earlier");
        const auto before = NamesIn(folder);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto in = BinaryStream::OpenForReading(source);
            auto out = BinaryStream::CreateForWriting(target);
            if (in && out) {
                out->Write(Bytes(500000, 1));
                out->CopyFrom(*in, 3000000);
                out->Write(Bytes(500000, 2));
                (void)!::write(ready[1], "w", 1);
            }
            while (true) ::pause();
        }
        ::close(ready[1]);
        char written = 0;
        const bool wrote = ::read(ready[0], &written, 1) == 1;
        ::close(ready[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(wrote) << "the child could not write";
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(NamesIn(folder), before);
        EXPECT_EQ(Slurp(target), "earlier");
        std::filesystem::remove(source);
    }
    if (!tried) GTEST_SKIP() << "no file system with unnamed files at hand";
}

// A copy that gets fewer bytes than it was asked for: the source became shorter after it was
// opened (as when another program rewrites it), or ends before what the caller expected. The
// new file does not take the target's name, and the reason names the source.
TEST(BinaryStream, ACopyThatComesUpShortFailsTheFileAndNamesTheSource) {
    struct Case {
        std::string name;
        std::uintmax_t truncateTo;  // after opening; 0: not truncated
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"truncated after opening", 6000,
         "': the file became shorter while it was read; another program may have changed it."},
        {"truncated to nothing", 1,
         "': the file became shorter while it was read; another "
         "program may have changed it."},
        {"ends before the count", 0, "': it ends 2000 bytes before the data it should hold."},
    };
    for (const bool named : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (named ? ", named" : ", unnamed"));
            std::optional<NamedTemporaryFiles> namedFiles;
            if (named) namedFiles.emplace();
            TempDir dir;
            const auto source = dir.Path() / "in.cc2";
            const auto target = dir.Path() / "out";
            Spit(source, std::string(10000, 'x'));
            Spit(target, "earlier");
            auto in = BinaryStream::OpenForReading(source);
            auto out = BinaryStream::CreateForWriting(target);
            ASSERT_TRUE(in && out);
            if (c.truncateTo > 0) std::filesystem::resize_file(source, c.truncateTo);
            out->Write(Bytes{1, 2, 3});
            in->SetPosition(2000);
            EXPECT_TRUE(out->CopyAllFrom(*in, 0));
            EXPECT_FALSE(out->CopyAllFrom(*in, 10000));
            EXPECT_TRUE(out->SourceFailed());
            EXPECT_EQ(out->Error(), "Cannot read all of '" + source.string() + c.reason);
            // Later copies and writes change nothing of that.
            EXPECT_FALSE(out->CopyAllFrom(*in, 1));
            EXPECT_FALSE(out->Close());
            EXPECT_EQ(Slurp(target), "earlier");
            EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"in.cc2", "out"}));
        }
    }
}

TEST(BinaryStream, AWholeCopyDoesNotFail) {
    TempDir dir;
    Spit(dir.Path() / "in", std::string(5000, 'y'));
    auto in = BinaryStream::OpenForReading(dir.Path() / "in");
    auto out = BinaryStream::CreateForWriting(dir.Path() / "out");
    ASSERT_TRUE(in && out);
    in->SetPosition(1000);
    EXPECT_TRUE(out->CopyAllFrom(*in, 4000));
    EXPECT_FALSE(out->SourceFailed());
    ASSERT_TRUE(out->Close());
    EXPECT_EQ(Slurp(dir.Path() / "out"), std::string(4000, 'y'));
}

TEST(BinaryStream, CannotCreateInAMissingFolderOrOverAFolder) {
    TempDir dir;
    EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path() / "missing" / "file"));
    EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path()));
    {
        const NamedTemporaryFiles named;
        EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path() / "missing" / "file"));
    }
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
