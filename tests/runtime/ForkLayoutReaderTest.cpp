// The tests' own fork reader agrees with the program's writer on a fork of several types, IDs
// and names, so that the tests of every operation can lean on it.
#include <gtest/gtest.h>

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

TEST(ForkLayoutReader, TellsOfAMissingOrDamagedSidecar) {
    TempDir dir;
    EXPECT_NE(forklayout::ReadSidecar(dir.Path() / "none").error, "");
    EXPECT_NE(forklayout::ParseResourceFork({0, 0, 1, 0}).error, "");
}

}  // namespace
