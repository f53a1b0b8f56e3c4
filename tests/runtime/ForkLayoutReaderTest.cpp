// The tests' own fork reader agrees with the program's writer on a fork of several types, IDs
// and names, so that the tests of every operation can lean on it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ForkLayoutReader.h"
#include "TempDir.h"
#include "runtime/ResourceFork.h"
#include "runtime/ResourceForkFixtures.h"

namespace {

TEST(ForkLayoutReader, ReadsWhatTheProgramWrites) {
    TempDir dir;
    const auto file = dir.Path() / "pair1";
    auto fork = rt::ResourceFork::Create(file, "sfil", "movr");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->AddResource({1, 2, 3}, "snd ", 3000, "CC2Sound0"));
    // Empty data, ID -1 and an empty name; the checks below show that an empty name reads back as
    // no name at all.
    ASSERT_TRUE(fork->AddResource({}, "STR ", -1, ""));
    ASSERT_TRUE(fork->AddResource({9}, "snd ", -32768, "x"));
    ASSERT_TRUE(fork->Close());

    const auto read = forklayout::ReadSidecar(file);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.macType, "sfil");
    EXPECT_EQ(read.macCreator, "movr");
    const auto sounds = read.OfType("snd ");
    // The two snd resources are expected in the order they were added, 3000 before -32768.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]->id, 3000);
    EXPECT_EQ(sounds[0]->name, "CC2Sound0");
    // The parentheses keep the braced list's commas from splitting the macro's arguments.
    EXPECT_EQ(sounds[0]->data, (forklayout::Bytes{1, 2, 3}));
    EXPECT_EQ(sounds[1]->id, -32768);
    ASSERT_NE(read.Find("STR ", -1), nullptr);
    EXPECT_FALSE(read.Find("STR ", -1)->name.has_value());
    EXPECT_TRUE(read.Find("STR ", -1)->data.empty());
}

// What the reader tells of a sidecar or fork it cannot read whole: where it broke off, and no
// resources.
TEST(ForkLayoutReader, TellsWhyASidecarOrForkCannotBeRead) {
    TempDir dir;
    // The sidecar is written as "._name" but read by the file's own name, so the reader must find
    // the sidecar itself.
    const auto sidecar = [&](const std::string& name, const forklayout::Bytes& bytes) {
        std::ofstream(dir.Path() / ("._" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return forklayout::ReadSidecar(dir.Path() / name);
    };
    // The 26 bytes before the entry descriptors: magic number, version 2, filler, entry count.
    const auto head = [](std::uint8_t magicLow, std::uint8_t entries) {
        forklayout::Bytes bytes(26, 0x00);
        bytes[1] = 0x05;
        bytes[2] = 0x16;
        // Only the low byte of the magic number varies: 0x07 here and in the AppleDouble files
        // below, 0x00 in the AppleSingle ones.
        bytes[3] = magicLow;
        bytes[5] = 0x02;
        bytes[25] = entries;
        return bytes;
    };
    const forklayout::Bytes appleSingle = head(0x00, 0);
    const forklayout::Bytes noFork = head(0x07, 0);
    // One entry is claimed, but the file ends at byte 26, where its 12-byte descriptor would
    // start.
    const forklayout::Bytes cutDescriptor = head(0x07, 1);  // one entry, its descriptor missing

    const struct {
        const char* what;
        forklayout::Fork read;
        const char* error;
    } cases[] = {
        {"no sidecar", forklayout::ReadSidecar(dir.Path() / "none"), "no AppleDouble sidecar"},
        {"AppleSingle", sidecar("single", appleSingle), "sidecar is not AppleDouble version 2"},
        {"no entries", sidecar("empty", noFork), "sidecar without a resource fork entry"},
        {"cut descriptor", sidecar("cut", cutDescriptor), "entry descriptor beyond the sidecar"},
        {"short fork", forklayout::ParseResourceFork({0, 0, 1, 0}),
         "resource fork shorter than its header"},
        {"data beyond the fork",
         forklayout::ParseResourceFork({0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 0}),
         "resource data beyond the fork"},
        {"map beyond the fork",
         forklayout::ParseResourceFork({0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 30}),
         "map beyond the fork"},
    };
    // Read as the four 32-bit header words of a resource fork (data offset, map offset, data
    // length, map length), data of length 1 at 16 ends at 17, and a 30-byte map at 16 ends at 46.
    // Both pass the end of a 16-byte fork.
    for (const auto& c : cases) {
        EXPECT_EQ(c.read.error, c.error) << c.what;
        EXPECT_TRUE(c.read.resources.empty()) << c.what;
    }
}

// Hand-made files of every layout a fork is written back into, and a map with its name list
// first: the reader finds the fork and its names in each, and says why where there is none.
TEST(ForkLayoutReader, ReadsTheForkOfEveryLayout) {
    using forklayout::Container;
    namespace fixtures = rt::fixtures;
    const rt::Bytes dataFork = fixtures::Text("the data fork");
    const rt::Bytes typesFirst = fixtures::HandMadeFork(fixtures::SampleResources());
    // Each container is tried with the plain fork and with a variant whose map puts its name list
    // first.
    for (const rt::Bytes& fork : {typesFirst, fixtures::WithNamesFirst(typesFirst, 6)}) {
        const struct {
            const char* what;
            Container container;
            rt::Bytes file;
            std::size_t offset;  // of the fork
        } files[] = {
            {"AppleDouble", Container::kAppleDouble,
             fixtures::AppleFile(0x00051607, {{9, fixtures::Text("sfilmovr")}, {2, fork}}),
             26 + 2 * 12 + 8},
            {"AppleSingle", Container::kAppleSingle,
             fixtures::AppleFile(0x00051600, {{1, dataFork}, {2, fork}}),
             26 + 2 * 12 + dataFork.size()},
            {"MacBinary I", Container::kMacBinary, fixtures::MacBinaryFile(1, dataFork, fork), 256},
            {"MacBinary II", Container::kMacBinary,
             fixtures::MacBinaryFile(2, dataFork, fork, "comment"), 256},
            {"bare fork", Container::kBareFork, fork, 0},
        };
        // AppleDouble's fork follows the 26-byte header, two 12-byte descriptors and the 8 code
        // bytes, so it starts at 58. AppleSingle's fork follows the data fork. Both MacBinary
        // versions place it at 256, so the comment does not move it.
        for (const auto& f : files) {
            const forklayout::Bytes file(f.file.begin(), f.file.end());
            // FindForkBytes only locates the fork, and ReadForkFile then parses its resources.
            const forklayout::ForkBytes found = forklayout::FindForkBytes(file, f.container);
            ASSERT_EQ(found.error, "") << f.what;
            EXPECT_EQ(found.bytes, forklayout::Bytes(fork.begin(), fork.end())) << f.what;
            EXPECT_EQ(found.offset, f.offset) << f.what;
            const forklayout::Fork read = forklayout::ReadForkFile(file, f.container);
            ASSERT_EQ(read.error, "") << f.what;
            ASSERT_EQ(read.resources.size(), 3u) << f.what;
            EXPECT_EQ(read.Find("snd ", 3000)->name, "CC2Sound0") << f.what;
            // Splitting the literal ends the hex escape before 'e'; the name is compared as raw
            // bytes.
            EXPECT_EQ(read.Find("snd ", 3001)->name,
                      "Gr\x9F\xA7"
                      "e")
                << f.what;
            EXPECT_FALSE(read.Find("STR ", -16396)->name.has_value()) << f.what;
        }
    }
    // An empty file cannot hold a MacBinary header.
    EXPECT_EQ(forklayout::ReadForkFile({}, Container::kMacBinary).error,
              "file shorter than a MacBinary header");
    const rt::Bytes macBinary = fixtures::MacBinaryFile(1, dataFork, typesFirst);
    // Dropping the file's last byte cuts the fork's end.
    const forklayout::Bytes cut(macBinary.begin(), macBinary.end() - 1);
    EXPECT_EQ(forklayout::ReadForkFile(cut, Container::kMacBinary).error,
              "MacBinary resource fork beyond the file");
    const rt::Bytes appleDouble = fixtures::AppleFile(0x00051607, {{2, typesFirst}});
    // The caller names the container, so AppleDouble bytes read as AppleSingle are refused by
    // their magic number.
    EXPECT_EQ(forklayout::ReadForkFile(forklayout::Bytes(appleDouble.begin(), appleDouble.end()),
                                       Container::kAppleSingle)
                  .error,
              "file is not AppleSingle version 2");
}

}  // namespace
