#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "InjectedFailure.h"
#include "TempDir.h"
#include "runtime/FileTypes.h"
#include "runtime/FinderInfo.h"
#include "runtime/FolderItem.h"
#include "runtime/ResourceFork.h"

namespace rt {
namespace {

TEST(FolderItem, FolderListingIsSortedAndOneBased) {
    TempDir dir;
    for (const char* name : {"Wave010.wav", "Wave002.wav", "Wave001.wav"}) {
        std::ofstream(dir.Path() / name) << "x";
    }
    const FolderItem folder(dir.Path());
    ASSERT_TRUE(folder.Directory().IsYes());
    ASSERT_EQ(*folder.Count(), 3);
    EXPECT_EQ(folder.Item(1)->Name(), "Wave001.wav");
    EXPECT_EQ(folder.Item(2)->Name(), "Wave002.wav");
    EXPECT_EQ(folder.Item(3)->Name(), "Wave010.wav");
    // Items are numbered 1 to Count, so 0 and Count + 1 give nothing.
    EXPECT_FALSE(folder.Item(0));
    EXPECT_FALSE(folder.Item(4));
    EXPECT_TRUE(folder.AbsolutePath().ends_with("/"));
    EXPECT_FALSE(folder.Item(1)->AbsolutePath().ends_with("/"));
    EXPECT_EQ(folder.Item(1)->AbsolutePath(), (dir.Path() / "Wave001.wav").string());
}

TEST(FolderItem, ItemsComeFromTheReadingOfTheLastCount) {
    TempDir dir;
    std::ofstream(dir.Path() / "b") << "x";
    const FolderItem folder(dir.Path());
    EXPECT_EQ(folder.Item(1)->Name(), "b");  // no Count() yet: the folder is read
    ASSERT_EQ(*folder.Count(), 1);
    std::ofstream(dir.Path() / "a") << "x";
    // File "a" was made after the last Count, so Item still uses the one-item listing: "b" keeps
    // index 1 and there is no index 2.
    EXPECT_EQ(folder.Item(1)->Name(), "b");
    EXPECT_FALSE(folder.Item(2));
    ASSERT_EQ(*folder.Count(), 2);
    // The new Count reread the folder, so "a" now sorts before "b".
    EXPECT_EQ(folder.Item(1)->Name(), "a");
    EXPECT_EQ(folder.Item(2)->Name(), "b");
}

TEST(FolderItem, ForkSidecarsAreNotItemsOfTheirOwn) {
    TempDir dir;
    // "._CC2sound000" is the sidecar of a file that is present, so it is hidden; "._orphan" has no
    // such file and is listed.
    for (const char* name : {"CC2sound000", "._CC2sound000", "._orphan"}) {
        std::ofstream(dir.Path() / name) << "x";
    }
    const FolderItem folder(dir.Path());
    ASSERT_EQ(*folder.Count(), 2);
    // '.' sorts before 'C' in ASCII, so "._orphan" comes first.
    EXPECT_EQ(folder.Item(1)->Name(), "._orphan");
    EXPECT_EQ(folder.Item(2)->Name(), "CC2sound000");
}

TEST(FolderItem, ExistsReadableAndOpen) {
    TempDir dir;
    const FolderItem missing(dir.Path() / "missing");
    EXPECT_TRUE(missing.Exists().IsNo());
    EXPECT_TRUE(missing.IsReadable().IsNo());
    EXPECT_FALSE(missing.OpenAsBinaryFile());
    EXPECT_FALSE(missing.OpenAsTextFile());
    // A missing folder counts 0 items rather than failing.
    EXPECT_EQ(*missing.Count(), 0);
    std::ofstream(dir.Path() / "file") << "abc";
    const FolderItem file(dir.Path() / "file");
    EXPECT_TRUE(file.Exists().IsYes());
    EXPECT_TRUE(file.Directory().IsNo());
    EXPECT_TRUE(file.IsReadable().IsYes());
    EXPECT_TRUE(file.OpenAsBinaryFile());
}

// Only "no such file" is a no: a question about a file that the system fails to answer (an
// I/O error, no memory) is that failure, naming the file and the reason, never a missing file,
// no folder, or a file the user may not read. So is a folder whose items' kinds cannot be told.
TEST(FolderItem, AnExaminationTheSystemFailsIsNoAnswer) {
    if (!kInjectionWorks) GTEST_SKIP() << "failures are injected on x86_64 only";
    TempDir dir;
    std::ofstream(dir.Path() / "file") << "abc";
    std::filesystem::create_directory(dir.Path() / "folder");
    std::ofstream(dir.Path() / "folder" / "x") << "x";
    std::ofstream(dir.Path() / "folder" / "._x") << "x";
    // Turns the three-way Answer into one string, so a case compares yes, no, or the failure's
    // reason in a single check.
    const auto answer = [](const Answer& a) {
        return a.Failed() ? "failed|" + a.Reason() : std::string(a.IsYes() ? "yes" : "no");
    };
    struct Case {
        const char* what;
        const char* file;  // whose examination fails
        std::function<std::string(const FolderItem&)> ask;
        std::string clean;
        const char* named = nullptr;  // what the failure names, when not the file
    };
    const Case cases[] = {
        {"Exists", "file", [&](const FolderItem& f) { return answer(f.Exists()); }, "yes"},
        {"Directory", "folder", [&](const FolderItem& f) { return answer(f.Directory()); }, "yes"},
        {"IsReadable", "file", [&](const FolderItem& f) { return answer(f.IsReadable()); }, "yes"},
        {"Count", "folder",
         [](const FolderItem& f) {
             const ReadResult<std::int32_t> count = f.Count();
             return count ? std::to_string(*count) : "failed|" + count.Reason();
         },
         "1"},
        {"Count, a sidecar's file", "folder/x",
         [&](const FolderItem&) {
             // The failure falls on folder/x, yet the folder is counted: deciding whether "._x" is
             // a sidecar examines x, so that failure must fail the whole count.
             const ReadResult<std::int32_t> count = FolderItem(dir.Path() / "folder").Count();
             return count ? std::to_string(*count) : "failed|" + count.Reason();
         },
         "1", "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem item(dir.Path() / c.file);
        // Run once without injection to get the plain answer.
        EXPECT_EQ(c.ask(item), c.clean);
        for (const int error : {EIO, ENOMEM}) {
            // The first examining call on this item's path fails with each error in turn while the
            // same question is asked again.
            const InjectedRun run = RunWithInjectedFailure(
                {item.Path(), FailedCall::kExamine, error, 1}, [&] { return c.ask(item); });
            EXPECT_TRUE(run.injected);
            EXPECT_TRUE(run.result.starts_with("failed|")) << run.result;
            // A sidecar whose file cannot be examined leaves the folder's listing unknown.
            const auto named = c.named ? dir.Path() / c.named : item.Path();
            std::string quoted = "'";  // appended: g++ 12 at -O3 sees a bogus overlap in "'" + s
            quoted += named.string();
            // The reason must hold the named path right after a single quote.
            EXPECT_NE(run.result.find(quoted), std::string::npos) << run.result;
            EXPECT_NE(run.result.find(std::strerror(error)), std::string::npos) << run.result;
        }
    }
    // Nothing there is a no, not a failure.
    const FolderItem missing(dir.Path() / "missing");
    EXPECT_EQ(answer(missing.Exists()), "no");
    EXPECT_EQ(answer(missing.Directory()), "no");
    EXPECT_EQ(answer(missing.IsReadable()), "no");
}

TEST(FolderItem, ResourceForksGetTheCodesOfTheirFileType) {
    TempDir dir;
    // The sidecar holds the third argument's code before the second's, as the expected "sfilmovr"
    // shows.
    RegisterFileType("system7SOUND", "movr", "sfil", "");
    RegisterFileType("special/any", "????", "????", "");
    const struct {
        const char* type;
        const char* file;
        const char* codes;
    } cases[] = {{"system7SOUND", "CC2sound000", "sfilmovr"},
                 {"special/any", "SndResForkFile01", "????????"}};
    for (const auto& c : cases) {
        const FolderItem item(dir.Path() / c.file);
        auto fork = item.CreateResourceFork(c.type);
        ASSERT_TRUE(fork) << c.type;
        ASSERT_TRUE(fork->Close());
        std::ifstream sidecar(dir.Path() / ("._" + item.Name()), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(sidecar)),
                                std::istreambuf_iterator<char>());
        // The whole sidecar is searched for the eight code bytes rather than parsed.
        EXPECT_NE(bytes.find(c.codes), std::string::npos) << c.type;
        EXPECT_TRUE(item.Exists().IsYes());
        EXPECT_EQ(std::filesystem::file_size(item.Path()), 0u);
    }
    // A folder cannot take a resource fork, so nothing is created.
    EXPECT_FALSE(FolderItem(dir.Path()).CreateResourceFork("system7SOUND"));
    // Removes the registrations so the registry is left as it was found.
    DeregisterFileType("system7SOUND");
    DeregisterFileType("special/any");
}

// A type name nobody registered gives any-file codes, to a plain file and to a fork alike.
TEST(FolderItem, UnregisteredTypesGiveAnyTypeAndCreator) {
    TempDir dir;
    const FolderItem plain(dir.Path() / "plain");
    auto out = plain.CreateBinaryFile("no such type");
    ASSERT_TRUE(out);
    out->WriteLong(0);
    ASSERT_TRUE(out->Close());
    const auto info = GetFinderInfo(plain.Path());
    // Where the file system keeps no Finder info, type comes back empty and the check is skipped.
    if (!info.type.empty()) {
        EXPECT_EQ(info.type + info.creator, "????????");
    }
    const FolderItem forked(dir.Path() / "forked");
    auto fork = forked.CreateResourceFork("no such type");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->Close());
    std::ifstream sidecar(dir.Path() / "._forked", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(sidecar)),
                            std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("????????"), std::string::npos);
}

TEST(FolderItem, EmptyPathIsTheProgramsFolder) {
    // An empty path still gives an item, and it must be a folder.
    const auto item = GetFolderItem("");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Directory().IsYes());
}

}  // namespace
}  // namespace rt
