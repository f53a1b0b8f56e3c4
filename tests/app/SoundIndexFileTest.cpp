// The sound index file's reader: what it takes of a file, and the files it refuses.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BoundedChild.h"
#include "TempDir.h"
#include "app/SoundIndexFile.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

constexpr std::size_t kMostNames = 1401;

fs::path Write(const TempDir& dir, const std::string& content) {
    const fs::path path = dir.Path() / "index.txt";
    std::ofstream(path, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

std::string Lines(std::size_t count, const std::string& stem = "name") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += stem + std::to_string(i) + "\n";
    return text;
}

Names NamesOf(std::size_t count, const std::string& stem = "name") {
    Names names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
    return names;
}

// The file is read no further than the names it can use: what comes after the 1401st name or
// after the end marker is never looked at, and a line too long for a name or a zero byte among
// the names refuses the file.
TEST(SoundIndexFile, TakesTheNamesAndRefusesWhatCannotBeAList) {
    const std::string longLine(5000, 'x');
    const std::string longest(zerl::kSoundNameMaxBytes, 'y');
    const std::string umlaut = "\xC3\xBC";
    struct Case {
        std::string label;
        std::string content;
        Names names;
        std::string error;  // with {} for the file's path
    };
    const std::vector<Case> cases = {
        {"a name as long as a name may be", "a\n" + longest + "\n", {"a", longest}, ""},
        {"1401 names, then a line far too long", Lines(kMostNames) + longLine + "\n",
         NamesOf(kMostNames), ""},
        {"1401 names, then zero bytes", Lines(kMostNames) + std::string(100, '\0'),
         NamesOf(kMostNames), ""},
        {"the end marker, then a line far too long", "a\n//eof\n" + longLine, {"a"}, ""},
        // The encoding is judged by the names alone: a Mac Roman byte after them changes nothing.
        {"UTF-8 names, then a byte that is no UTF-8", Lines(kMostNames, umlaut) + "\x8A\n",
         NamesOf(kMostNames, umlaut), ""},
        {"a line far too long",
         "a\n" + longLine + "\nc\n",
         {},
         "Cannot read '{}' as a sound index file: line 2 is longer than 4096 bytes."},
        {"one byte too long",
         longest + "y",
         {},
         "Cannot read '{}' as a sound index file: line 1 is longer than 4096 bytes."},
        {"a zero byte",
         std::string("a\nb\nc\0d\n", 8),
         {},
         "Cannot read '{}' as a sound index file: line 3 holds a zero byte: it is no text file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TempDir dir;
        const fs::path path = Write(dir, c.content);
        const zerl::SoundIndex index = zerl::ReadSoundIndexFile(path);
        EXPECT_EQ(index.names, c.names);
        std::string error = c.error;
        if (const auto at = error.find("{}"); at != std::string::npos) {
            error.replace(at, 2, path.string());
        }
        EXPECT_EQ(index.error, error);
    }
}

// A file of gigabytes without a line end (a sparse file: nothing on the disk) and a file that
// reads without end whatever its size says are refused at their first line, in a child whose
// address space is far smaller than the file: reading it whole could not succeed there.
TEST(SoundIndexFile, HugeAndEndlessFilesAreRefusedAtOnce) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    }
    const TempDir dir;
    const fs::path zeros = dir.Path() / "zeros.txt";
    std::ofstream{zeros};
    fs::resize_file(zeros, std::uintmax_t{4} << 30);
    const fs::path names = dir.Path() / "names.txt";
    std::ofstream(names) << Lines(kMostNames);
    fs::resize_file(names, std::uintmax_t{4} << 30);
    struct Case {
        fs::path file;
        std::size_t names;
        bool refused;
    };
    const std::vector<Case> cases = {
        {zeros, 0, true}, {"/proc/self/pagemap", 0, true}, {names, kMostNames, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const BoundedOutcome outcome = RunInBoundedChild([&] {
            const rlimit limit{1ull << 30, 1ull << 30};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) return 3;
            try {
                const zerl::SoundIndex index = zerl::ReadSoundIndexFile(c.file);
                return index.names.size() == c.names && index.error.empty() != c.refused ? 0 : 1;
            } catch (...) {
                return 2;  // std::bad_alloc: the file was being read whole
            }
        });
        ASSERT_TRUE(outcome.finished) << outcome.why;
        EXPECT_EQ(outcome.result, 0) << "1: other names, 2: out of memory";
    }
}

}  // namespace
