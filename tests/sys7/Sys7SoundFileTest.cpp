// Writing one System 7 sound file, read back with the tests' own fork reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ForkLayoutReader.h"
#include "LimitedFileSize.h"
#include "Sys7SoundFiles.h"
#include "TempDir.h"
#include "runtime/FileTypes.h"
#include "runtime/ResourceFork.h"
#include "sys7/Sys7SoundFile.h"

namespace zerl {
namespace {

namespace fs = std::filesystem;
using sys7files::ExpectSys7SoundFile;

class WriteSys7SoundFileTest : public ::testing::Test {
  protected:
    void SetUp() override { rt::RegisterFileType("system7SOUND", "movr", "sfil", ""); }
    void TearDown() override { rt::DeregisterFileType("system7SOUND"); }

    fs::path PathOf(const std::string& name) const { return dir_.Path() / name; }
    rt::FolderItem Item(const std::string& name) const { return rt::FolderItem(PathOf(name)); }

    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // An earlier file of that name: data, and a fork of other type and creator with resources
    // the export does not write.
    void MakeEarlierFile(const std::string& name) const {
        auto fork = rt::ResourceFork::Create(PathOf(name), "TEXT", "ttxt");
        ASSERT_TRUE(fork);
        ASSERT_TRUE(fork->AddResource(rt::Bytes(300, 7), "snd ", 3005, "old"));
        ASSERT_TRUE(fork->AddResource(rt::Bytes(4, 1), "ICN#", 128, ""));
        ASSERT_TRUE(fork->Close());
        Write(PathOf(name), "earlier data");
    }

    TempDir dir_;
};

TEST(Sys7FileName, IsCC2soundAndTheListsEntryNumber) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "CC2sound000"}, {7, "CC2sound007"}, {42, "CC2sound042"}, {1234, "CC2sound1234"}};
    for (const auto& [entry, name] : cases) EXPECT_EQ(Sys7FileName(entry), name);
}

TEST_F(WriteSys7SoundFileTest, ThreeResourcesNamedAfterTheEntry) {
    // The file name's number is padded, the resource name's is not.
    const std::vector<std::pair<int, std::string>> entries = {
        {0, "CC2sound000"}, {7, "CC2sound007"}, {322, "CC2sound322"}, {400, "CC2sound400"}};
    std::vector<std::string> expectedNames;
    for (const auto& [entry, name] : entries) {
        const rt::Bytes snd(static_cast<std::size_t>(42 + entry), static_cast<std::uint8_t>(entry));
        const Sys7WriteResult result = WriteSys7SoundFile(Item(name), entry, snd);
        ASSERT_TRUE(result) << result.reason;
        ExpectSys7SoundFile(PathOf(name), entry, forklayout::Bytes(snd.begin(), snd.end()));
        expectedNames.push_back(name);
        expectedNames.push_back("._" + name);
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(NamesIn(dir_.Path()), expectedNames);
}

TEST_F(WriteSys7SoundFileTest, AnEarlierFileGetsAFreshForkOfExactlyThreeResources) {
    MakeEarlierFile("CC2sound005");
    const rt::Bytes snd(84, 0x55);
    ASSERT_TRUE(WriteSys7SoundFile(Item("CC2sound005"), 5, snd));
    ExpectSys7SoundFile(PathOf("CC2sound005"), 5, forklayout::Bytes(snd.begin(), snd.end()));
    EXPECT_EQ(NamesIn(dir_.Path()), (std::vector<std::string>{"._CC2sound005", "CC2sound005"}));
    // The program reads it as the new file too.
    const auto fork = rt::ResourceFork::Open(PathOf("CC2sound005")).Fork();
    ASSERT_TRUE(fork);
    EXPECT_EQ(fork->ResourceCount("snd "), 1);
    EXPECT_EQ(fork->GetResource("snd ", 3005), snd);
}

TEST_F(WriteSys7SoundFileTest, NamesTakenByFoldersAreNotCreated) {
    for (const std::string folder : {"CC2sound001", "._CC2sound001"}) {
        SCOPED_TRACE(folder);
        fs::create_directory(PathOf(folder));
        const Sys7WriteResult result = WriteSys7SoundFile(Item("CC2sound001"), 1, rt::Bytes(42));
        EXPECT_EQ(result.outcome, Sys7WriteResult::Outcome::kNotCreated);
        EXPECT_EQ(result.reason, "'" + PathOf(folder).string() + "' is a folder.");
        EXPECT_EQ(NamesIn(dir_.Path()), std::vector<std::string>{folder});
        fs::remove(PathOf(folder));
    }
}

TEST_F(WriteSys7SoundFileTest, AMissingFolderIsNotCreated) {
    const Sys7WriteResult result =
        WriteSys7SoundFile(rt::FolderItem(PathOf("gone") / "CC2sound000"), 0, rt::Bytes(42));
    EXPECT_EQ(result.outcome, Sys7WriteResult::Outcome::kNotCreated);
    // The runtime's reason, as every other file that cannot be created gets.
    EXPECT_EQ(result.reason, "'" + PathOf("gone").string() + "' is not a folder that exists.");
    EXPECT_EQ(NamesIn(dir_.Path()), std::vector<std::string>{});
}

// A full disk: the sidecar of 300000 bytes cannot be written. Nothing new is left, and an
// earlier file of the name keeps its data and fork.
TEST_F(WriteSys7SoundFileTest, AForkThatCannotBeWrittenLeavesNothingAndKeepsTheEarlierFile) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "earlier file" : "new name");
        if (earlier) MakeEarlierFile("CC2sound003");
        const auto before = NamesIn(dir_.Path());
        const forklayout::Bytes earlierData = forklayout::ReadAll(PathOf("CC2sound003"));
        const forklayout::Bytes earlierSidecar = forklayout::ReadAll(PathOf("._CC2sound003"));

        Sys7WriteResult result;
        {
            const LimitedFileSize limit(200000);
            result = WriteSys7SoundFile(Item("CC2sound003"), 3, rt::Bytes(300000, 1));
        }
        EXPECT_EQ(result.outcome, Sys7WriteResult::Outcome::kNotWritten);
        // The reason names the entry's own files, not the temporary ones.
        EXPECT_NE(result.reason.find("'" + PathOf("._CC2sound003").string() + "'"),
                  std::string::npos)
            << result.reason;
        EXPECT_NE(result.reason.find(kFileTooLarge), std::string::npos) << result.reason;
        EXPECT_EQ(result.reason.find(".new-"), std::string::npos) << result.reason;
        EXPECT_EQ(NamesIn(dir_.Path()), before);
        EXPECT_EQ(forklayout::ReadAll(PathOf("CC2sound003")), earlierData);
        EXPECT_EQ(forklayout::ReadAll(PathOf("._CC2sound003")), earlierSidecar);
    }
}

TEST_F(WriteSys7SoundFileTest, ASoundBeyondWhatAForkHoldsIsNotWritten) {
    const Sys7WriteResult result =
        WriteSys7SoundFile(Item("CC2sound002"), 2, rt::Bytes(17 * 1024 * 1024, 0));
    EXPECT_EQ(result.outcome, Sys7WriteResult::Outcome::kNotWritten);
    EXPECT_NE(result.reason.find("at most 16 MB"), std::string::npos) << result.reason;
    EXPECT_EQ(result.reason.find(".new-"), std::string::npos) << result.reason;
    EXPECT_EQ(NamesIn(dir_.Path()), std::vector<std::string>{});
}

// A sound whose size is given is refused as above before it is read: a size from a file's
// records may be far beyond the machine's memory. Read, it is written as given.
TEST_F(WriteSys7SoundFileTest, ASoundOfAGivenSizeIsReadOnlyWhenTheForkTakesIt) {
    const Sys7WriteResult bytes =
        WriteSys7SoundFile(Item("CC2sound002"), 2, rt::Bytes(17 * 1024 * 1024, 0));
    struct Case {
        std::int64_t size;
        bool read;
    };
    for (const Case& c :
         {Case{17 * 1024 * 1024, false}, Case{std::int64_t{3} << 30, false}, Case{100, true}}) {
        SCOPED_TRACE(c.size);
        bool read = false;
        const Sys7WriteResult result =
            WriteSys7SoundFile(Item("CC2sound002"), 2, c.size, [&]() -> std::optional<rt::Bytes> {
                read = true;
                if (!c.read) return std::nullopt;
                return rt::Bytes(static_cast<std::size_t>(c.size), 9);
            });
        EXPECT_EQ(read, c.read);
        if (c.read) {
            EXPECT_TRUE(result) << result.reason;
            ExpectSys7SoundFile(PathOf("CC2sound002"), 2, forklayout::Bytes(100, 9));
            continue;
        }
        EXPECT_EQ(result.outcome, bytes.outcome);
        EXPECT_EQ(result.reason, bytes.reason);
        EXPECT_EQ(NamesIn(dir_.Path()), std::vector<std::string>{});
    }
    // A read that cannot give the bytes writes nothing.
    const Sys7WriteResult unread = WriteSys7SoundFile(
        Item("CC2sound004"), 4, 100, []() -> std::optional<rt::Bytes> { return std::nullopt; });
    EXPECT_EQ(unread.outcome, Sys7WriteResult::Outcome::kNotRead);
    EXPECT_EQ(NamesIn(dir_.Path()), (std::vector<std::string>{"._CC2sound002", "CC2sound002"}));
}

}  // namespace
}  // namespace zerl
