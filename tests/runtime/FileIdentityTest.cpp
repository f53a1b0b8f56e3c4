// Which file a name stands for: a link followed or taken as itself, another name of the file, an
// open file whose name now belongs to another.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/PlainFile.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, NamesAndLinksOfOneFileAndOfOthers) {
    TempDir dir;
    const fs::path file = dir.Path() / "file";
    std::ofstream(file) << "bytes";
    std::ofstream(dir.Path() / "other") << "bytes";
    fs::create_hard_link(file, dir.Path() / "hard");
    fs::create_symlink(file, dir.Path() / "link");
    fs::create_symlink(dir.Path() / "nothing", dir.Path() / "dangling");
    // The path goes through "." and ".." back into the same folder, so its text differs from
    // file's but names the same file.
    const fs::path spelled = dir.Path() / "." / ".." / dir.Path().filename() / "file";

    struct Case {
        std::string name;
        fs::path path;
        // Chooses whether a final symbolic link is followed or examined as itself.
        Links links;
        bool there;
        bool sameAsFile;
    };
    const std::vector<Case> cases = {
        {"the file", file, Links::kFollow, true, true},
        {"another spelling", spelled, Links::kFollow, true, true},
        {"a hard link", dir.Path() / "hard", Links::kFollow, true, true},
        {"a hard link not followed", dir.Path() / "hard", Links::kDoNotFollow, true, true},
        {"a symbolic link followed", dir.Path() / "link", Links::kFollow, true, true},
        {"a symbolic link itself", dir.Path() / "link", Links::kDoNotFollow, true, false},
        {"another file", dir.Path() / "other", Links::kFollow, true, false},
        {"a link to nothing followed", dir.Path() / "dangling", Links::kFollow, false, false},
        {"a link to nothing itself", dir.Path() / "dangling", Links::kDoNotFollow, true, false},
        {"nothing", dir.Path() / "nothing", Links::kFollow, false, false},
        {"no name", fs::path(), Links::kFollow, false, false},
    };
    // The reference identity, taken with the one-argument call.
    const auto identity = IdentityOf(file);
    ASSERT_TRUE(identity.has_value());
    for (const Case& c : cases) {
        const auto found = IdentityOf(c.path, c.links);
        EXPECT_EQ(found.has_value(), c.there) << c.name;
        // Comparing the optionals, an empty result never equals identity, so every case with there
        // false also has sameAsFile false.
        EXPECT_EQ(found == identity, c.sameAsFile) << c.name;
    }
}

TEST(FileIdentity, AnOpenFileKeepsItsIdentityWhenItsNameGoesToAnother) {
    TempDir dir;
    const fs::path file = dir.Path() / "file";
    std::ofstream(file) << "bytes";
    // The open descriptor keeps the first file alive after its name is taken away below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto before = IdentityOf(file);
    EXPECT_EQ(IdentityOfOpenFile(fd), before);

    std::ofstream(dir.Path() / "new") << "other bytes";
    // The rename gives the name to a different file while the descriptor still refers to the first
    // one.
    fs::rename(dir.Path() / "new", file);
    EXPECT_EQ(IdentityOfOpenFile(fd), before);
    EXPECT_NE(IdentityOf(file), before);
    ::close(fd);
    // -1 is no descriptor, so no identity is given.
    EXPECT_EQ(IdentityOfOpenFile(-1), std::nullopt);
}

}  // namespace
}  // namespace rt
