// The Finder info is encoded once: the extended attribute of a file we create and the Finder info
// entry of a new fork's sidecar hold the same 32 bytes for the same codes.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "macpc/FileTypeNames.h"
#include "runtime/AppleDoubleFile.h"
#include "runtime/FinderInfo.h"
#include "runtime/ResourceForkFixtures.h"

namespace rt {
namespace {

// The 32 bytes of the extended attribute, read as they are; nothing where the file system has
// no extended attributes.
std::optional<FinderInfo> AttributeBytes(const std::filesystem::path& file) {
    FinderInfo info{};
    const ssize_t got = ::getxattr(file.c_str(), "user.com.apple.FinderInfo", info.data(), 32);
    if (got != 32) return std::nullopt;
    return info;
}

// The Finder info entry (9) of an AppleDouble file, read by its published layout.
FinderInfo SidecarBytes(const Bytes& sidecar) {
    FinderInfo info{};
    for (std::size_t i = 0; i < fixtures::Get(sidecar, 24, 2); ++i) {
        const std::size_t d = 26 + 12 * i;
        if (fixtures::Get(sidecar, d, 4) != 9) continue;
        const std::size_t offset = fixtures::Get(sidecar, d + 4, 4);
        std::copy_n(sidecar.begin() + static_cast<std::ptrdiff_t>(offset), 32, info.begin());
    }
    return info;
}

TEST(FinderInfo, TheAttributeAndTheSidecarHoldOneEncoding) {
    struct Case {
        std::string type;
        std::string creator;
        std::array<std::uint8_t, 8> bytes;
    };
    // Every code the program uses, as it is; then a short code, padded with blanks as a Mac
    // writes 'STR ', and one beyond ASCII, in Mac Roman as a Mac reads it.
    std::vector<Case> cases;
    for (const auto& row : zerl::kFileTypeTable) {
        Case c{std::string(row.macType), std::string(row.macCreator), {}};
        std::copy_n((c.type + c.creator).begin(), 8, c.bytes.begin());
        cases.push_back(c);
    }
    cases.push_back({"ab", "", {'a', 'b', ' ', ' ', 0, 0, 0, 0}});
    cases.push_back(
        {"\xC2\xA9"
         "abc",
         "STR",
         {0xA9, 'a', 'b', 'c', 'S', 'T', 'R', ' '}});

    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + "/" + c.creator);
        FinderInfo expected{};
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin());
        EXPECT_EQ(MakeFinderInfo(c.type, c.creator), expected);
        EXPECT_EQ(SidecarBytes(MakeAppleDouble(MakeFinderInfo(c.type, c.creator), {}).bytes),
                  expected);

        const std::filesystem::path file = dir.Path() / "file";
        fixtures::WriteFile(file, {});
        if (!SetFinderInfo(file, c.type, c.creator)) {
            GTEST_SKIP() << "no extended attributes on this file system";
        }
        EXPECT_EQ(AttributeBytes(file), expected);
    }
}

}  // namespace
}  // namespace rt
