// The tests' own fork reader agrees with the program's writer on a fork of several types, IDs
// and names, so that the tests of every operation can lean on it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ForkLayoutReader.h"
#include "TempDir.h"
#include "runtime/ResourceFork.h"

namespace {

TEST(ForkLayoutReader, ReadsWhatTheProgramWrites) {
    TempDir dir;
    const auto file = dir.Path() / "pair1";
    auto fork = rt::ResourceFork::Create(file, "sfil", "movr");
    ASSERT_TRUE(fork);
    ASSERT_TRUE(fork->AddResource({1, 2, 3}, "snd ", 3000, "CC2Sound0"));
    ASSERT_TRUE(fork->AddResource({}, "STR ", -1, ""));
    ASSERT_TRUE(fork->AddResource({9}, "snd ", -32768, "x"));
    ASSERT_TRUE(fork->Close());

    const auto read = forklayout::ReadSidecar(file);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.macType, "sfil");
    EXPECT_EQ(read.macCreator, "movr");
    const auto sounds = read.OfType("snd ");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]->id, 3000);
    EXPECT_EQ(sounds[0]->name, "CC2Sound0");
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
        bytes[3] = magicLow;
        bytes[5] = 0x02;
        bytes[25] = entries;
        return bytes;
    };
    const forklayout::Bytes appleSingle = head(0x00, 0);
    const forklayout::Bytes noFork = head(0x07, 0);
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
    for (const auto& c : cases) {
        EXPECT_EQ(c.read.error, c.error) << c.what;
        EXPECT_TRUE(c.read.resources.empty()) << c.what;
    }
}

}  // namespace
