#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "BoundedChild.h"
#include "ForkLayoutReader.h"
#include "InjectedFailure.h"
#include "LimitedFileSize.h"
#include "WholeForkFile.h"
#include "runtime/BinaryStream.h"
#include "runtime/FolderItem.h"
#include "runtime/ForkInput.h"
#include "runtime/MacRoman.h"
#include "runtime/ResourceFork.h"
#include "runtime/ResourceForkFixtures.h"
#include "runtime/Sound.h"
#include "runtime/Text.h"

namespace rt {
namespace {

using namespace wholefile;

namespace fs = std::filesystem;
using fixtures::Get;
using fixtures::ReadFile;
using fixtures::Text;
using fixtures::WriteFile;

// The entries of an AppleDouble file, read with nothing but the published layout, so that the
// writer is not checked by its own reader alone.
std::map<std::uint32_t, Bytes> AppleEntries(const Bytes& file, std::uint32_t magic = 0x00051607) {
    std::map<std::uint32_t, Bytes> entries;
    EXPECT_GE(file.size(), 26u);
    if (file.size() < 26) return entries;
    EXPECT_EQ(Get(file, 0, 4), magic);
    EXPECT_EQ(Get(file, 4, 4), 0x00020000u);
    EXPECT_EQ(Get(file, 8, 8), 0u);  // filler
    EXPECT_EQ(Get(file, 16, 8), 0u);
    const std::size_t count = Get(file, 24, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t d = 26 + 12 * i;
        const std::size_t offset = Get(file, d + 4, 4);
        const std::size_t length = Get(file, d + 8, 4);
        EXPECT_LE(offset + length, file.size());
        EXPECT_GE(offset, 26 + 12 * count);
        if (offset + length > file.size()) continue;
        entries[static_cast<std::uint32_t>(Get(file, d, 4))] =
            Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                  file.begin() + static_cast<std::ptrdiff_t>(offset + length));
    }
    return entries;
}

class ResourceForkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "forktest-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Others may enter, so that a write can be tried as an unprivileged user.
        fs::permissions(dir_, fs::perms::others_exec | fs::perms::others_read,
                        fs::perm_options::add);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    fs::path Sidecar(const std::string& name) const { return dir_ / ("._" + name); }

    std::set<std::string> FolderContents() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Resources of the sidecar on disk, read without the fork object.
    ResourceForkContent OnDisk(const std::string& name) const {
        const auto found = ReadResourceForkFile(ReadFile(Sidecar(name)));
        EXPECT_TRUE(found) << name;
        return found ? found->content : ResourceForkContent{};
    }

    fs::path dir_;
};

// Three resources laid out as in a System 7 sound file: a window record, a Pascal string and a
// named sound.
void AddSys7Resources(ResourceFork& fork) {
    ASSERT_TRUE(
        fork.AddResource({0x00, 0x8B, 0x00, 0x2A, 0x02, 0x04, 0x03, 0x98}, "WNDW", 1000, ""));
    ASSERT_TRUE(fork.AddResource(Text("\x0E"
                                      "fixture string"),
                                 "STR ", -16396, ""));
    ASSERT_TRUE(fork.AddResource(Bytes(42 + 10, 0x80), "snd ", 3007, "CC2sound7"));
}

TEST_F(ResourceForkTest, CreateWritesAnAppleDoubleSidecarWithTypeAndCreator) {
    const std::pair<const char*, const char*> codes[] = {{"sfil", "movr"}, {"????", "????"}};
    for (const auto& [type, creator] : codes) {
        const fs::path file = dir_ / (std::string("CC2sound007") + type[0]);
        auto fork = ResourceFork::Create(file, type, creator);
        ASSERT_TRUE(fork);
        AddSys7Resources(*fork);
        ASSERT_TRUE(fork->Close()) << fork->Error();

        EXPECT_EQ(fs::file_size(file), 0u);  // nothing in the data fork
        const auto entries = AppleEntries(ReadFile(Sidecar(file.filename().string())));
        ASSERT_EQ(entries.size(), 2u);
        ASSERT_TRUE(entries.contains(9));
        ASSERT_TRUE(entries.contains(2));
        Bytes finderInfo = Text(std::string(type) + creator);
        finderInfo.resize(32, 0);
        EXPECT_EQ(entries.at(9), finderInfo);
        const Bytes& forkBytes = entries.at(2);
        EXPECT_EQ(Get(forkBytes, 0, 4), 256u);
        EXPECT_EQ(Get(forkBytes, 4, 4) + Get(forkBytes, 12, 4), forkBytes.size());
        const auto content = ParseResourceFork(forkBytes, ForkExtent::kWhole);
        ASSERT_TRUE(content);
        ASSERT_EQ(content->groups.size(), 3u);
        EXPECT_EQ(content->groups[2].resources[0].name, "CC2sound7");
        EXPECT_FALSE(content->groups[0].resources[0].name);
    }
}

TEST_F(ResourceForkTest, ReopenedForkHasWhatWasAddedInOrder) {
    const fs::path file = dir_ / "SndResForkFile01";
    auto fork = ResourceFork::Create(file, "????", "????");
    ASSERT_TRUE(fork);
    const std::int32_t ids[] = {3000, -32768, 32767, 0, -1, 3160};
    for (const std::int32_t id : ids) {
        ASSERT_TRUE(fork->AddResource(Text("data " + std::to_string(id)), "snd ", id,
                                      "CC2Sound" + std::to_string(id)));
    }
    ASSERT_TRUE(fork->AddResource(Text("x"), "snd ", 7,
                                  "Gr\xC3\xB6\xC3\x9F"
                                  "e \xE2\x82\xAC"));                      // Größe €
    ASSERT_TRUE(fork->AddResource(Text("y"), "snd ", 8, "\xE6\x97\xA5"));  // not in Mac Roman
    ASSERT_TRUE(fork->AddResource(Text("z"), "snd ", 9, std::string(300, 'n')));
    ASSERT_TRUE(fork->AddResource({}, "snd ", 10, ""));
    ASSERT_TRUE(fork->Close());

    auto again = ResourceFork::Open(file).Fork();
    ASSERT_TRUE(again);
    EXPECT_NE(again, fork);
    ASSERT_EQ(again->ResourceCount("snd "), 10);
    for (std::int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(again->ResourceID("snd ", i), ids[i]);
        EXPECT_EQ(again->ResourceName("snd ", i), "CC2Sound" + std::to_string(ids[i]));
        EXPECT_EQ(again->GetResource("snd ", ids[i]), Text("data " + std::to_string(ids[i])));
    }
    EXPECT_EQ(again->ResourceName("snd ", 6),
              "Gr\xC3\xB6\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(again->ResourceName("snd ", 7), "?");
    EXPECT_EQ(again->ResourceName("snd ", 8), std::string(255, 'n'));
    EXPECT_EQ(again->ResourceName("snd ", 9), "");
    EXPECT_TRUE(again->GetResource("snd ", 10).empty());
    // Out of range and absent.
    EXPECT_EQ(again->ResourceID("snd ", 10), 0);
    EXPECT_EQ(again->ResourceID("snd ", -1), 0);
    EXPECT_EQ(again->ResourceName("snd ", 10), "");
    EXPECT_EQ(again->ResourceCount("PICT"), 0);
    EXPECT_EQ(again->ResourceID("PICT", 0), 0);
    EXPECT_TRUE(again->GetResource("snd ", 3001).empty());
    EXPECT_TRUE(again->GetResource("snd", 3000).empty());
}

TEST_F(ResourceForkTest, AddingAnExistingIdReplacesItAtTheEnd) {
    auto fork = ResourceFork::Create(dir_ / "f", "????", "????");
    ASSERT_TRUE(fork);
    for (std::int32_t id = 1; id <= 3; ++id)
        ASSERT_TRUE(fork->AddResource(Text("old"), "snd ", id, "old"));
    ASSERT_TRUE(fork->AddResource(Text("new"), "snd ", 1, "newSound1"));
    ASSERT_EQ(fork->ResourceCount("snd "), 3);
    EXPECT_EQ(fork->ResourceID("snd ", 0), 2);
    EXPECT_EQ(fork->ResourceID("snd ", 2), 1);
    EXPECT_EQ(fork->ResourceName("snd ", 2), "newSound1");
    EXPECT_EQ(fork->GetResource("snd ", 1), Text("new"));
    fork->RemoveResource("snd ", 2);
    fork->RemoveResource("snd ", 99);
    EXPECT_EQ(fork->ResourceCount("snd "), 2);
    EXPECT_EQ(fork->ResourceID("snd ", 0), 3);
    fork->RemoveResource("snd ", 3);
    fork->RemoveResource("snd ", 1);
    EXPECT_EQ(fork->ResourceCount("snd "), 0);
    ASSERT_TRUE(fork->Close());
    EXPECT_TRUE(OnDisk("f").groups.empty());
}

TEST_F(ResourceForkTest, RefusedAdditionsChangeNothingAndCloseReportsThem) {
    struct Case {
        const char* what;
        std::string type;
        std::int32_t id;
        std::size_t size;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"ID above the range", "snd ", 32768, 1, "-32768 to 32767"},
        {"ID below the range", "snd ", -32769, 1, "-32768 to 32767"},
        {"type of three characters", "snd", 1, 1, "four characters"},
        {"type of five characters", "snd  ", 1, 1, "four characters"},
        {"data beyond 16 MiB", "snd ", 2, kResourceDataAreaLimit - 4 - (4 + 10) + 1, "16 MB"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("f") + std::to_string(&c - cases);
        auto fork = ResourceFork::Create(dir_ / name, "????", "????");
        ASSERT_TRUE(fork);
        ASSERT_TRUE(fork->AddResource(Bytes(10, 1), "snd ", 1, "kept"));
        EXPECT_FALSE(fork->AddResource(Bytes(c.size, 2), c.type, c.id, "refused")) << c.what;
        EXPECT_EQ(fork->ResourceCount("snd "), 1) << c.what;
        EXPECT_EQ(fork->GetResource("snd ", 1), Bytes(10, 1)) << c.what;
        EXPECT_NE(fork->Error().find(c.errorMentions), std::string::npos) << fork->Error();
        EXPECT_FALSE(fork->Close()) << c.what;
        // What fitted was written all the same, and the fork on disk is whole.
        const auto onDisk = OnDisk(name);
        ASSERT_EQ(onDisk.groups.size(), 1u) << c.what;
        EXPECT_EQ(onDisk.groups[0].resources.size(), 1u) << c.what;
    }
}

TEST_F(ResourceForkTest, SixteenMebibytesOfDataFitExactly) {
    auto fork = ResourceFork::Create(dir_ / "full", "????", "????");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->AddResource(Bytes(kResourceDataAreaLimit / 2 - 4, 1), "snd ", 3000, "a"));
    ASSERT_TRUE(fork->AddResource(Bytes(kResourceDataAreaLimit / 2 - 4, 2), "snd ", 3001, "b"));
    EXPECT_FALSE(fork->AddResource({}, "snd ", 3002, "c"));  // four bytes of length too many
    // Replacing a resource counts only the new one.
    EXPECT_TRUE(fork->AddResource(Bytes(kResourceDataAreaLimit / 2 - 4, 3), "snd ", 3000, "a2"));
    std::string errors;
    EXPECT_FALSE(ResourceFork::FlushAll(&errors));  // reports the refusal once
    EXPECT_NE(errors.find("16 MB"), std::string::npos);
    EXPECT_TRUE(ResourceFork::FlushAll(&errors)) << errors;
    // Told already: closing reports only its own write.
    EXPECT_TRUE(fork->Close()) << fork->Error();
    auto again = ResourceFork::Open(dir_ / "full").Fork();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ResourceCount("snd "), 2);
    EXPECT_EQ(again->GetResource("snd ", 3000), Bytes(kResourceDataAreaLimit / 2 - 4, 3));
}

TEST_F(ResourceForkTest, OpensOfOneFileShareOneFork) {
    const fs::path file = dir_ / "pair";
    ASSERT_TRUE(ResourceFork::Create(file, "????", "????")->Close());
    auto first = ResourceFork::Open(file).Fork();
    auto second = ResourceFork::Open(dir_ / "." / "pair").Fork();
    fs::create_symlink(file, dir_ / "link");
    auto third = ResourceFork::Open(dir_ / "link").Fork();
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
    ASSERT_TRUE(first->AddResource(Text("one"), "snd ", 3000, "a"));
    EXPECT_EQ(second->GetResource("snd ", 3000), Text("one"));
    second->RemoveResource("snd ", 3000);
    ASSERT_TRUE(third->AddResource(Text("two"), "snd ", 3161, "b"));
    first.reset();
    second.reset();
    EXPECT_EQ(ResourceFork::Open(file).Fork()->ResourceCount("snd "), 1);
    // Creating the file again empties the fork that everyone holds.
    auto created = ResourceFork::Create(file, "????", "????");
    EXPECT_EQ(created, third);
    EXPECT_EQ(third->ResourceCount("snd "), 0);
}

// One object per stored fork: a file and its own sidecar name one fork (the sidecar read as an
// AppleDouble file is that fork), in either order, and so do two links to the sidecar.
TEST_F(ResourceForkTest, AFileAndItsSidecarOpenOneFork) {
    const fs::path file = dir_ / "F1";
    ASSERT_TRUE(ResourceFork::Create(file, "????", "????")->Close());
    fs::create_symlink(Sidecar("F1"), dir_ / "sidecar link");
    for (const bool fileFirst : {true, false}) {
        SCOPED_TRACE(fileFirst ? "file first" : "sidecar first");
        auto first = ResourceFork::Open(fileFirst ? file : Sidecar("F1")).Fork();
        auto second = ResourceFork::Open(fileFirst ? Sidecar("F1") : file).Fork();
        auto third = ResourceFork::Open(dir_ / "sidecar link").Fork();
        ASSERT_TRUE(first);
        EXPECT_EQ(first, second);
        EXPECT_EQ(first, third);
        EXPECT_EQ(first->Storage(), fs::canonical(Sidecar("F1")));
        ASSERT_TRUE(first->AddResource(Text("one"), "snd ", 3005, "a"));
        ASSERT_TRUE(second->AddResource(Text("two"), "snd ", 3200, "b"));
        ASSERT_TRUE(ResourceFork::FlushAll());
        // Written back once, the fork is still the one object of the new file.
        EXPECT_EQ(ResourceFork::Open(Sidecar("F1")).Fork(), first);
        first->Close();
        EXPECT_EQ(OnDisk("F1").groups.size(), 1u);
        EXPECT_EQ(OnDisk("F1").groups[0].resources.size(), 2u);
        ASSERT_TRUE(ResourceFork::Create(file, "????", "????")->Close());
    }
}

// A fork read through a link is written back into the file it was read from: the link's
// target's sidecar, or the file a sidecar link leads to; the links stay links.
TEST_F(ResourceForkTest, AForkOpenedThroughALinkIsWrittenBackWhereItWasRead) {
    fs::create_directories(dir_ / "e");
    fs::create_directories(dir_ / "d");
    fs::create_directories(dir_ / "s");
    for (const bool sidecarLinked : {false, true}) {
        SCOPED_TRACE(sidecarLinked ? "sidecar a link" : "file a link");
        const fs::path stored = sidecarLinked ? dir_ / "s" / "._store" : dir_ / "e" / "._real";
        ASSERT_TRUE(ResourceFork::Create(sidecarLinked ? dir_ / "s" / "store" : dir_ / "e" / "real",
                                         "????", "????")
                        ->Close());
        if (sidecarLinked) fs::create_symlink("../s/._store", dir_ / "e" / "._real");
        WriteFile(dir_ / "e" / "real", {});
        fs::create_symlink("../e/real", dir_ / "d" / "out");

        auto fork = ResourceFork::Open(dir_ / "d" / "out").Fork();
        ASSERT_TRUE(fork);
        EXPECT_EQ(fork->Storage(), fs::canonical(stored));
        ASSERT_TRUE(fork->AddResource(Text("new"), "snd ", 3000, "n"));
        ASSERT_TRUE(fork->Close()) << fork->Error();
        const auto found = ReadResourceForkFile(ReadFile(stored));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->content.groups.size(), 1u);
        EXPECT_TRUE(fs::is_symlink(dir_ / "d" / "out"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "d" / "._out")));
        EXPECT_EQ(fs::is_symlink(dir_ / "e" / "._real"), sidecarLinked);
        for (const char* folder : {"d", "e", "s"}) fs::remove_all(dir_ / folder);
        for (const char* folder : {"d", "e", "s"}) fs::create_directories(dir_ / folder);
    }
}

// A new fork takes the names given: a link there, at the file's name or the sidecar's, is
// replaced, and the file it leads to stays as it was, byte for byte; no sidecar appears beside
// it. A fork open from the link's target is not the new one.
TEST_F(ResourceForkTest, ANewForkReplacesALinkAndLeavesItsTarget) {
    fs::create_directories(dir_ / "elsewhere");
    fs::create_directories(dir_ / "out");
    ASSERT_TRUE(ResourceFork::Create(dir_ / "elsewhere" / "precious", "????", "????")->Close());
    WriteFile(dir_ / "elsewhere" / "precious", Text("keep"));
    const Bytes sidecarBefore = ReadFile(dir_ / "elsewhere" / "._precious");
    auto openElsewhere = ResourceFork::Open(dir_ / "elsewhere" / "precious").Fork();
    ASSERT_TRUE(openElsewhere);
    ASSERT_TRUE(openElsewhere->AddResource(Text("held"), "snd ", 1, ""));
    const struct {
        const char* name;
        const char* linked;  // which name in out/ is the link
        const char* target;
    } cases[] = {{"data file a link", "f1", "../elsewhere/precious"},
                 {"sidecar a link", "._f2", "../elsewhere/._precious"},
                 {"a link to nothing", "f3", "../elsewhere/none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.target, dir_ / "out" / c.linked);
        std::string name = c.linked;
        if (name.starts_with("._")) name = name.substr(2);
        const fs::path file = dir_ / "out" / name;
        auto fork = ResourceFork::Create(file, "sfil", "movr");
        ASSERT_TRUE(fork);
        EXPECT_NE(fork, openElsewhere);
        EXPECT_EQ(fork->Storage(), dir_ / "out" / ("._" + name));
        ASSERT_TRUE(fork->AddResource(Text("snd"), "snd ", 3000, "s"));
        ASSERT_TRUE(fork->Close()) << fork->Error();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "out" / ("._" + name))));
        EXPECT_EQ(fs::file_size(file), 0u);
        EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "precious"), Text("keep"));
        EXPECT_EQ(ReadFile(dir_ / "elsewhere" / "._precious"), sidecarBefore);
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "elsewhere" / "none")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "elsewhere" / "._none")));
        EXPECT_EQ(openElsewhere->ResourceCount("snd "), 1);
    }
    openElsewhere->CloseWithoutSaving();
}

TEST_F(ResourceForkTest, ChangesReachTheDiskOnFlushAllAndWhenTheLastHolderLetsGo) {
    const fs::path file = dir_ / "f";
    auto fork = ResourceFork::Create(file, "????", "????");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->AddResource(Text("a"), "snd ", 1, ""));
    EXPECT_TRUE(FolderContents().empty());  // not before the handler ends
    std::string errors;
    ASSERT_TRUE(ResourceFork::FlushAll(&errors)) << errors;
    EXPECT_EQ(OnDisk("f").groups.size(), 1u);

    ASSERT_TRUE(fork->AddResource(Text("b"), "STR ", 2, ""));
    fork.reset();
    EXPECT_EQ(OnDisk("f").groups.size(), 2u);
    EXPECT_EQ(FolderContents(), (std::set<std::string>{"f", "._f"}));
}

TEST_F(ResourceForkTest, AClosedForkAnswersEmptyAndWritesNothing) {
    const fs::path file = dir_ / "f";
    auto fork = ResourceFork::Create(file, "????", "????");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->AddResource(Text("a"), "snd ", 3000, "a"));
    auto holder = fork;  // as the main window keeps it
    ASSERT_TRUE(fork->Close());
    EXPECT_TRUE(holder->IsClosed());
    EXPECT_TRUE(holder->Close());
    const Bytes written = ReadFile(Sidecar("f"));

    EXPECT_EQ(holder->ResourceCount("snd "), 0);
    EXPECT_EQ(holder->ResourceID("snd ", 0), 0);
    EXPECT_TRUE(holder->GetResource("snd ", 3000).empty());
    EXPECT_FALSE(holder->AddResource(Text("b"), "snd ", 3001, "b"));
    holder->RemoveResource("snd ", 3000);
    EXPECT_TRUE(ResourceFork::FlushAll());
    EXPECT_EQ(ReadFile(Sidecar("f")), written);

    auto reopened = ResourceFork::Open(file).Fork();
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, holder);
    EXPECT_FALSE(reopened->IsClosed());
    EXPECT_EQ(reopened->GetResource("snd ", 3000), Text("a"));
    holder.reset();
    fork.reset();
    EXPECT_EQ(ResourceFork::Open(file).Fork(), reopened);
}

TEST_F(ResourceForkTest, CreateWritesNothingUntilTheWholeForkIsWritten) {
    struct Case {
        const char* what;
        bool earlierFiles;
        bool save;
    };
    const Case cases[] = {
        {"earlier files, saved", true, true},
        {"earlier files, not saved", true, false},
        {"new name, saved", false, true},
        {"new name, not saved", false, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("f") + std::to_string(&c - cases);
        const Bytes earlierData = Text("earlier data");
        const Bytes earlierSidecar = Text("earlier sidecar");
        if (c.earlierFiles) {
            WriteFile(dir_ / name, earlierData);
            WriteFile(Sidecar(name), earlierSidecar);
        }
        const auto before = FolderContents();
        auto fork = ResourceFork::Create(dir_ / name, "sfil", "movr");
        ASSERT_TRUE(fork) << c.what;
        ASSERT_TRUE(fork->AddResource(Bytes(100000, 9), "snd ", 3000, "a")) << c.what;
        EXPECT_EQ(fork->ResourceSize("snd ", 3000), 100000) << c.what;
        EXPECT_EQ(FolderContents(), before) << c.what;
        if (c.earlierFiles) {
            EXPECT_EQ(ReadFile(dir_ / name), earlierData) << c.what;
            EXPECT_EQ(ReadFile(Sidecar(name)), earlierSidecar) << c.what;
        }
        if (!c.save) {
            fork->CloseWithoutSaving();
            EXPECT_TRUE(fork->IsClosed()) << c.what;
            fork.reset();
            EXPECT_EQ(FolderContents(), before) << c.what;
            if (c.earlierFiles) {
                EXPECT_EQ(ReadFile(dir_ / name), earlierData) << c.what;
                EXPECT_EQ(ReadFile(Sidecar(name)), earlierSidecar) << c.what;
            }
            continue;
        }
        ASSERT_TRUE(fork->Close()) << fork->Error();
        EXPECT_EQ(fs::file_size(dir_ / name), 0u) << c.what;
        const auto content = OnDisk(name);
        ASSERT_EQ(content.groups.size(), 1u) << c.what;
        EXPECT_EQ(content.groups[0].resources[0].data, Bytes(100000, 9)) << c.what;
    }
    // Nothing else was left in the folder: no temporary or moved-aside files.
    EXPECT_EQ(FolderContents(), (std::set<std::string>{"f0", "._f0", "f1", "._f1", "f2", "._f2"}));
}

TEST_F(ResourceForkTest, CreateRefusesWhatCannotBeCreatedWithoutWriting) {
    fs::create_directory(dir_ / "folder");
    fs::create_directory(dir_ / "._sidecarIsAFolder");
    EXPECT_FALSE(ResourceFork::Create(dir_ / "missing" / "f", "????", "????"));
    EXPECT_FALSE(ResourceFork::Create(dir_ / "folder", "????", "????"));
    EXPECT_FALSE(ResourceFork::Create(dir_ / "sidecarIsAFolder", "????", "????"));
    WriteFile(dir_ / "file", Text("x"));
    EXPECT_FALSE(ResourceFork::Create(dir_ / "file" / "f", "????", "????"));
    EXPECT_EQ(FolderContents(), (std::set<std::string>{"folder", "._sidecarIsAFolder", "file"}));
}

TEST_F(ResourceForkTest, ResourceDataAndSizeAnswerWithoutACopy) {
    auto fork = ResourceFork::Create(dir_ / "f", "????", "????");
    ASSERT_TRUE(fork);
    Bytes data = Text("sound bytes");
    const std::uint8_t* held = data.data();
    ASSERT_TRUE(fork->AddResource(std::move(data), "snd ", 3000, "a"));
    ASSERT_TRUE(fork->AddResource(Bytes{}, "snd ", 3001, "empty"));
    const auto view = fork->ResourceData("snd ", 3000);
    EXPECT_EQ(view.data(), held);  // taken over, not copied
    EXPECT_EQ(Bytes(view.begin(), view.end()), Text("sound bytes"));
    EXPECT_EQ(fork->ResourceSize("snd ", 3000), 11);
    EXPECT_EQ(fork->ResourceSize("snd ", 3001), 0);
    EXPECT_EQ(fork->ResourceSize("snd ", 2999), 0);
    EXPECT_EQ(fork->ResourceSize("snd", 3000), 0);
    EXPECT_TRUE(fork->ResourceData("STR ", 3000).empty());
    ASSERT_TRUE(fork->Close());
    EXPECT_EQ(fork->ResourceSize("snd ", 3000), 0);
}

// A folder that cannot be written to. Root writes anywhere, so root tries as user nobody.
class Unwritable {
  public:
    explicit Unwritable(const fs::path& folder) : folder_(folder) {
        fs::permissions(folder_,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        if (::geteuid() == 0) asRoot_ = ::seteuid(65534) == 0;
    }
    ~Unwritable() {
        if (asRoot_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
        fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
    }
    bool Works() const { return ::geteuid() != 0; }

  private:
    fs::path folder_;
    bool asRoot_ = false;
};

// A fork "f" saved with one resource, and a second one added since: the write to come.
struct PendingWrite {
    std::shared_ptr<ResourceFork> fork;
    Bytes before;  // the sidecar as saved
};

PendingWrite ForkWithPendingChange(const fs::path& file, const Bytes& pending) {
    PendingWrite result;
    result.fork = ResourceFork::Create(file, "sfil", "movr");
    EXPECT_TRUE(result.fork);
    if (!result.fork) return result;
    EXPECT_TRUE(result.fork->AddResource(Text("kept"), "snd ", 3000, "kept"));
    EXPECT_TRUE(ResourceFork::FlushAll());
    result.before = ReadFile(AppleDoublePath(file));
    EXPECT_TRUE(result.fork->AddResource(pending, "snd ", 3001, "lost"));
    return result;
}

// A write back that fails leaves the file whole and is told; what was told stays true: the change
// is dropped from the fork, which holds what its file holds again, so that no later write puts
// it in place. A fork whose file cannot be read again either is closed, and says so.
TEST_F(ResourceForkTest, AFailedWriteLeavesTheOldForkWholeAndDropsTheChange) {
    // The user the test writes as (nobody with root's groups, when it runs as root) may read the
    // folder.
    fs::permissions(dir_, fs::perms::group_read | fs::perms::group_exec, fs::perm_options::add);
    for (const bool readableAgain : {true, false}) {
        SCOPED_TRACE(readableAgain ? "read again" : "not readable again");
        const fs::path file = dir_ / (readableAgain ? "f" : "g");
        const auto [fork, before] = ForkWithPendingChange(file, Text("lost"));
        ASSERT_TRUE(fork);
        if (!readableAgain) fs::permissions(Sidecar(file.filename().string()), fs::perms::none);
        {
            Unwritable folder(dir_);
            if (!folder.Works()) GTEST_SKIP() << "cannot take write access away";
            std::string errors;
            EXPECT_FALSE(ResourceFork::FlushAll(&errors));
            EXPECT_NE(errors.find("The resource fork of " + rt::Quoted(file) + " was not saved"),
                      std::string::npos)
                << errors;
            EXPECT_FALSE(ResourceFork::Create(dir_ / "new", "????", "????"));
            if (readableAgain) {
                EXPECT_NE(errors.find("The change was dropped"), std::string::npos) << errors;
                EXPECT_FALSE(fork->IsClosed());
                EXPECT_EQ(fork->ResourceSize("snd ", 3001), 0);
                EXPECT_EQ(fork->GetResource("snd ", 3000), Text("kept"));
            } else {
                EXPECT_NE(errors.find("cannot be read again either, so the fork is closed"),
                          std::string::npos)
                    << errors;
                EXPECT_TRUE(fork->IsClosed());
            }
        }
        // Nothing is left to write once the folder takes files again.
        EXPECT_TRUE(ResourceFork::FlushAll());
        EXPECT_TRUE(fork->Close());
        fs::permissions(Sidecar(file.filename().string()),
                        fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadFile(Sidecar(file.filename().string())), before);
    }
    EXPECT_EQ(FolderContents(), (std::set<std::string>{"f", "._f", "g", "._g"}));
    EXPECT_FALSE(ResourceFork::Create(dir_ / "missing" / "f", "????", "????"));
}

TEST_F(ResourceForkTest, AWriteCutShortLeavesTheOldForkWhole) {
    const auto [fork, before] = ForkWithPendingChange(dir_ / "f", Bytes(100000, 7));
    ASSERT_TRUE(fork);
    // As on a full disk: files may not grow beyond 4 KiB for a moment.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool closed = fork->Close();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(fork->Error().empty());
    EXPECT_EQ(ReadFile(Sidecar("f")), before);
    EXPECT_EQ(FolderContents(), (std::set<std::string>{"f", "._f"}));
}

// The test as user nobody in a folder with the sticky bit, where only a file's owner may replace
// it: a file left to root cannot be replaced, one given to nobody can. Root only.
class AsNobodyInStickyFolder {
  public:
    explicit AsNobodyInStickyFolder(const fs::path& folder) : folder_(folder) {
        fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);
        works_ = ::geteuid() == 0 && ::seteuid(kNobody) == 0;
    }
    ~AsNobodyInStickyFolder() {
        if (works_) {
            EXPECT_EQ(::seteuid(0), 0);
        }
        fs::permissions(folder_,
                        fs::perms::sticky_bit | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    bool Works() const { return works_; }
    static void GiveToNobody(const fs::path& file) {
        EXPECT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }

  private:
    static constexpr uid_t kNobody = 65534;
    fs::path folder_;
    bool works_ = false;
};

// A new fork over earlier files: its sidecar and its emptied data file take their places
// together or not at all, whichever of the two fails.
TEST_F(ResourceForkTest, ANewForkThatCannotBeWrittenWholeLeavesBothFilesAsTheyWere) {
    struct Case {
        std::string what;
        bool earlierSidecar;
        bool asAnotherUser;      // as nobody in a sticky folder: root's files stay root's
        std::int64_t sizeLimit;  // above 0: files may not grow beyond it
        std::function<void(const fs::path& data, const fs::path& sidecar)> prepare;
    };
    const std::vector<Case> cases = {
        {"the data file's name became a folder", true, false, 0,
         [](const fs::path& data, const fs::path&) {
             fs::remove(data);
             fs::create_directory(data);
         }},
        {"the sidecar does not fit on the disk", true, false, 4096, {}},
        {"the data file cannot be replaced", true, true, 0,
         [](const fs::path&, const fs::path& sidecar) {
             AsNobodyInStickyFolder::GiveToNobody(sidecar);
         }},
        {"the data file cannot be replaced, no earlier sidecar", false, true, 0, {}},
        {"the sidecar cannot be replaced", true, true, 0,
         [](const fs::path& data, const fs::path&) { AsNobodyInStickyFolder::GiveToNobody(data); }},
    };
    const Bytes earlierData = Text("earlier data");
    const Bytes earlierSidecar = Text("earlier sidecar");
    for (const bool unnamed : {true, false}) {
        BinaryStream::UseUnnamedTemporaryFiles(unnamed);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what +
                         (unnamed ? ", unnamed temporary files" : ", named temporary files"));
            // Appended: g++ 12 at -O3 sees a bogus overlap in "u" + std::string.
            std::string name = unnamed ? "u" : "n";
            name += std::to_string(&c - cases.data());
            const fs::path data = dir_ / name;
            WriteFile(data, earlierData);
            if (c.earlierSidecar) WriteFile(Sidecar(name), earlierSidecar);
            auto fork = ResourceFork::Create(data, "sfil", "movr");
            ASSERT_TRUE(fork);
            ASSERT_TRUE(fork->AddResource(Bytes(100000, 9), "snd ", 3000, "new"));
            if (c.prepare) c.prepare(data, Sidecar(name));
            const auto before = FolderContents();
            bool closed = false;
            {
                std::optional<AsNobodyInStickyFolder> nobody;
                if (c.asAnotherUser) nobody.emplace(dir_);
                std::optional<LimitedFileSize> limit;
                if (c.sizeLimit > 0) limit.emplace(c.sizeLimit);
                if (nobody && !nobody->Works()) {
                    fork->CloseWithoutSaving();
                    continue;  // needs root
                }
                closed = fork->Close();
            }
            EXPECT_FALSE(closed);
            EXPECT_NE(fork->Error().find("was not saved"), std::string::npos) << fork->Error();
            EXPECT_EQ(FolderContents(), before);  // nothing left behind, nothing gone
            if (fs::is_directory(data)) {
                EXPECT_TRUE(fs::is_empty(data));
            } else {
                EXPECT_EQ(ReadFile(data), earlierData);
            }
            if (c.earlierSidecar) {
                EXPECT_EQ(ReadFile(Sidecar(name)), earlierSidecar);
            }
        }
    }
    BinaryStream::UseUnnamedTemporaryFiles(true);
}

// A format 1 'snd ' with a standard sound header and eight 8-bit samples.
Bytes SmallSnd() {
    Bytes snd;
    fixtures::Append(snd, 2, 1);       // format
    fixtures::Append(snd, 2, 1);       // one data type
    fixtures::Append(snd, 2, 5);       // sampled sound
    fixtures::Append(snd, 4, 0x80);    // mono
    fixtures::Append(snd, 2, 1);       // one command
    fixtures::Append(snd, 2, 0x8051);  // bufferCmd, header at an offset
    fixtures::Append(snd, 2, 0);
    fixtures::Append(snd, 4, 20);
    fixtures::Append(snd, 4, 0);           // samples follow the header
    fixtures::Append(snd, 4, 8);           // sample count
    fixtures::Append(snd, 4, 0x56EE8BA3);  // 22254.5454 Hz
    fixtures::Append(snd, 4, 0);
    fixtures::Append(snd, 4, 0);
    fixtures::Append(snd, 1, 0);  // standard header
    fixtures::Append(snd, 1, 60);
    for (std::uint64_t i = 0; i < 8; ++i) fixtures::Append(snd, 1, 0x80 + i * 8);
    return snd;
}

TEST_F(ResourceForkTest, GetSoundDecodesTheSndResource) {
    auto fork = ResourceFork::Create(dir_ / "f", "????", "????");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->AddResource(SmallSnd(), "snd ", 3000, "CC2Sound0"));
    ASSERT_TRUE(fork->AddResource(SmallSnd(), "STR ", 3001, ""));
    // An 'snd ' resource that is there but holds nothing.
    ASSERT_TRUE(fork->AddResource(Bytes{}, "snd ", 3002, ""));
    const auto sound = fork->GetSound(3000);
    ASSERT_TRUE(sound);
    EXPECT_EQ((*sound)->Frames(), 8);
    const auto refusal = [&](std::int32_t id) {
        const auto none = fork->GetSound(id);
        EXPECT_FALSE(none) << id;
        return none ? SndRefusal::Kind{} : none.Refusal().kind;
    };
    EXPECT_EQ(refusal(3001), SndRefusal::Kind::kNoResource);  // not an 'snd ' resource
    EXPECT_EQ(refusal(2999), SndRefusal::Kind::kNoResource);
    EXPECT_EQ(refusal(3002), SndRefusal::Kind::kNoSoundHeader);
    ASSERT_TRUE(fork->Close());
    EXPECT_EQ(refusal(3000), SndRefusal::Kind::kNoResource);
}

// Runs call in a child whose address space is 1 GiB, far less than the big files the tests give
// it: the exit status is what call returned, 2 when it ran out of memory, 3 when the limit could
// not be set, -1 when the child did not finish.
int ExitUnderAddressLimit(const std::function<int()>& call) {
    const BoundedOutcome outcome = RunInBoundedChild([&] {
        const rlimit limit{1ull << 30, 1ull << 30};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
        try {
            return call();
        } catch (...) {
            return 2;  // std::bad_alloc: the file was being read whole
        }
    });
    return outcome.finished ? outcome.result : -1;
}

// The first bytes of a file of fileSize bytes that declares a resource fork of (nearly) its whole
// length, in each layout a fork is looked for in.
struct HugeForkHead {
    const char* what;
    bool sidecar;  // written as the sidecar of a small file rather than as the file itself
    Bytes head;
};

std::vector<HugeForkHead> HugeForkHeads(std::uint64_t fileSize) {
    const auto apple = [&](std::uint32_t magic) {
        Bytes head(38, 0);
        fixtures::Put(head, 0, 4, magic);
        fixtures::Put(head, 4, 4, 0x00020000);
        fixtures::Put(head, 24, 2, 1);
        fixtures::Put(head, 26, 4, 2);  // the resource fork entry
        fixtures::Put(head, 30, 4, 38);
        fixtures::Put(head, 34, 4, fileSize - 38);
        return head;
    };
    Bytes macBinary(128, 0);
    fixtures::Put(macBinary, 1, 1, 3);
    std::copy_n("big", 3, macBinary.begin() + 2);
    fixtures::Put(macBinary, 87, 4, fileSize - 128);  // no data fork, then the fork
    Bytes bare(256, 0);
    fixtures::Put(bare, 0, 4, 256);
    fixtures::Put(bare, 4, 4, fileSize - 1024);
    fixtures::Put(bare, 8, 4, fileSize - 1024 - 256);
    fixtures::Put(bare, 12, 4, 1024);
    return {
        {"AppleDouble sidecar", true, apple(0x00051607)},
        {"AppleSingle file", false, apple(0x00051600)},
        {"MacBinary file", false, macBinary},
        {"bare fork file", false, bare},
    };
}

// Sparse files of 3 GiB that hold a few KB: a fork declared that long is refused before it is
// read. The open runs in a child whose address space is far smaller than the file, so reading
// it whole could not succeed there.
TEST_F(ResourceForkTest, AForkDeclaredLongerThanAForkCanBeIsNotRead) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    constexpr std::uint64_t kFileSize = 3ull << 30;
    for (const auto& [what, sidecar, head] : HugeForkHeads(kFileSize)) {
        const fs::path file = dir_ / "big";
        const fs::path holder = sidecar ? Sidecar("big") : file;
        WriteFile(file, Text("data"));
        WriteFile(holder, head);
        ASSERT_EQ(::truncate(holder.c_str(), static_cast<off_t>(kFileSize)), 0) << what;
        const int status =
            ExitUnderAddressLimit([&] { return ResourceFork::Open(file).Fork() ? 1 : 0; });
        EXPECT_EQ(status, 0) << what << " (1: a fork was found, 2: out of memory)";
        fs::remove(file);
        fs::remove(holder);
    }
}

// A fork whose 2,700 references all point at one block of 16 MiB is refused at the second
// reference: reading it must not cost 2,700 copies of the block, which the child's address space
// could not hold.
TEST_F(ResourceForkTest, ManyReferencesToOneBigBlockAreRefusedWithoutCopies) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    Bytes block;
    fixtures::Append(block, 4, kResourceDataAreaLimit - 4);
    block.resize(kResourceDataAreaLimit, 0x5A);
    const fs::path file = dir_ / "shared";
    WriteFile(file, fixtures::ForkOverData(block, {{"snd ", std::vector<std::size_t>(2700, 0)}}));
    const int status = ExitUnderAddressLimit([&] {
        const OpenedFork opened = ResourceFork::Open(file);
        if (opened) return 1;
        return opened.Reason() == Quoted(fs::canonical(file)) +
                                      " holds no readable resource fork: the resource fork is "
                                      "damaged (resources share data)."
                   ? 0
                   : 4;
    });
    EXPECT_EQ(status, 0) << "1: a fork was read, 2: out of memory, 4: another reason";
}

// A container whose data fork is dataLength bytes, nearly all of it a hole in the file: marked
// regions at its start, amid it and at its end, then a small fork (and for MacBinary a comment).
struct HugeDataForkFile {
    const char* what;
    std::uint64_t size;
    std::uint64_t dataOffset;
    std::vector<std::pair<std::uint64_t, Bytes>> marks;   // offsets in the data fork
    std::vector<std::pair<std::uint64_t, Bytes>> pieces;  // offsets in the file
};

std::vector<HugeDataForkFile> HugeDataForkFiles(std::uint64_t dataLength, const Bytes& fork) {
    const auto pad = [](std::uint64_t size) { return (size + 127) / 128 * 128; };
    std::vector<std::pair<std::uint64_t, Bytes>> marks;
    for (const std::uint64_t at : {std::uint64_t{0}, dataLength / 2 + 7, dataLength - 64}) {
        marks.emplace_back(at, fixtures::RandomBytes(64, static_cast<unsigned>(at)));
    }
    const auto file = [&](const char* what, std::uint64_t size, std::uint64_t dataOffset,
                          std::vector<std::pair<std::uint64_t, Bytes>> pieces) {
        for (const auto& [at, bytes] : marks) pieces.emplace_back(dataOffset + at, bytes);
        return HugeDataForkFile{what, size, dataOffset, marks, std::move(pieces)};
    };

    // A name, the data fork, the fork.
    Bytes apple = fixtures::AppleFile(0x00051600, {{3, Text("big")}, {1, {}}, {2, {}}});
    const std::uint64_t appleData = apple.size();
    fixtures::Put(apple, 26 + 12 + 4, 4, appleData);
    fixtures::Put(apple, 26 + 12 + 8, 4, dataLength);
    fixtures::Put(apple, 26 + 24 + 4, 4, appleData + dataLength);
    fixtures::Put(apple, 26 + 24 + 8, 4, fork.size());

    const Bytes comment = Text("a comment");
    Bytes macBinary = fixtures::MacBinaryFile(2, {}, fork, "a comment");
    macBinary.resize(128);
    fixtures::Put(macBinary, 83, 4, dataLength);
    fixtures::Put(macBinary, 124, 2, fixtures::MacBinaryCrc(macBinary, 124));
    const std::uint64_t macFork = 128 + pad(dataLength);
    const std::uint64_t macComment = pad(macFork + fork.size());

    return {
        file("AppleSingle", appleData + dataLength + fork.size(), appleData,
             {{0, apple}, {appleData + dataLength, fork}}),
        file("MacBinary II", macComment + comment.size(), 128,
             {{0, macBinary}, {macFork, fork}, {macComment, comment}}),
    };
}

void WriteSparse(const fs::path& path, const HugeDataForkFile& file) {
    { std::ofstream created(path, std::ios::binary | std::ios::trunc); }
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(file.size)), 0) << file.what;
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto& [at, bytes] : file.pieces) {
        out.seekp(static_cast<std::streamoff>(at));
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(out.good()) << file.what;
}

Bytes ReadAt(const fs::path& path, std::uint64_t offset, std::uint64_t length) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    Bytes bytes(length);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// Opening the fork of a 3 GiB container reads the head and the fork, never its data fork: the
// open runs in a child whose address space is far smaller than the file.
TEST_F(ResourceForkTest, AContainerWithAHugeDataForkOpensWithoutReadingIt) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    const Bytes fork = fixtures::HandMadeFork(fixtures::SampleResources());
    for (const auto& huge : HugeDataForkFiles(3ull << 30, fork)) {
        const fs::path file = dir_ / "big";
        WriteSparse(file, huge);
        const int status = ExitUnderAddressLimit([&] {
            const auto opened = ResourceFork::Open(file).Fork();
            if (!opened) return 1;
            const bool read = opened->ResourceCount("snd ") == 2 &&
                              opened->GetResource("snd ", 3001) == Text("second") &&
                              opened->ResourceName("snd ", 1) ==
                                  "Gr\xC3\xBC\xC3\x9F"
                                  "e";
            opened->CloseWithoutSaving();
            return read ? 0 : 4;
        });
        EXPECT_EQ(status, 0) << huge.what
                             << " (1: no fork found, 2: out of memory, 4: resources misread)";
        fs::remove(file);
    }
}

// A changed fork of a big container is written back with the container's other parts copied
// from the file as it was read: the data fork and the comment come through intact, and the file
// as replaced meanwhile does not get into the new one.
TEST_F(ResourceForkTest, AContainerWithABigDataForkKeepsItWhenItsForkIsWrittenBack) {
    const Bytes fork = fixtures::HandMadeFork(fixtures::SampleResources());
    constexpr std::uint64_t kDataLength = 300ull << 20;
    for (const auto& huge : HugeDataForkFiles(kDataLength, fork)) {
        const fs::path file = dir_ / "big";
        WriteSparse(file, huge);
        auto opened = ResourceFork::Open(file).Fork();
        ASSERT_TRUE(opened) << huge.what;
        ASSERT_TRUE(opened->AddResource(Text("new"), "snd ", 3002, "added")) << huge.what;
        // Another program puts a file of its own in place of the one read.
        fs::rename(file, dir_ / "moved");
        WriteFile(file, Text("another file"));
        ASSERT_TRUE(opened->Close()) << huge.what << ": " << opened->Error();
        fs::remove(dir_ / "moved");

        // The layout read with nothing but its published description.
        const Bytes head = ReadAt(file, 0, 128);
        std::uint64_t dataOffset = 0, dataLength = 0, forkOffset = 0, forkLength = 0;
        if (huge.dataOffset == 128) {  // MacBinary
            ASSERT_EQ(head.size(), 128u) << huge.what;
            EXPECT_EQ(Get(head, 124, 2), fixtures::MacBinaryCrc(head, 124)) << huge.what;
            dataOffset = 128;
            dataLength = Get(head, 83, 4);
            forkOffset = 128 + (dataLength + 127) / 128 * 128;
            forkLength = Get(head, 87, 4);
            const std::uint64_t comment = (forkOffset + forkLength + 127) / 128 * 128;
            EXPECT_EQ(Get(head, 99, 2), 9u) << huge.what;
            EXPECT_EQ(ReadAt(file, comment, 100), Text("a comment")) << huge.what;
        } else {
            EXPECT_EQ(Get(head, 0, 4), 0x00051600u) << huge.what;
            ASSERT_EQ(Get(head, 24, 2), 3u) << huge.what;
            for (std::size_t i = 0; i < 3; ++i) {
                const std::uint64_t id = Get(head, 26 + 12 * i, 4);
                const std::uint64_t offset = Get(head, 26 + 12 * i + 4, 4);
                const std::uint64_t length = Get(head, 26 + 12 * i + 8, 4);
                if (id == 1) std::tie(dataOffset, dataLength) = std::pair(offset, length);
                if (id == 2) std::tie(forkOffset, forkLength) = std::pair(offset, length);
                if (id == 3) {
                    EXPECT_EQ(ReadAt(file, offset, length), Text("big")) << huge.what;
                }
            }
            EXPECT_EQ(fs::file_size(file), forkOffset + forkLength) << huge.what;
        }
        EXPECT_EQ(dataOffset, huge.dataOffset) << huge.what;
        ASSERT_EQ(dataLength, kDataLength) << huge.what;
        for (const auto& [at, bytes] : huge.marks) {
            EXPECT_EQ(ReadAt(file, dataOffset + at, bytes.size()), bytes)
                << huge.what << " at " << at;
        }
        EXPECT_EQ(ReadAt(file, dataOffset + kDataLength / 4, 16), Bytes(16, 0)) << huge.what;

        const Bytes forkRead = ReadAt(file, forkOffset, forkLength);
        const auto written =
            forklayout::ParseResourceFork(forklayout::Bytes(forkRead.begin(), forkRead.end()));
        ASSERT_TRUE(written.error.empty()) << huge.what << ": " << written.error;
        ASSERT_NE(written.Find("snd ", 3002), nullptr) << huge.what;
        EXPECT_EQ(written.Find("snd ", 3002)->data, forklayout::Bytes({'n', 'e', 'w'}))
            << huge.what;
        EXPECT_EQ(written.Find("snd ", 3002)->name, "added") << huge.what;
        EXPECT_EQ(written.OfType("snd ").size(), 3u) << huge.what;
        fs::remove(file);
    }
}

// Containers whose data fork lies beyond the head that a fork's reader keeps: a write back
// copies it from the file.
std::vector<std::pair<const char*, Bytes>> ContainersWithPartsBeyondTheHead() {
    const Bytes fork = fixtures::HandMadeFork(fixtures::SampleResources());
    const Bytes dataFork = fixtures::RandomBytes(3 * kForkProbeSize, 5);
    return {
        {"AppleSingle", fixtures::AppleFile(0x00051600, {{1, dataFork}, {2, fork}})},
        {"MacBinary II", fixtures::MacBinaryFile(2, dataFork, fork, "a comment")},
    };
}

// A container made shorter in place after its fork was read cannot give its other parts to the
// write back: the fork is not saved, and the file is left as it is rather than filled up.
TEST_F(ResourceForkTest, AContainerCutShortSinceItWasReadIsNotWrittenBack) {
    const auto files = ContainersWithPartsBeyondTheHead();
    for (const auto& [what, bytes] : files) {
        const fs::path file = dir_ / what;
        WriteFile(file, bytes);
        auto opened = ResourceFork::Open(file).Fork();
        ASSERT_TRUE(opened) << what;
        ASSERT_TRUE(opened->AddResource(Text("new"), "snd ", 3002, "")) << what;
        ASSERT_EQ(::truncate(file.c_str(), 2 * kForkProbeSize), 0) << what;
        EXPECT_FALSE(opened->Close()) << what;
        EXPECT_NE(opened->Error().find("was not saved"), std::string::npos) << opened->Error();
        EXPECT_EQ(ReadFile(file), Bytes(bytes.begin(), bytes.begin() + 2 * kForkProbeSize)) << what;
    }
}

// The fixture files of the other layouts, written back into themselves.
TEST_F(ResourceForkTest, ForksInOtherLayoutsAreWrittenBackInPlace) {
    const Bytes fork = fixtures::HandMadeFork(fixtures::SampleResources(), 0x0080);
    const Bytes dataFork = Text("the data fork");
    const std::pair<const char*, Bytes> files[] = {
        {"AppleSingle",
         fixtures::AppleFile(0x00051600, {{3, Text("name")}, {1, dataFork}, {2, fork}})},
        {"AppleDouble", fixtures::AppleFile(0x00051607, {{9, Bytes(32, 0)}, {2, fork}})},
        {"MacBinary I", fixtures::MacBinaryFile(1, dataFork, fork)},
        {"MacBinary II", fixtures::MacBinaryFile(2, dataFork, fork, "comment")},
        {"MacBinary III", fixtures::MacBinaryFile(3, dataFork, fork)},
        {"bare fork", fork},
        {"AppleSingle with 400 entries",
         fixtures::AppleFile(0x00051600, fixtures::ManyEntries(400, fork))},
        {"MacBinary II, reserved map bytes of neither kind",
         fixtures::MacBinaryFile(2, dataFork, fixtures::WithReservedMapBytes(fork))},
    };
    for (const auto& [what, bytes] : files) {
        const fs::path file = dir_ / what;
        WriteFile(file, bytes);
        auto opened = ResourceFork::Open(file).Fork();
        ASSERT_TRUE(opened) << what;
        ASSERT_EQ(opened->ResourceCount("snd "), 2) << what;
        EXPECT_EQ(opened->ResourceName("snd ", 1),
                  "Gr\xC3\xBC\xC3\x9F"
                  "e")
            << what;
        EXPECT_EQ(opened->ResourceID("STR ", 0), -16396) << what;
        ASSERT_TRUE(opened->AddResource(Text("new"), "snd ", 3002, "newSound2")) << what;
        ASSERT_TRUE(opened->Close()) << opened->Error();

        EXPECT_FALSE(fs::exists(Sidecar(what))) << what;
        const Bytes after = ReadFile(file);
        const auto before = ReadResourceForkFile(bytes);
        const auto found = ReadResourceForkFile(after);
        ASSERT_TRUE(found) << what;
        EXPECT_EQ(found->location.layout, before->location.layout) << what;
        EXPECT_EQ(found->content.attributes, 0x0080) << what;
        EXPECT_EQ(found->content.groups[1].resources[0].attributes, 0x20) << what;
        // What lay before the fork is still there (lengths and CRC aside).
        if (std::string(what) == "AppleSingle") {
            const auto entries = AppleEntries(after, 0x00051600);
            EXPECT_EQ(entries.size(), 3u);
            EXPECT_EQ(entries.at(1), dataFork);
            EXPECT_EQ(entries.at(3), Text("name"));
        }
        if (std::string(what).starts_with("Apple")) {
            const auto magic = static_cast<std::uint32_t>(Get(bytes, 0, 4));
            auto entries = AppleEntries(after, magic);
            auto expected = AppleEntries(bytes, magic);
            entries.erase(2);
            expected.erase(2);
            EXPECT_TRUE(entries == expected) << what;
        }
        if (std::string(what).starts_with("MacBinary")) {
            EXPECT_TRUE(std::equal(dataFork.begin(), dataFork.end(), after.begin() + 128)) << what;
        }
        auto again = ResourceFork::Open(file).Fork();
        ASSERT_TRUE(again) << what;
        EXPECT_EQ(again->ResourceCount("snd "), 3) << what;
        EXPECT_EQ(again->GetResource("snd ", 3002), Text("new")) << what;
    }
}

// A fork's resources listed by type, ID, name (UTF-8; empty when it has none) and data.
using Listed = std::tuple<std::string, int, std::string, std::string>;

std::vector<Listed> TheirListing(const forklayout::Fork& fork) {
    std::vector<Listed> listed;
    for (const auto& r : fork.resources) {
        listed.emplace_back(r.type, r.id, MacRomanToUtf8(r.name.value_or("")),
                            std::string(r.data.begin(), r.data.end()));
    }
    return listed;
}

// The same, as our reader finds it, for the types of like in their order.
std::vector<Listed> OurListing(const fs::path& file, const std::vector<Listed>& like) {
    std::vector<std::string> types;
    for (const auto& r : like) {
        if (std::find(types.begin(), types.end(), std::get<0>(r)) == types.end()) {
            types.push_back(std::get<0>(r));
        }
    }
    std::vector<Listed> listed;
    const auto fork = ResourceFork::Open(file).Fork();
    if (!fork) return listed;
    for (const auto& type : types) {
        for (std::int32_t i = 0; i < fork->ResourceCount(type); ++i) {
            const std::int32_t id = fork->ResourceID(type, i);
            const Bytes data = fork->GetResource(type, id);
            listed.emplace_back(type, id, fork->ResourceName(type, i),
                                std::string(data.begin(), data.end()));
        }
    }
    fork->CloseWithoutSaving();
    return listed;
}

// Sidecars as other programs write them: an entry table that runs on past the first 4096 bytes,
// a fork whose map holds anything in the bytes nothing reads. Each opens with the resources the
// independent reader finds; a resource added is written back with the sidecar's other entries as
// they were. Such a fork as a file of its own, a bare fork that only its shape tells from other
// files, is still no fork.
TEST_F(ResourceForkTest, SidecarsOfOtherProgramsOpenAndAreWrittenBack) {
    const Bytes named = fixtures::HandMadeFork(fixtures::SampleResources());
    const Bytes unnamed = fixtures::HandMadeFork(fixtures::UnnamedResources());
    Bytes finderInfo = Text("sfilmovr");
    finderInfo.resize(32, 0);
    const struct {
        const char* what;
        Bytes fork;
        std::size_t entries;
        bool bareIsAFork;
    } cases[] = {
        {"400 entries", named, 400, true},
        {"65535 entries", named, 65535, true},
        {"reserved map bytes", fixtures::WithReservedMapBytes(named), 2, false},
        {"name list offset beyond the map, no names", fixtures::WithNameListOffset(unnamed, 0x7000),
         2, false},
        {"both, 400 entries",
         fixtures::WithReservedMapBytes(fixtures::WithNameListOffset(unnamed, 0x7000)), 400, false},
    };
    for (const auto& c : cases) {
        const fs::path file = dir_ / c.what;
        WriteFile(file, Text("the data fork"));
        const Bytes sidecar =
            fixtures::AppleFile(0x00051607, fixtures::ManyEntries(c.entries, c.fork, finderInfo));
        WriteFile(Sidecar(c.what), sidecar);
        const forklayout::Fork theirs = forklayout::ReadSidecar(file);
        ASSERT_EQ(theirs.error, "") << c.what;
        auto listed = TheirListing(theirs);
        EXPECT_EQ(OurListing(file, listed), listed) << c.what;

        auto opened = ResourceFork::Open(file).Fork();
        ASSERT_TRUE(opened) << c.what;
        ASSERT_TRUE(opened->AddResource(Text("new"), "snd ", 3002, "added")) << c.what;
        ASSERT_TRUE(opened->Close()) << c.what << ": " << opened->Error();

        const Bytes after = ReadFile(Sidecar(c.what));
        EXPECT_EQ(Get(after, 24, 2), c.entries) << c.what;
        auto entriesBefore = AppleEntries(sidecar);
        auto entriesAfter = AppleEntries(after);
        entriesBefore.erase(2);
        entriesAfter.erase(2);
        EXPECT_TRUE(entriesAfter == entriesBefore) << c.what;
        // The new resource goes last of its type.
        const auto lastSound = std::find_if(listed.rbegin(), listed.rend(), [](const Listed& r) {
            return std::get<0>(r) == "snd ";
        });
        listed.insert(lastSound.base(), {"snd ", 3002, "added", "new"});
        const forklayout::Fork theirsAfter = forklayout::ReadSidecar(file);
        ASSERT_EQ(theirsAfter.error, "") << c.what;
        EXPECT_EQ(TheirListing(theirsAfter), listed) << c.what;
        EXPECT_EQ(OurListing(file, listed), listed) << c.what;

        const fs::path bare = dir_ / (std::string("bare ") + c.what);
        WriteFile(bare, c.fork);
        EXPECT_EQ(ResourceFork::Open(bare).Fork() != nullptr, c.bareIsAFork) << c.what;
    }
}

// A fork made elsewhere, in each layout that a fork is read from and written back into.
struct ForkInLayout {
    const char* what;
    forklayout::Container container;
    Bytes holder;  // the file that holds the fork
    bool sidecar;  // the holder is the AppleDouble sidecar of a data file
};

std::vector<ForkInLayout> InEveryLayout(const Bytes& fork) {
    using forklayout::Container;
    const Bytes dataFork = Text("the data fork");
    return {
        {"AppleDouble sidecar", Container::kAppleDouble,
         fixtures::AppleFile(0x00051607, {{9, Bytes(32, 0)}, {2, fork}}), true},
        {"AppleSingle", Container::kAppleSingle,
         fixtures::AppleFile(0x00051600, {{3, Text("name")}, {1, dataFork}, {2, fork}}), false},
        {"MacBinary II", Container::kMacBinary,
         fixtures::MacBinaryFile(2, dataFork, fork, "comment"), false},
        {"bare fork", Container::kBareFork, fork, false},
    };
}

// The layout's files written into folder, the fork opened and shown to look, the resource 'snd '
// 3002 "added" added and the fork closed: the file that holds the fork as written back.
forklayout::Bytes WrittenBackWithAResource(const fs::path& folder, const ForkInLayout& layout,
                                           const std::function<void(ResourceFork&)>& look) {
    const fs::path file = folder / layout.what;
    const fs::path holder = layout.sidecar ? AppleDoublePath(file) : file;
    if (layout.sidecar) WriteFile(file, Text("the data fork"));
    WriteFile(holder, layout.holder);
    const OpenedFork opened = ResourceFork::Open(file);
    if (!opened) {
        ADD_FAILURE() << layout.what << ": " << opened.Reason();
        return {};
    }
    look(*opened);
    EXPECT_TRUE(opened->AddResource(Text("new"), "snd ", 3002, "added")) << layout.what;
    EXPECT_TRUE(opened->Close()) << layout.what << ": " << opened->Error();
    return forklayout::ReadAll(holder);
}

// The sample resources with 'snd ' 3002 "added" after the other sounds, listed.
std::vector<Listed> SampleListingWithTheAddedResource() {
    return {
        {"snd ", 3000, "CC2Sound0", "first sound"},
        {"snd ", 3001,
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         "second"},
        {"snd ", 3002, "added", "new"},
        {"STR ", -16396, "",
         "\x0E"
         "fixture string"},
    };
}

// A map with its name list before its type list, as some tools write it, opens with its names in
// every layout (a bare fork too, which is in order otherwise), and is written back with them.
TEST_F(ResourceForkTest, AForkWithItsNameListFirstOpensAndIsWrittenBackInEveryLayout) {
    const Bytes fork =
        fixtures::WithNamesFirst(fixtures::HandMadeFork(fixtures::SampleResources()));
    for (const auto& layout : InEveryLayout(fork)) {
        const forklayout::Bytes after =
            WrittenBackWithAResource(dir_, layout, [&](ResourceFork& opened) {
                ASSERT_EQ(opened.ResourceCount("snd "), 2) << layout.what;
                EXPECT_EQ(opened.ResourceName("snd ", 0), "CC2Sound0") << layout.what;
                EXPECT_EQ(opened.ResourceName("snd ", 1),
                          "Gr\xC3\xBC\xC3\x9F"
                          "e")
                    << layout.what;
                EXPECT_EQ(opened.ResourceName("STR ", 0), "") << layout.what;
            });
        const forklayout::Fork theirs = forklayout::ReadForkFile(after, layout.container);
        ASSERT_EQ(theirs.error, "") << layout.what;
        EXPECT_EQ(TheirListing(theirs), SampleListingWithTheAddedResource()) << layout.what;
    }
}

// Bytes 16 to 255 of a fork, which other programs use, are written back as they were read when a
// resource is added, in every layout; the data still begins at 256.
TEST_F(ResourceForkTest, BytesAfterTheHeaderAreKeptWhenAForkIsWrittenBackInEveryLayout) {
    const Bytes fork =
        fixtures::WithBytesAfterTheHeader(fixtures::HandMadeFork(fixtures::SampleResources()));
    const forklayout::Bytes kept(fork.begin() + 16, fork.begin() + 256);
    for (const auto& layout : InEveryLayout(fork)) {
        const forklayout::Bytes after =
            WrittenBackWithAResource(dir_, layout, [](ResourceFork&) {});
        const forklayout::ForkBytes found = forklayout::FindForkBytes(after, layout.container);
        ASSERT_EQ(found.error, "") << layout.what;
        ASSERT_GE(found.bytes.size(), 256u) << layout.what;
        EXPECT_EQ(forklayout::Bytes(found.bytes.begin() + 16, found.bytes.begin() + 256), kept)
            << layout.what;
        EXPECT_EQ(forklayout::Bytes(found.bytes.begin(), found.bytes.begin() + 4),
                  (forklayout::Bytes{0, 0, 1, 0}))
            << layout.what << ": the data offset";
        EXPECT_EQ(TheirListing(forklayout::ParseResourceFork(found.bytes)),
                  SampleListingWithTheAddedResource())
            << layout.what;
    }
}

TEST_F(ResourceForkTest, FilesWithoutAForkOpenAsNothing) {
    Bytes truncated = fixtures::HandMadeFork(fixtures::SampleResources());
    truncated.resize(truncated.size() - 1);
    Bytes damaged = fixtures::HandMadeFork(fixtures::SampleResources());
    fixtures::Put(damaged, Get(damaged, 4, 4) + 24, 2, 0xFFF0);  // type list beyond the map
    const std::pair<const char*, Bytes> files[] = {
        {"empty", {}},
        {"wave", fixtures::SmallWave()},
        {"CC Sounds", fixtures::SoundTableFile(323)},
        {"random", fixtures::RandomBytes(3000, 9)},
        {"truncated fork", truncated},
        {"damaged fork", damaged},
    };
    for (const auto& [what, bytes] : files) {
        WriteFile(dir_ / what, bytes);
        EXPECT_FALSE(ResourceFork::Open(dir_ / what).Fork()) << what;
    }
    EXPECT_FALSE(ResourceFork::Open(dir_ / "missing").Fork());
    EXPECT_FALSE(ResourceFork::Open(dir_).Fork());

    // A sidecar with Finder info alone, or with a damaged fork, gives no fork either.
    WriteFile(dir_ / "plain", Text("data"));
    WriteFile(Sidecar("plain"), fixtures::AppleFile(0x00051607, {{9, Bytes(32, 0)}}));
    EXPECT_FALSE(ResourceFork::Open(dir_ / "plain").Fork());
    WriteFile(Sidecar("plain"), fixtures::AppleFile(0x00051607, {{9, Bytes(32, 0)}, {2, damaged}}));
    EXPECT_FALSE(ResourceFork::Open(dir_ / "plain").Fork());
    // A sidecar's fork wins over a data fork that looks like one.
    WriteFile(dir_ / "both", fixtures::HandMadeFork({{"PICT", 1, std::nullopt, 0, Text("p")}}));
    WriteFile(Sidecar("both"),
              fixtures::AppleFile(0x00051607,
                                  {{2, fixtures::HandMadeFork(fixtures::SampleResources())}}));
    auto both = ResourceFork::Open(dir_ / "both").Fork();
    ASSERT_TRUE(both);
    EXPECT_EQ(both->ResourceCount("PICT"), 0);
    EXPECT_EQ(both->ResourceCount("snd "), 2);
}

// An open or a read of the file that holds the fork, failed by the system, says nothing of the
// fork: Open tells the failure as such, naming the file, and does not take another file's fork
// in place of the one it could not read.
TEST_F(ResourceForkTest, AFailedOpenOrReadIsNoMissingFork) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const Bytes fork = fixtures::HandMadeFork(fixtures::SampleResources());
    WriteFile(dir_ / "sidecar", {});
    WriteFile(Sidecar("sidecar"), fixtures::AppleFile(0x00051607, {{9, Bytes(32, 0)}, {2, fork}}));
    WriteFile(dir_ / "bare", fork);
    // A file that is a fork itself, beside a sidecar with another one: the sidecar's counts.
    WriteFile(dir_ / "both", fixtures::HandMadeFork({{"PICT", 1, std::nullopt, 0, Text("p")}}));
    WriteFile(Sidecar("both"), fixtures::AppleFile(0x00051607, {{2, fork}}));
    struct Case {
        const char* what;
        const char* file;  // opened; its sidecar or itself fails
        bool sidecarFails;
        FailedCall call;
        int error;
        int nth;
    };
    const Case cases[] = {
        {"the sidecar's open", "sidecar", true, FailedCall::kOpen, EMFILE, 1},
        {"the sidecar's head", "sidecar", true, FailedCall::kRead, EIO, 1},
        {"the sidecar's fork", "sidecar", true, FailedCall::kRead, EIO, 2},
        {"the file's open", "bare", false, FailedCall::kOpen, ENFILE, 1},
        {"the file's fork", "bare", false, FailedCall::kRead, EIO, 2},
        {"a sidecar beside a fork file", "both", true, FailedCall::kRead, EIO, 2},
    };
    // The fork found (its sounds), whether the system failed, and why there is none.
    const auto open = [](const fs::path& file) {
        const OpenedFork opened = ResourceFork::Open(file);
        const std::string found =
            opened ? std::to_string(opened->ResourceCount("snd ")) + " sounds" : "none";
        return found + "|" + std::to_string(opened.SystemFailed()) + "|" + opened.Reason();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path failing = c.sidecarFails ? Sidecar(c.file) : dir_ / c.file;
        const InjectedRun run = RunWithInjectedFailure({failing, c.call, c.error, c.nth},
                                                       [&] { return open(dir_ / c.file); });
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, "none|1|Cannot " + CallName(c.call) + " '" + failing.string() +
                                  "': " + std::strerror(c.error) + ".");
    }
    EXPECT_EQ(open(dir_ / "both"), "2 sounds|0|");
    // A file without a fork is no failure of the system.
    WriteFile(dir_ / "plain", Text("data"));
    EXPECT_EQ(open(dir_ / "plain"), "none|0|'" + (dir_ / "plain").string() +
                                        "' holds no resource fork, and there is no '" +
                                        Sidecar("plain").string() + "' beside it.");
}

// A call that examines a file (stat, fstat, access, readlink) and fails says nothing of the
// file either: a file that carries a fork of its own (MacBinary) beside a sidecar with another
// one never gives its own fork because the sidecar could not be examined. Every such call on
// the sidecar and on the file is failed once, one run each: the sidecar's fork is read (the
// call did not matter), or the failure is told naming the file and the reason, never the
// MacBinary fork and never "missing" or "not a plain file".
TEST_F(ResourceForkTest, AFileThatCannotBeExaminedIsNoMissingFork) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const Bytes own = fixtures::HandMadeFork({{"PICT", 1, std::nullopt, 0, Text("own")}});
    WriteFile(dir_ / "mb", fixtures::MacBinaryFile(2, Text("data"), own));
    WriteFile(Sidecar("mb"),
              fixtures::AppleFile(0x00051607,
                                  {{2, fixtures::HandMadeFork(fixtures::SampleResources())}}));
    const fs::path file = dir_ / "mb";
    // What each reader made of the file: the fork's kind, or its failure.
    const auto opened = [&] {
        const OpenedFork fork = ResourceFork::Open(file);
        if (fork) return std::string(fork->ResourceCount("PICT") > 0 ? "own fork" : "sidecar");
        return std::string(fork.SystemFailed() ? "failed|" : "none|") + fork.Reason();
    };
    const auto item = [&] {
        const OpenedFork fork = FolderItem(file).OpenResourceFork();
        if (fork) return std::string(fork->ResourceCount("PICT") > 0 ? "own fork" : "sidecar");
        return std::string(fork.SystemFailed() ? "failed|" : "none|") + fork.Reason();
    };
    const auto check = [&] {
        const auto why = WhyForkCannotBeRead(file);
        if (!why) return std::string("sidecar");
        return std::string(why->problem == InputProblem::kNotReadable ? "failed|" : "other|") +
               why->text;
    };
    const std::pair<const char*, std::function<std::string()>> readers[] = {
        {"ResourceFork::Open", opened},
        {"FolderItem::OpenResourceFork", item},
        {"WhyForkCannotBeRead", check}};
    int runs = 0;
    for (const auto& [reader, read] : readers) {
        ASSERT_EQ(read(), "sidecar") << reader;
        for (const fs::path& examined : {Sidecar("mb"), file}) {
            const int calls =
                RunWithInjectedFailure({examined, FailedCall::kExamine, EIO, 0}, read).calls;
            ASSERT_GT(calls, 0) << reader << " never examines " << examined;
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(std::string(reader) + ", " + examined.filename().string() + ", call " +
                             std::to_string(nth));
                const InjectedRun run =
                    RunWithInjectedFailure({examined, FailedCall::kExamine, EIO, nth}, read);
                ++runs;
                EXPECT_TRUE(run.injected);
                if (run.result == "sidecar") continue;
                EXPECT_TRUE(run.result.starts_with("failed|")) << run.result;
                EXPECT_NE(run.result.find(Quoted(examined)), std::string::npos) << run.result;
                EXPECT_TRUE(run.result.ends_with(": Input/output error.")) << run.result;
            }
        }
    }
    RecordProperty("runs", runs);
}

// The write back copies a container's other parts from the file as it was read: a read of it
// that the system fails there fails the write back, naming the file, and the file stays whole.
TEST_F(ResourceForkTest, AWriteBackThatCannotReadTheContainerKeepsIt) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    const auto files = ContainersWithPartsBeyondTheHead();
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const fs::path file = dir_ / what;
        WriteFile(file, bytes);
        const auto changeAndClose = [&] {
            const auto opened = ResourceFork::Open(file).Fork();
            if (!opened || !opened->AddResource(Text("new"), "snd ", 3002, ""))
                return std::string();
            return std::to_string(opened->Close()) + "|" + opened->Error();
        };
        const InjectedRun opening = RunWithInjectedFailure({file, FailedCall::kRead, EIO, 0}, [&] {
            return std::string(ResourceFork::Open(file).Fork() ? "opened" : "not opened");
        });
        ASSERT_EQ(opening.result, "opened");
        // The first read after the open is the write back's.
        const InjectedRun run = RunWithInjectedFailure(
            {file, FailedCall::kRead, EIO, opening.calls + 1}, changeAndClose);
        EXPECT_TRUE(run.injected);
        EXPECT_EQ(run.result, "0|The resource fork of '" + file.string() +
                                  "' was not saved. Cannot read '" + file.string() +
                                  "': Input/output error.");
        EXPECT_EQ(ReadFile(file), bytes);
    }
}

}  // namespace
}  // namespace rt
