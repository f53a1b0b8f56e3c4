#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "InjectedFailure.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "runtime/BinaryStream.h"
#include "runtime/FileTypes.h"
#include "runtime/FinderInfo.h"
#include "runtime/FolderItem.h"
#include "runtime/Text.h"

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

// A read the system fails is no end of the file: the stream keeps the first failure, gives
// nothing more, and a copy fed by it fails its file, naming the file that could not be read.
TEST(BinaryStream, AFailedReadIsKeptAndIsNotTheEndOfTheFile) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    TempDir dir;
    const auto source = dir.Path() / "source";
    std::string content(300000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    Spit(source, content);
    const std::string eio = "Cannot read '" + source.string() + "': Input/output error.";
    const auto describe = [](const BinaryStream& in, std::int64_t got) {
        return std::to_string(got) + "|" + in.ReadError() + "|" + (in.Eof() ? "eof" : "not eof");
    };
    struct Case {
        const char* what;
        int nth;  // the read that fails
        std::function<std::string(BinaryStream&)> reading;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"numbers, the first read", 1,
         [&](BinaryStream& in) {
             const std::int32_t value = in.ReadLong();
             in.SetPosition(100000);  // a jump does not read again
             const std::int32_t after = in.ReadLong() | in.ReadByte();
             return describe(in, value | after);
         },
         "0|" + eio + "|not eof"},
        {"numbers, a buffer further on", 2,
         [&](BinaryStream& in) {
             std::int64_t sum = 0;
             for (int i = 0; i < 100000; ++i) sum += in.ReadByte();
             return describe(in, in.Position() > 65536 && sum > 0 ? in.Read(10).size() : -1);
         },
         "0|" + eio + "|not eof"},
        {"a large read in the middle", 1,
         [&](BinaryStream& in) {
             in.SetPosition(1000);
             const Bytes got = in.Read(200000);
             return describe(in, static_cast<std::int64_t>(got.size()) + in.Read(5).size());
         },
         "0|" + eio + "|not eof"},
        {"a copy into a file", 1,
         [&](BinaryStream& in) {
             auto out = BinaryStream::CreateForWriting(dir.Path() / "target");
             if (!out) return std::string("not created");
             const bool copied = out->CopyAllFrom(in, 300000);
             const bool closed = out->Close();
             return std::to_string(copied) + std::to_string(closed) +
                    std::to_string(out->SourceFailed()) + "|" + out->Error() + "|" +
                    Slurp(dir.Path() / "target");
         },
         "001|" + eio + "|earlier"},
    };
    Spit(dir.Path() / "target", "earlier");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const InjectedRun run =
            RunWithInjectedFailure({source, FailedCall::kRead, EIO, c.nth}, [&] {
                auto in = BinaryStream::OpenForReading(source);
                return in ? c.reading(*in) : std::string("not opened");
            });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, c.expected);
    }
    // An open that fails says why.
    for (const int error : {EMFILE, EIO}) {
        const InjectedRun run = RunWithInjectedFailure({source, FailedCall::kOpen, error, 1}, [&] {
            std::string whyNot;
            return BinaryStream::OpenForReading(source, &whyNot) ? std::string("opened") : whyNot;
        });
        EXPECT_EQ(run.result,
                  "Cannot open '" + source.string() + "': " + std::strerror(error) + ".");
    }
}

// A new file over an earlier one first finds out what is there (the earlier file, a link, a
// folder, nothing) and whether it may be replaced. When the system fails to say (an I/O error),
// the earlier file is not written over blindly (losing its permissions, say): each examination
// of the target failed once, one run each, the file is written exactly as without the failure,
// or the failure is told, naming the file, and the earlier file stays as it was.
TEST(BinaryStream, ATargetTheSystemFailsToExamineIsNotWrittenOverBlindly) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const TempDir dir;
    const auto target = dir.Path() / "target";
    const auto write = [&] {
        std::string whyNot;
        auto out = BinaryStream::CreateForWriting(target, {}, {}, &whyNot);
        if (!out) return "not created|" + whyNot;
        out->WriteLong(1);
        if (!out->Close()) return "not closed|" + out->Error();
        return std::string("written");
    };
    // The folder as the run left it: each name with its permission bits and content.
    const auto left = [&] {
        std::string files;
        for (const std::string& name : NamesIn(dir.Path())) {
            const auto path = dir.Path() / name;
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o",
                          static_cast<unsigned>(std::filesystem::status(path).permissions()));
            files += name + " " + mode + " " + Slurp(path) + "\n";
        }
        return files;
    };
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "a new name");
        const auto reset = [&] {
            std::filesystem::remove(target);
            if (earlier) {
                Spit(target, "earlier");
                std::filesystem::permissions(target, std::filesystem::perms(0640));
            }
        };
        reset();
        const std::string before = left();
        const InjectedRun clean =
            RunWithInjectedFailure({target, FailedCall::kExamine, EIO, 0}, write);
        ASSERT_EQ(clean.result, "written");
        ASSERT_GT(clean.calls, 0);
        const std::string written = left();
        for (int nth = 1; nth <= clean.calls; ++nth) {
            SCOPED_TRACE("call " + std::to_string(nth) + " of " + std::to_string(clean.calls));
            reset();
            const InjectedRun run =
                RunWithInjectedFailure({target, FailedCall::kExamine, EIO, nth}, write);
            EXPECT_TRUE(run.injected);
            if (run.result == "written") {
                EXPECT_EQ(left(), written);
                continue;
            }
            EXPECT_TRUE(run.result.starts_with("not ")) << run.result;
            EXPECT_NE(run.result.find(Quoted(target)), std::string::npos) << run.result;
            EXPECT_NE(run.result.find("Input/output error"), std::string::npos) << run.result;
            EXPECT_EQ(left(), before);
        }
    }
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

// Writes content as a new file of path's name; 0 when it is in place, otherwise 1 (not started)
// or 2 (not put in place) with the stream's reason in why.
int WriteThrough(const std::filesystem::path& path, std::string_view content, std::string& why) {
    auto out = BinaryStream::CreateForWriting(path, {}, {}, &why);
    if (!out) return 1;
    out->Write(Bytes(content.begin(), content.end()));
    if (!out->Close()) {
        why = out->Error();
        return 2;
    }
    return 0;
}

// What a call run as the unprivileged user returned, and the text it gave back.
struct Unprivileged {
    BoundedOutcome outcome;
    std::string text;
};

Unprivileged RunAsUser(const std::function<int(std::string&)>& call) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    Unprivileged run;
    run.outcome = RunUnprivileged([&] {
        ::close(channel[0]);
        std::string text;
        const int result = call(text);
        (void)!::write(channel[1], text.data(), text.size());
        return result;
    });
    ::close(channel[1]);
    char piece[4096];
    for (ssize_t got; (got = ::read(channel[0], piece, sizeof piece)) > 0;) {
        run.text.append(piece, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    return run;
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The permissions a new file gets, as any program's: read and write for all, less the umask.
mode_t NewFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// A folder of the unprivileged user's own, in a TempDir that user may pass through.
struct UsersFolder {
    TempDir dir;
    std::filesystem::path path = dir.Path() / "files";

    UsersFolder() {
        std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
        std::filesystem::create_directory(path);
    }
    // Hands the folder and what it holds over to the user; false when that failed.
    bool HandOver() const { return ::HandOver(path); }
};

// A file the user replaces keeps its permission bits, owner and group; one the user may not
// write to is refused before anything is written, with a reason that names it, and stays as it
// was. Both kinds of temporary file.
TEST(BinaryStream, ReplacingAFileKeepsItsPermissionsOrIsRefusedWhereTheUserMayNotWriteIt) {
    struct Case {
        mode_t mode;
        bool replaced;
    };
    const std::vector<Case> cases = {{0600, true}, {0640, true},  {0755, true},  {0200, true},
                                     {0664, true}, {0444, false}, {0400, false}, {0000, false}};
    for (const bool named : {false, true}) {
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        for (const Case& c : cases) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(c.mode));
            SCOPED_TRACE(std::string(octal) + (named ? ", named" : ", unnamed"));
            const UsersFolder folder;
            const auto path = folder.path / "CC Sounds";
            Spit(path, "earlier");
            std::filesystem::permissions(path, std::filesystem::perms(c.mode));
            ASSERT_TRUE(folder.HandOver());
            struct stat before {};
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            const Unprivileged run =
                RunAsUser([&](std::string& why) { return WriteThrough(path, "new", why); });
            if (run.outcome.result == kCouldNotDropPrivileges) GTEST_SKIP() << "no other user";
            ASSERT_TRUE(run.outcome.finished) << run.outcome.why;
            EXPECT_EQ(NamesIn(folder.path), std::vector<std::string>{"CC Sounds"});
            struct stat after {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, c.mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            if (c.replaced) {
                EXPECT_EQ(run.outcome.result, 0) << run.text;
                EXPECT_NE(after.st_ino, before.st_ino);
                std::filesystem::permissions(path, std::filesystem::perms::owner_read,
                                             std::filesystem::perm_options::add);
                EXPECT_EQ(Slurp(path), "new");
            } else {
                EXPECT_EQ(run.outcome.result, 1);
                EXPECT_EQ(run.text, "'" + path.string() +
                                        "' cannot be replaced: you may not write to it "
                                        "(permission denied).");
                EXPECT_EQ(after.st_ino, before.st_ino);
                std::filesystem::permissions(path, std::filesystem::perms::owner_read,
                                             std::filesystem::perm_options::add);
                EXPECT_EQ(Slurp(path), "earlier");
            }
        }
    }
}

// Root may replace any file, as with cp, and the file keeps its owner, group and permissions.
TEST(BinaryStream, RootReplacesAnotherUsersWriteProtectedFileKeepingWhatItWas) {
    if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        for (const mode_t mode : {mode_t{0444}, mode_t{0640}}) {
            const UsersFolder folder;
            const auto path = folder.path / "Sounds.cc2";
            Spit(path, "earlier");
            std::filesystem::permissions(path, std::filesystem::perms(mode));
            ASSERT_TRUE(folder.HandOver());
            std::string why;
            ASSERT_EQ(WriteThrough(path, "new", why), 0) << why;
            struct stat after {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode & 07777, mode);
            EXPECT_EQ(after.st_uid, kUnprivilegedId);
            EXPECT_EQ(after.st_gid, kUnprivilegedId);
            EXPECT_EQ(Slurp(path), "new");
        }
    }
}

// The chosen name is a symbolic link: the link is replaced by a new file with the permissions of
// any new file, and the file it pointed to (write-protected, or the user's secret) is untouched;
// neither does the link's target decide whether the user may write. A link that points nowhere
// is replaced the same way.
TEST(BinaryStream, ASymbolicLinkOfTheNameIsReplacedAndWhatItPointsToIsUntouched) {
    struct Case {
        std::string name;
        mode_t targetMode;  // 0: the link points nowhere
    };
    const std::vector<Case> cases = {{"to a private file", 0600},
                                     {"to a write-protected file", 0444},
                                     {"to a file nobody may write", 0000},
                                     {"to nothing", 0}};
    for (const bool named : {false, true}) {
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (named ? ", named" : ", unnamed"));
            const UsersFolder folder;
            const auto elsewhere = folder.dir.Path() / "elsewhere";
            std::filesystem::create_directory(elsewhere);
            const auto target = elsewhere / "CC Sounds";
            if (c.targetMode != 0) {
                Spit(target, "pointed to");
                std::filesystem::permissions(target, std::filesystem::perms(c.targetMode));
            }
            const auto link = folder.path / "CC Sounds";
            std::filesystem::create_symlink(target, link);
            ASSERT_TRUE(folder.HandOver() && HandOver(elsewhere));
            const Unprivileged run =
                RunAsUser([&](std::string& why) { return WriteThrough(link, "new", why); });
            if (run.outcome.result == kCouldNotDropPrivileges) GTEST_SKIP() << "no other user";
            ASSERT_TRUE(run.outcome.finished) << run.outcome.why;
            EXPECT_EQ(run.outcome.result, 0) << run.text;
            EXPECT_FALSE(std::filesystem::is_symlink(link));
            EXPECT_EQ(ModeOf(link), NewFileMode());
            EXPECT_EQ(Slurp(link), "new");
            EXPECT_EQ(NamesIn(folder.path), std::vector<std::string>{"CC Sounds"});
            if (c.targetMode != 0) {
                EXPECT_EQ(ModeOf(target), c.targetMode);
                std::filesystem::permissions(target, std::filesystem::perms::owner_read,
                                             std::filesystem::perm_options::add);
                EXPECT_EQ(Slurp(target), "pointed to");
            }
            EXPECT_EQ(NamesIn(elsewhere), c.targetMode != 0 ? std::vector<std::string>{"CC Sounds"}
                                                            : std::vector<std::string>{});
        }
    }
}

// The folder of a file the user may write to does not let the user change its files: the file
// cannot be replaced, the reason says why, and nothing is changed.
// A new file is made as the user's other programs make theirs: the umask alone takes
// permissions away, so a user whose umask shares files with the group shares these too.
TEST(BinaryStream, ANewFileGetsThePermissionsTheUmaskLeaves) {
    const TempDir dir;
    for (const bool named : {false, true}) {
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        for (const auto& [userMask, text] : std::vector<std::pair<mode_t, std::string>>{
                 {022, "022"}, {002, "002"}, {077, "077"}}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") + ", umask " + text);
            const auto path = dir.Path() / "new";
            std::filesystem::remove(path);
            const mode_t before = ::umask(userMask);
            auto out = FolderItem(path).CreateBinaryFile("special/any");
            ::umask(before);
            ASSERT_TRUE(out);
            out->WriteLong(1);
            ASSERT_TRUE(out->Close()) << out->Error();
            EXPECT_EQ(ModeOf(path), 0666 & ~userMask);
        }
    }
}

TEST(BinaryStream, AFileInAFolderTheUserMayNotChangeIsNotReplacedAndTheReasonSaysWhy) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        const UsersFolder folder;
        const auto path = folder.path / "CC Sounds";
        Spit(path, "earlier");
        ASSERT_TRUE(folder.HandOver());
        std::filesystem::permissions(folder.path, std::filesystem::perms(0555));
        const Unprivileged run =
            RunAsUser([&](std::string& why) { return WriteThrough(path, "new", why); });
        std::filesystem::permissions(folder.path, std::filesystem::perms(0755));
        if (run.outcome.result == kCouldNotDropPrivileges) GTEST_SKIP() << "no other user";
        ASSERT_TRUE(run.outcome.finished) << run.outcome.why;
        EXPECT_EQ(run.outcome.result, 1);
        EXPECT_EQ(run.text, "'" + path.string() +
                                "' cannot be replaced: you may not change the files in its "
                                "folder '" +
                                folder.path.string() + "' (permission denied).");
        EXPECT_EQ(Slurp(path), "earlier");
        EXPECT_EQ(NamesIn(folder.path), std::vector<std::string>{"CC Sounds"});
    }
}

// A folder with the sticky bit, as /tmp: the user's own file there is replaced; another user's
// one, though the user may write to it, is refused before anything is written, since only its
// owner may replace it there.
TEST(BinaryStream, InAStickyFolderOnlyTheOwnersFileIsReplaced) {
    const UsersFolder folder;
    std::filesystem::permissions(folder.path, std::filesystem::perms(01777));
    const auto own = folder.path / "own";
    const auto others = folder.path / "another's";
    Spit(own, "earlier");
    ASSERT_TRUE(HandOver(own));
    // Only root can make a file of another user; a normal user's run tries its own file alone.
    const bool root = RunningAsRoot();
    if (root) {
        Spit(others, "earlier");
        std::filesystem::permissions(others, std::filesystem::perms(0666));
    }
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        const Unprivileged run = RunAsUser([&](std::string& why) {
            const int ownResult = WriteThrough(own, named ? "new, named" : "new", why);
            if (ownResult != 0 || !root) return ownResult;
            return 10 + WriteThrough(others, "new", why);
        });
        if (run.outcome.result == kCouldNotDropPrivileges) GTEST_SKIP() << "no other user";
        ASSERT_TRUE(run.outcome.finished) << run.outcome.why;
        EXPECT_EQ(Slurp(own), named ? "new, named" : "new");
        if (root) {
            EXPECT_EQ(run.outcome.result, 11);
            EXPECT_EQ(run.text, "'" + others.string() +
                                    "' cannot be replaced: it belongs to another user, and in its "
                                    "folder '" +
                                    folder.path.string() +
                                    "' only a file's owner may replace it (permission denied).");
            EXPECT_EQ(Slurp(others), "earlier");
        } else {
            EXPECT_EQ(run.outcome.result, 0) << run.text;
        }
        EXPECT_EQ(NamesIn(folder.path), root ? (std::vector<std::string>{"another's", "own"})
                                             : std::vector<std::string>{"own"});
    }
}

// Whether text ends on a whole UTF-8 character.
bool EndsOnACharacter(const std::string& text) {
    std::size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return start == text.size();
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return text.size() - (start - 1) == length;
}

// Names of every legal length (and sidecars "._NAME" of files with long names) are written and
// replaced with both kinds of temporary file, whose hidden names (as the one that keeps an
// earlier file while two files are put in place together) fit the folder's name limit, cut at
// the start of a character.
TEST(BinaryStream, AnyLegalNameIsWrittenAndReplaced) {
    struct Case {
        std::string name;
        std::string label;
        bool utf8 = true;  // false: the cut may fall anywhere
    };
    const auto repeated = [](const std::string& piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    std::vector<Case> cases;
    for (const std::size_t length : {200u, 232u, 233u, 240u, 255u}) {
        cases.push_back({std::string(length, 'n'), std::to_string(length) + " bytes"});
    }
    for (const std::size_t length : {231u, 253u}) {
        cases.push_back({"._" + std::string(length, 's'), "sidecar of " + std::to_string(length)});
    }
    cases.push_back({repeated("\xC3\xA9", 127) + "x", "255 bytes of two-byte characters"});
    cases.push_back({repeated("\xE2\x82\xAC", 85), "255 bytes of three-byte characters"});
    cases.push_back({repeated("\xF0\x9F\x94\x8A", 63) + "abc", "255 bytes of four-byte ones"});
    cases.push_back({std::string(255, '\xB0'), "255 bytes that are not UTF-8", false});
    const Folders folders;
    for (const bool named : {false, true}) {
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        for (const auto& folder : folders.paths) {
            for (const Case& c : cases) {
                for (const bool earlier : {false, true}) {
                    SCOPED_TRACE(c.label + (named ? ", named" : ", unnamed") +
                                 (earlier ? ", replacing in " : ", new in ") + folder.string());
                    const auto path = folder / c.name;
                    if (earlier) Spit(path, "earlier");
                    auto out = BinaryStream::CreateForWriting(path);
                    ASSERT_TRUE(out);
                    out->Write(Bytes{'n', 'e', 'w'});
                    for (const auto& name : NamesIn(folder)) {
                        if (name == c.name) continue;
                        EXPECT_LE(name.size(), 255u);
                        ASSERT_TRUE(name.starts_with(".")) << name;
                        const std::size_t part = name.rfind(".part-");
                        ASSERT_NE(part, std::string::npos) << name;
                        const std::string kept = name.substr(1, part - 1);
                        EXPECT_TRUE(c.name.starts_with(kept));
                        // Enough of the name is kept to tell whose it is.
                        EXPECT_GE(kept.size(), std::min<std::size_t>(c.name.size(), 228));
                        if (c.utf8) {
                            EXPECT_TRUE(EndsOnACharacter(kept)) << kept;
                        }
                    }
                    ASSERT_TRUE(out->Close()) << out->Error();
                    EXPECT_EQ(Slurp(path), "new");
                    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{c.name});
                    std::filesystem::remove(path);
                }
            }
            // A data file and its sidecar, both of the longest names, replaced together; and
            // brought back when the second cannot take its place.
            SCOPED_TRACE(std::string("together") + (named ? ", named" : ", unnamed"));
            const auto data = folder / std::string(253, 'd');
            const auto sidecar = folder / ("._" + std::string(253, 'd'));
            Spit(data, "earlier data");
            Spit(sidecar, "earlier sidecar");
            for (const bool secondFails : {false, true}) {
                auto first = BinaryStream::CreateForWriting(data);
                auto second = BinaryStream::CreateForWriting(sidecar);
                ASSERT_TRUE(first && second);
                first->Write(Bytes{secondFails ? std::uint8_t{'D'} : std::uint8_t{'d'}});
                second->Write(Bytes{'s'});
                if (secondFails) {
                    std::filesystem::remove(sidecar);
                    std::filesystem::create_directories(sidecar / "held");
                }
                EXPECT_EQ(BinaryStream::CloseTogether(*first, *second), !secondFails)
                    << first->Error() << second->Error();
                EXPECT_EQ(Slurp(data), "d");
                if (secondFails) {
                    std::filesystem::remove_all(sidecar);
                    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{data.filename()});
                } else {
                    EXPECT_EQ(Slurp(sidecar), "s");
                }
            }
            std::filesystem::remove(data);
        }
    }
}

// Two files put in place together (a data file and its sidecar) keep their permissions; when the
// second cannot take its place, the first one's earlier file comes back, also where that was a
// symbolic link (to a file, or to nothing).
TEST(BinaryStream, FilesPutInPlaceTogetherKeepTheirPermissionsAndComeBackAsTheyWere) {
    for (const bool named : {false, true}) {
        std::optional<NamedTemporaryFiles> namedFiles;
        if (named) namedFiles.emplace();
        SCOPED_TRACE(named ? "named" : "unnamed");
        {
            TempDir dir;
            const auto data = dir.Path() / "CC Sounds";
            const auto sidecar = dir.Path() / "._CC Sounds";
            Spit(data, "earlier");
            Spit(sidecar, "earlier");
            std::filesystem::permissions(data, std::filesystem::perms(0640));
            std::filesystem::permissions(sidecar, std::filesystem::perms(0600));
            auto first = BinaryStream::CreateForWriting(sidecar);
            auto second = BinaryStream::CreateForWriting(data);
            ASSERT_TRUE(first && second);
            first->Write(Bytes{'s'});
            second->Write(Bytes{'d'});
            ASSERT_TRUE(BinaryStream::CloseTogether(*first, *second));
            EXPECT_EQ(Slurp(sidecar), "s");
            EXPECT_EQ(Slurp(data), "d");
            EXPECT_EQ(ModeOf(sidecar), 0600u);
            EXPECT_EQ(ModeOf(data), 0640u);
        }
        for (const bool pointsToAFile : {true, false}) {
            SCOPED_TRACE(pointsToAFile ? "link to a file" : "link to nothing");
            TempDir dir;
            const auto first = dir.Path() / "CC Sounds";
            const auto second = dir.Path() / "._CC Sounds";
            const auto target = dir.Path() / "target";
            if (pointsToAFile) Spit(target, "pointed to");
            std::filesystem::create_symlink(target, first);
            auto firstStream = BinaryStream::CreateForWriting(first);
            auto secondStream = BinaryStream::CreateForWriting(second);
            ASSERT_TRUE(firstStream && secondStream);
            firstStream->Write(Bytes{'f'});
            secondStream->Write(Bytes{'s'});
            std::filesystem::create_directories(second / "held");
            EXPECT_FALSE(BinaryStream::CloseTogether(*firstStream, *secondStream));
            ASSERT_TRUE(std::filesystem::is_symlink(first));
            EXPECT_EQ(std::filesystem::read_symlink(first), target);
            if (pointsToAFile) {
                EXPECT_EQ(Slurp(target), "pointed to");
            }
            std::filesystem::remove_all(second);
            EXPECT_EQ(NamesIn(dir.Path()), pointsToAFile
                                               ? (std::vector<std::string>{"CC Sounds", "target"})
                                               : std::vector<std::string>{"CC Sounds"});
        }
    }
}

TEST(BinaryStream, CannotCreateInAMissingFolderOrOverAFolder) {
    TempDir dir;
    EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path() / "missing" / "file"));
    EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path()));
    // A link to a folder is refused as the folder is, and stays.
    std::filesystem::create_directory(dir.Path() / "folder");
    std::filesystem::create_directory_symlink(dir.Path() / "folder", dir.Path() / "link");
    std::string why;
    EXPECT_FALSE(BinaryStream::CreateForWriting(dir.Path() / "link", {}, {}, &why));
    EXPECT_EQ(why, "'" + (dir.Path() / "link").string() + "' is a folder.");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link"));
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
