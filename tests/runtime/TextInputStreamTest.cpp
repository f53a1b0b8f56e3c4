#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "TempDir.h"
#include "runtime/TextInputStream.h"

namespace rt {
namespace {

std::vector<std::string> Lines(std::string_view content) {
    TempDir dir;
    const auto path = dir.Path() / "names.txt";
    std::ofstream(path, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    auto stream = TextInputStream::Open(path);
    EXPECT_TRUE(stream);
    std::vector<std::string> lines;
    while (stream && !stream->Eof()) lines.push_back(stream->ReadLine());
    return lines;
}

using L = std::vector<std::string>;

TEST(TextInputStream, LineEndsAndLastLine) {
    EXPECT_EQ(Lines("a\nb\n"), (L{"a", "b"}));
    EXPECT_EQ(Lines("a\r\nb\r\n"), (L{"a", "b"}));
    EXPECT_EQ(Lines("a\rb\r"), (L{"a", "b"}));
    EXPECT_EQ(Lines("a\nb"), (L{"a", "b"}));
    EXPECT_EQ(Lines("a\n\nc"), (L{"a", "", "c"}));
    EXPECT_EQ(Lines("a\r\n\r\nc\r"), (L{"a", "", "c"}));
    EXPECT_EQ(Lines(""), L{});
    EXPECT_EQ(Lines("\n"), (L{""}));
}

TEST(TextInputStream, Utf8OrMacRoman) {
    EXPECT_EQ(Lines("Gr\xC3\xBC\xC3\x9F"
                    "e\n"),
              (L{"Grüße"}));
    EXPECT_EQ(Lines("\xEF\xBB\xBFMouse click\n"), (L{"Mouse click"}));
    // Not UTF-8: old Mac text, where 0x8A is a-umlaut and 0xA7 sharp s.
    EXPECT_EQ(Lines("Gr\x8A\xA7"
                    "e\r"),
              (L{"Gräße"}));
}

TEST(TextInputStream, FoldersAndMissingFilesGiveNoStream) {
    TempDir dir;
    EXPECT_FALSE(TextInputStream::Open(dir.Path()));
    EXPECT_FALSE(TextInputStream::Open(dir.Path() / "missing.txt"));
}

}  // namespace
}  // namespace rt
