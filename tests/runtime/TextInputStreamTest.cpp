#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "BoundedChild.h"
#include "TempDir.h"
#include "runtime/TextInputStream.h"

namespace rt {
namespace {

std::vector<std::string> Lines(std::string_view content, TextLimits limits = {},
                               std::string* error = nullptr) {
    TempDir dir;
    const auto path = dir.Path() / "names.txt";
    std::ofstream(path, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    auto stream = TextInputStream::Open(path, limits);
    EXPECT_TRUE(stream);
    std::vector<std::string> lines;
    while (stream && !stream->Eof()) lines.push_back(stream->ReadLine());
    if (error && stream) *error = stream->Error();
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

// The file is read in pieces: a line end, a CRLF or a UTF-8 letter may be cut anywhere by the
// end of one, and lines may be longer than one.
TEST(TextInputStream, LinesAndLettersAcrossThePiecesOfTheFile) {
    const std::string umlaut = "\xC3\xBC";    // u-umlaut in UTF-8
    const std::string euro = "\xE2\x82\xAC";  // the euro sign in UTF-8
    const std::string sharpS = "\xA7";        // sharp s in Mac Roman
    for (std::size_t at = 65530; at <= 65540; ++at) {
        SCOPED_TRACE(at);
        const std::string filler(at, 'x');
        EXPECT_EQ(Lines(filler + "\r\nb\r\n"), (L{filler, "b"}));
        EXPECT_EQ(Lines(filler + "\r\rb"), (L{filler, "", "b"}));
        EXPECT_EQ(Lines(filler + umlaut + euro + "\nb"), (L{filler + umlaut + euro, "b"}));
        EXPECT_EQ(Lines(filler + sharpS + "\n"), (L{filler + "\xC3\x9F"}));
        // Mac Roman all along when the one byte that is no UTF-8 comes pieces later.
        EXPECT_EQ(Lines("\x8A\n" + filler + umlaut),
                  (L{"\xC3\xA4", filler + "\xE2\x88\x9A\xC2\xBA"}));
    }
    const std::string longLine(300000, 'n');
    EXPECT_EQ(Lines("\xEF\xBB\xBF" + longLine + "\n" + longLine), (L{longLine, longLine}));
}

// The memory a reader of a huge file may take. A sanitizer build keeps freed memory for a
// while, a lot of it: there only the time is bounded.
constexpr std::int64_t kReaderMemoryKiB = kAddressSanitizer ? std::int64_t{16} << 20 : 256 * 1024;

// A file of half a gigabyte chosen as a text file is read through without being held: the reader
// keeps a line at a time. The file is sparse: the test writes next to nothing.
TEST(TextInputStream, AHugeFileIsReadWithoutHoldingIt) {
    TempDir dir;
    const auto path = dir.Path() / "huge.txt";
    constexpr std::int64_t kSize = std::int64_t{1} << 29;
    constexpr std::int64_t kLineLength = 1 << 20;
    {
        std::ofstream out(path, std::ios::binary);
        for (std::int64_t at = kLineLength - 1; at < kSize; at += kLineLength) {
            out.seekp(at);
            out.put('\n');
        }
    }
    const BoundedOutcome outcome = RunInBoundedChild(
        [&] {
            auto stream = TextInputStream::Open(path);
            if (!stream) return 1;
            std::int64_t lines = 0;
            while (!stream->Eof()) {
                if (stream->ReadLine().size() != kLineLength - 1) return 2;
                ++lines;
            }
            return lines == kSize / kLineLength ? 0 : 3;
        },
        std::chrono::seconds(60), kReaderMemoryKiB);
    ASSERT_TRUE(outcome.finished) << outcome.why;
    EXPECT_EQ(outcome.result, 0);
}

// A reader says how many lines it takes and how long one may be: the stream reads no further,
// judges the encoding by those lines alone, and stops at a line longer than that, with a reason.
TEST(TextInputStream, ReadsNoFurtherThanItsLimits) {
    struct Case {
        const char* label;
        std::string content;
        TextLimits limits;
        L lines;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"two lines of three", "a\nb\nc\n", {2, 10}, {"a", "b"}, ""},
        {"a line as long as allowed", "abc\r\nd", {5, 3}, {"abc", "d"}, ""},
        {"a line too long", "abc\nabcd\nx\n", {5, 3}, {"abc", ""}, "line 2 is longer than 3 bytes"},
        {"a last line too long", "abcd", {5, 3}, {""}, "line 1 is longer than 3 bytes"},
        {"too long after the lines taken", "abc\nabcd", {1, 3}, {"abc"}, ""},
        {"UTF-8 in the lines taken, Mac Roman after them",
         "\xC3\xBC\n\x8A\n",
         {1, 10},
         {"\xC3\xBC"},
         ""},
        {"Mac Roman among the lines taken",
         "\xC3\xBC\n\x8A\n",
         {2, 10},
         {"\xE2\x88\x9A\xC2\xBA", "\xC3\xA4"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_EQ(Lines(c.content, c.limits, &error), c.lines);
        EXPECT_EQ(error, c.error);
    }
}

// A file that reads without end, whatever its size says, is read no further than the limits.
TEST(TextInputStream, AnEndlessFileIsReadNoFurtherThanTheLimits) {
    const BoundedOutcome outcome = RunInBoundedChild([] {
        auto stream = TextInputStream::Open("/proc/self/pagemap", {1401, 4096});
        if (!stream) return 1;
        while (!stream->Eof()) stream->ReadLine();
        return stream->Error().empty() ? 2 : 0;
    });
    ASSERT_TRUE(outcome.finished) << outcome.why;
    EXPECT_EQ(outcome.result, 0);
}

TEST(TextInputStream, FoldersAndMissingFilesGiveNoStream) {
    TempDir dir;
    EXPECT_FALSE(TextInputStream::Open(dir.Path()));
    EXPECT_FALSE(TextInputStream::Open(dir.Path() / "missing.txt"));
}

}  // namespace
}  // namespace rt
