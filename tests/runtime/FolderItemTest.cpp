#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "runtime/FolderItem.h"

namespace rt {
namespace {

TEST(FolderItem, FolderListingIsSortedAndOneBased) {
    TempDir dir;
    for (const char* name : {"Wave010.wav", "Wave002.wav", "Wave001.wav"}) {
        std::ofstream(dir.Path() / name) << "x";
    }
    const FolderItem folder(dir.Path());
    ASSERT_TRUE(folder.Directory());
    ASSERT_EQ(folder.Count(), 3);
    EXPECT_EQ(folder.Item(1)->Name(), "Wave001.wav");
    EXPECT_EQ(folder.Item(2)->Name(), "Wave002.wav");
    EXPECT_EQ(folder.Item(3)->Name(), "Wave010.wav");
    EXPECT_FALSE(folder.Item(0));
    EXPECT_FALSE(folder.Item(4));
    EXPECT_TRUE(folder.AbsolutePath().ends_with("/"));
    EXPECT_FALSE(folder.Item(1)->AbsolutePath().ends_with("/"));
    EXPECT_EQ(folder.Item(1)->AbsolutePath(), (dir.Path() / "Wave001.wav").string());
}

TEST(FolderItem, ForkSidecarsAreNotItemsOfTheirOwn) {
    TempDir dir;
    for (const char* name : {"CC2sound000", "._CC2sound000", "._orphan"}) {
        std::ofstream(dir.Path() / name) << "x";
    }
    const FolderItem folder(dir.Path());
    ASSERT_EQ(folder.Count(), 2);
    EXPECT_EQ(folder.Item(1)->Name(), "._orphan");
    EXPECT_EQ(folder.Item(2)->Name(), "CC2sound000");
}

TEST(FolderItem, ExistsReadableAndOpen) {
    TempDir dir;
    const FolderItem missing(dir.Path() / "missing");
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.IsReadable());
    EXPECT_FALSE(missing.OpenAsBinaryFile());
    EXPECT_FALSE(missing.OpenAsTextFile());
    EXPECT_EQ(missing.Count(), 0);
    std::ofstream(dir.Path() / "file") << "abc";
    const FolderItem file(dir.Path() / "file");
    EXPECT_TRUE(file.Exists());
    EXPECT_FALSE(file.Directory());
    EXPECT_TRUE(file.OpenAsBinaryFile());
    EXPECT_FALSE(file.OpenAsBinaryFile(true));  // nothing is changed in place
}

TEST(FolderItem, EmptyPathIsTheProgramsFolder) {
    const auto item = GetFolderItem("");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Directory());
}

}  // namespace
}  // namespace rt
