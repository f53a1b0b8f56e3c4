/*
 * Checks how resource forks are found, refused, rewritten and framed when they sit bare or inside
 * AppleSingle, AppleDouble or MacBinary containers, all on byte buffers built by the fixtures.
 * Layouts builds one file for each layout around the same hand-made fork, and most tests loop over
 * that list. ReadResourceForkFile returns the fork's location and parsed content, and that
 * location is what ReplaceResourceFork, WithoutFork, FrameResourceFork and FrameContainer take
 * next. Damaged inputs are made by patching single header fields with Put at fixed offsets. A
 * refusal carries a Reason string, and the tests compare it exactly.
 */
#include <gtest/gtest.h>

#include "WholeForkFile.h"
#include "runtime/AppleDoubleFile.h"
#include "runtime/ForkContainers.h"
#include "runtime/MacBinaryFile.h"
#include "runtime/ResourceForkFixtures.h"
#include "runtime/ResourceForkFormat.h"

namespace rt {
namespace {

using namespace wholefile;

using fixtures::AppleEntry;
using fixtures::Get;
using fixtures::Put;
using fixtures::Text;

// Shared by every layout, so each found fork can be compared with one parsed content and one
// length.
const Bytes kFork = fixtures::HandMadeFork(fixtures::SampleResources());
const Bytes kDataFork = Text("data fork bytes, kept as they are");
const Bytes kRealName = Text("CC Sounds");

// One test input: a label for failure messages, the container's bytes, and the layout the reader
// must report for them.
struct Layout {
    const char* what;
    Bytes file;
    ForkLayout layout;
};

// The fork in every layout, the bare fork last.
std::vector<Layout> Layouts(const Bytes& fork = kFork) {
    // Entries are given as {ID, bytes}. The AppleSingle file puts the name and data fork before
    // the fork, so the fork does not start right after the header. The 400-entry AppleDouble
    // header needs 26 + 12 * 400 = 4826 bytes, more than the probe head covers (see
    // TheHeadHoldsTheWholeAppleHeader). MacBinary III gets an empty data fork.
    return {
        {"AppleSingle",
         fixtures::AppleFile(kAppleSingleMagic, {{3, kRealName}, {1, kDataFork}, {2, fork}}),
         ForkLayout::kAppleSingle},
        {"AppleDouble", fixtures::AppleFile(kAppleDoubleMagic, {{9, Bytes(32, 0)}, {2, fork}}),
         ForkLayout::kAppleDouble},
        {"AppleDouble with 400 entries",
         fixtures::AppleFile(kAppleDoubleMagic, fixtures::ManyEntries(400, fork)),
         ForkLayout::kAppleDouble},
        {"MacBinary I", fixtures::MacBinaryFile(1, kDataFork, fork), ForkLayout::kMacBinary},
        {"MacBinary II", fixtures::MacBinaryFile(2, kDataFork, fork, "a comment"),
         ForkLayout::kMacBinary},
        {"MacBinary III", fixtures::MacBinaryFile(3, {}, fork), ForkLayout::kMacBinary},
        {"bare fork", fork, ForkLayout::kBareFork},
    };
}

// Every layout, and a fork that a rewrite moves to the end, past the entries after it.
std::vector<Layout> LayoutsForRewrites() {
    auto layouts = Layouts();
    // The fork sits between two entries here, so a rewrite cannot grow it in place and must append
    // it.
    layouts.push_back(
        {"fork amid other entries",
         fixtures::AppleFile(kAppleSingleMagic, {{3, kRealName}, {2, kFork}, {1, kDataFork}}),
         ForkLayout::kAppleSingle});
    return layouts;
}

ResourceForkContent SampleContent() {
    // Parsed as a whole fork, this is the content every reader result below must equal.
    return *ParseResourceFork(kFork, ForkExtent::kWhole);
}

TEST(ResourceForkContainersTest, FindsTheForkInEveryLayout) {
    for (const auto& [what, file, layout] : Layouts()) {
        const auto found = ReadResourceForkFile(file);
        ASSERT_TRUE(found) << what;
        EXPECT_EQ(found->location.layout, layout) << what;
        // The length must be exactly the fork's, not the rest of the container, even when entries
        // follow it.
        EXPECT_EQ(found->location.length, kFork.size()) << what;
        EXPECT_EQ(found->content, SampleContent()) << what;
    }
}

// A container says that its bytes are a fork: what nothing reads of the fork's map does not
// matter there. A bare fork has nothing but its shape and is refused.
TEST(ResourceForkContainersTest, AContainedForkIsReadWhateverItsUnreadMapBytesHold) {
    const Bytes unnamed = fixtures::HandMadeFork(fixtures::UnnamedResources());
    const std::pair<const char*, Bytes> forks[] = {
        {"reserved map bytes neither the header nor zeros", fixtures::WithReservedMapBytes(kFork)},
        {"name list offset beyond the map, no names",
         fixtures::WithNameListOffset(unnamed, 0x7000)},
    };
    for (const auto& [shape, fork] : forks) {
        // Parsed as part of a container, so the unread map bytes are not checked. Every container
        // layout must then yield exactly this content.
        const auto expected = ParseResourceFork(fork, ForkExtent::kPart);
        ASSERT_TRUE(expected) << shape;
        for (const auto& [what, file, layout] : Layouts(fork)) {
            const auto found = ReadResourceForkFile(file);
            // The bare fork goes through the stricter whole-fork check. Its failure must name
            // damage, not just be empty.
            if (layout == ForkLayout::kBareFork) {
                EXPECT_FALSE(found) << what << ", " << shape;
                EXPECT_NE(found.Reason().find("the resource fork is damaged"), std::string::npos)
                    << what << ", " << shape << ": " << found.Reason();
                continue;
            }
            ASSERT_TRUE(found) << what << ", " << shape << ": " << found.Reason();
            EXPECT_EQ(found->location.layout, layout) << what << ", " << shape;
            EXPECT_EQ(found->content, *expected) << what << ", " << shape;
        }
    }
}

TEST(ResourceForkContainersTest, ContainersWithoutAForkHaveNone) {
    const std::pair<const char*, Bytes> files[] = {
        {"AppleDouble with Finder info only",
         fixtures::AppleFile(kAppleDoubleMagic, {{9, Bytes(32, 0)}})},
        {"AppleDouble with an empty fork entry",
         fixtures::AppleFile(kAppleDoubleMagic, {{9, Bytes(32, 0)}, {2, {}}})},
        {"AppleSingle with a data fork only",
         fixtures::AppleFile(kAppleSingleMagic, {{1, kDataFork}})},
        {"MacBinary II with a data fork only", fixtures::MacBinaryFile(2, kDataFork, {})},
        {"AppleDouble whose fork entry is no fork",
         fixtures::AppleFile(kAppleDoubleMagic, {{2, fixtures::SmallWave()}})},
        {"MacBinary whose fork is no fork",
         fixtures::MacBinaryFile(3, {}, fixtures::SoundTableFile(5))},
    };
    // Each of these is a valid container, and the failure here is a plain "no fork"
    // (ADamagedForkIsToldFromAMissingOne shows the reason is empty for the Finder-info-only case).
    for (const auto& [what, file] : files) EXPECT_FALSE(ReadResourceForkFile(file)) << what;
}

TEST(ResourceForkContainersTest, OtherFilesHoldNoFork) {
    const std::pair<const char*, Bytes> files[] = {
        {"empty", {}},
        {"WAVE", fixtures::SmallWave()},
        {"CC Sounds table", fixtures::SoundTableFile(323)},
        {"random 128", fixtures::RandomBytes(128, 4)},
        {"random 5000", fixtures::RandomBytes(5000, 5)},
        {"zeros", Bytes(1024, 0)},
        {"text", Text("CC2Sound0\rCC2Sound1\r")},
    };
    for (const auto& [what, file] : files) EXPECT_FALSE(ReadResourceForkFile(file)) << what;
}

TEST(ResourceForkContainersTest, DamagedContainersAreRefused) {
    const Bytes single = fixtures::AppleFile(kAppleSingleMagic, {{1, kDataFork}, {2, kFork}});
    const Bytes macBinary = fixtures::MacBinaryFile(2, kDataFork, kFork, "note");
    // The fork's offset in `single`: a 26-byte header, two 12-byte descriptors, then the data
    // fork. This assumes the fixture lays out entry contents in order right after the descriptors.
    const std::size_t singleFork = 26 + 2 * 12 + kDataFork.size();
    struct Case {
        const char* what;
        const Bytes& file;
        std::size_t offset;
        std::size_t width;
        std::uint64_t value;
    };
    // Offsets into the AppleSingle file: 4 is the version, 24 the entry count, 26 the first
    // descriptor (ID at +0, offset at +4, length at +8), so 26 + 12 + 8 is the fork entry's
    // length. Offsets into the MacBinary file: 1 is the name length, 83 the data length, 87 the
    // fork length, 124 the CRC.
    const Case cases[] = {
        {"Apple version 3", single, 4, 4, 0x00030000},
        {"Apple entry count beyond the file", single, 24, 2, 0xFFFF},
        {"Apple entry ID 0", single, 26, 4, 0},
        {"Apple fork entry beyond the file", single, 26 + 12 + 8, 4, kFork.size() + 1},
        {"Apple fork entry offset inside the descriptors", single, 26 + 12 + 4, 4, 30},
        {"Apple fork entry cut short", single, 26 + 12 + 8, 4, kFork.size() - 20},
        {"Apple fork entry shifted", single, 26 + 12 + 4, 4, singleFork - 1},
        {"MacBinary CRC wrong", macBinary, 124, 2, 0x1234},
        {"MacBinary name length 0", macBinary, 1, 1, 0},
        {"MacBinary name length 64", macBinary, 1, 1, 64},
        {"MacBinary fork length beyond the file", macBinary, 87, 4, 0x100000},
        {"MacBinary data length beyond the file", macBinary, 83, 4, 0x100000},
    };
    for (const Case& c : cases) {
        Bytes bad = c.file;
        // Each case changes one big-endian field of a fresh copy, so the cases cannot affect each
        // other.
        Put(bad, c.offset, c.width, c.value);
        // Keep the CRC right where the case is not about it, so that only the one field is wrong.
        if (&c.file == &macBinary && c.offset != 124)
            Put(bad, 124, 2, fixtures::MacBinaryCrc(bad, 124));
        EXPECT_FALSE(ReadResourceForkFile(bad)) << c.what;
    }
    // Every prefix that ends before the fork's last byte must be refused, including the empty one.
    // This covers truncation inside the header, inside other entries and inside the fork.
    for (const auto& [what, file, layout] : Layouts()) {
        const auto found = ReadResourceForkFile(file);
        ASSERT_TRUE(found);
        const std::size_t forkEnd = found->location.offset + found->location.length;
        for (std::size_t length = 0; length < forkEnd; ++length) {
            // A span over the first `length` bytes stands in for a shorter file without copying.
            const std::span<const std::uint8_t> cut(file.data(), length);
            EXPECT_FALSE(ReadResourceForkFile(cut)) << what << " cut to " << length;
        }
    }
}

// The reader says why it found no fork: a damaged container or fork is named with what is wrong,
// while a file that is no container, or a container without a fork, gives no reason at all.
TEST(ResourceForkContainersTest, ADamagedForkIsToldFromAMissingOne) {
    const Bytes single = fixtures::AppleFile(kAppleSingleMagic, {{1, kDataFork}, {2, kFork}});
    const Bytes macBinary = fixtures::MacBinaryFile(2, kDataFork, kFork, "note");
    Bytes badFork = kFork;
    // Offset 4 of a bare fork is the map offset. Pushing it far past the end gives the "map beyond
    // the end" reason expected below.
    Put(badFork, 4, 4, 0x7FFFFFFF);  // the map offset
    struct Case {
        const char* what;
        Bytes file;
        std::string reason;
    };
    // Takes the file by value, so each case patches its own copy and `single` and `appleDouble`
    // stay intact.
    const auto changed = [](Bytes file, std::size_t offset, std::size_t width,
                            std::uint64_t value) {
        Put(file, offset, width, value);
        return file;
    };
    const Bytes appleDouble =
        fixtures::AppleFile(kAppleDoubleMagic, {{9, Bytes(32, 0)}, {2, kFork}});
    // The map offset plus 24 is where the map keeps its type list offset. A value of 20 points
    // back inside the map header itself.
    const Bytes typeListInMapHeader = changed(kFork, Get(kFork, 4, 4) + 24, 2, 20);
    Bytes macBinaryBeyond = changed(macBinary, 87, 4, 0x100000);
    // The CRC is recomputed after the change, so the reported reason is the fork placement and not
    // a bad CRC.
    Put(macBinaryBeyond, 124, 2, fixtures::MacBinaryCrc(macBinaryBeyond, 124));
    const Case cases[] = {
        {"Apple version 3", changed(single, 4, 4, 0x00030000),
         "its AppleSingle header has a version other than 1 and 2"},
        {"Apple entry count beyond the file", changed(single, 24, 2, 0xFFFF),
         "its AppleSingle header lists more entries than the file holds"},
        {"Apple entry ID 0", changed(single, 26, 4, 0), "its AppleSingle entry 1 has the ID 0"},
        {"Apple fork entry beyond the file", changed(single, 26 + 12 + 8, 4, kFork.size() + 1),
         "its AppleSingle entry 2 lies outside the file"},
        {"Apple fork entry offset inside the descriptors", changed(single, 26 + 12 + 4, 4, 30),
         "its AppleSingle entry 2 lies over the header"},
        // The descriptors then run on over the Finder info, the first entry.
        {"Apple entry count one too high", changed(appleDouble, 24, 2, 3),
         "its AppleDouble entry 1 lies over the header"},
        {"two fork entries", changed(single, 26, 4, 2),
         "its AppleSingle header lists two resource forks"},
        {"MacBinary fork beyond the file", macBinaryBeyond,
         "its MacBinary header places the forks beyond the end of the file"},
        {"fork in AppleDouble damaged", fixtures::AppleFile(kAppleDoubleMagic, {{2, badFork}}),
         "its AppleDouble resource fork is damaged (map beyond the end)"},
        {"bare fork damaged", changed(kFork, Get(kFork, 4, 4) + 24, 2, 0xFFFF),
         "the resource fork is damaged (type list outside the map)"},
        {"type list inside the map header in AppleDouble",
         fixtures::AppleFile(kAppleDoubleMagic, {{2, typeListInMapHeader}}),
         "its AppleDouble resource fork is damaged (type list overlaps the map header)"},
        {"type list inside the map header in a bare fork", typeListInMapHeader,
         "the resource fork is damaged (type list overlaps the map header)"},
        {"WAVE", fixtures::SmallWave(), ""},
        {"text", Text("CC2Sound0\rCC2Sound1\r"), ""},
        {"empty", {}, ""},
        {"AppleDouble without a fork entry",
         fixtures::AppleFile(kAppleDoubleMagic, {{9, Bytes(32, 0)}}), ""},
    };
    // An empty reason is expected for the last four cases, so this line also checks that a plain
    // miss gives no text at all.
    for (const Case& c : cases) {
        const auto found = ReadResourceForkFile(c.file);
        EXPECT_FALSE(found) << c.what;
        EXPECT_EQ(found.Reason(), c.reason) << c.what;
    }
}

TEST(ResourceForkContainersTest, ReplacingTheForkKeepsTheOtherParts) {
    ResourceForkContent changed = SampleContent();
    // Adds a 1000-byte resource to the first group, so the new fork is longer than the old one and
    // the container must grow.
    changed.groups[0].resources.push_back({-5, "new", 0, Bytes(1000, 0xAB)});
    const Bytes newFork = *SerializeResourceFork(changed);
    for (const auto& [what, file, layout] : Layouts()) {
        const auto found = ReadResourceForkFile(file);
        ASSERT_TRUE(found) << what;
        const auto replaced = ReplaceResourceFork(file, found->location, newFork);
        ASSERT_TRUE(replaced) << what;
        const auto again = ReadResourceForkFile(replaced->bytes);
        ASSERT_TRUE(again) << what;
        EXPECT_EQ(again->content, changed) << what;
        EXPECT_EQ(again->location.layout, layout) << what;
        // The offset reported by the replacement must be where a fresh read finds the fork.
        EXPECT_EQ(again->location.offset, replaced->fork.offset) << what;
        EXPECT_EQ(again->location.length, newFork.size()) << what;
        // Everything before the fork is as it was, but for the fork's length and the CRC.
        const auto offset = static_cast<std::ptrdiff_t>(found->location.offset);
        Bytes expected(file.begin(), file.begin() + offset);
        if (layout == ForkLayout::kMacBinary) {
            // Only a MacBinary file whose stored CRC matches (not MacBinary I) gets a recomputed
            // CRC in the expected header.
            const bool hasCrc = Get(file, 124, 2) == fixtures::MacBinaryCrc(file, 124);
            Put(expected, 87, 4, newFork.size());
            if (hasCrc) Put(expected, 124, 2, fixtures::MacBinaryCrc(expected, 124));
        } else if (layout != ForkLayout::kBareFork) {
            // Walks the descriptors from offset 26, 12 bytes each, for as many as the count at
            // offset 24 says. Only the fork entry (ID 2) gets a new length at +8.
            for (std::size_t d = 26; d < 26 + 12 * Get(file, 24, 2); d += 12) {
                if (Get(file, d, 4) == 2) Put(expected, d + 8, 4, newFork.size());
            }
        }
        EXPECT_EQ(Bytes(replaced->bytes.begin(), replaced->bytes.begin() + offset), expected)
            << what;
    }
}

TEST(ResourceForkContainersTest, MacBinaryKeepsItsCommentAndCrc) {
    const Bytes file = fixtures::MacBinaryFile(2, kDataFork, kFork, "a comment");
    const auto found = ReadResourceForkFile(file);
    ASSERT_TRUE(found);
    // The serialized empty content, a fork shorter than kFork, so the file shrinks.
    const Bytes smaller = *SerializeResourceFork({});
    const auto replaced = ReplaceResourceFork(file, found->location, smaller);
    ASSERT_TRUE(replaced);
    const Bytes& b = replaced->bytes;
    EXPECT_EQ(Get(b, 87, 4), smaller.size());
    EXPECT_EQ(Get(b, 124, 2), fixtures::MacBinaryCrc(b, 124));
    // The data fork must still start right after the 128-byte header.
    EXPECT_TRUE(std::equal(kDataFork.begin(), kDataFork.end(), b.begin() + 128));
    // The data fork is padded to 128 bytes after the 128-byte header, then the fork is padded to
    // 128 too. For example, a 286-byte fork gives (128 + 128 + 286 + 127) / 128 * 128 = 640, and
    // the 9-byte comment follows there.
    const std::size_t comment = (128 + 128 + smaller.size() + 127) / 128 * 128;
    ASSERT_EQ(b.size(), comment + 9);
    EXPECT_EQ(Bytes(b.begin() + static_cast<std::ptrdiff_t>(comment), b.end()), Text("a comment"));
}

TEST(ResourceForkContainersTest, AppleEntriesStayWhereTheyWere) {
    // The fork sits between two entries; they keep their offsets and the fork moves to the end.
    const Bytes file =
        fixtures::AppleFile(kAppleSingleMagic, {{3, kRealName}, {2, kFork}, {1, kDataFork}});
    const auto found = ReadResourceForkFile(file);
    ASSERT_TRUE(found);
    const Bytes newFork = *SerializeResourceFork({});
    const auto replaced = ReplaceResourceFork(file, found->location, newFork);
    ASSERT_TRUE(replaced);
    const Bytes& b = replaced->bytes;
    for (std::size_t d = 26; d < 26 + 3 * 12; d += 12) {
        if (Get(b, d, 4) == 2) {
            // The appended fork starts at the old file size.
            EXPECT_EQ(Get(b, d + 4, 4), file.size());
            EXPECT_EQ(Get(b, d + 8, 4), newFork.size());
        } else {
            EXPECT_EQ(Get(b, d + 4, 8), Get(file, d + 4, 8));  // offset and length unchanged
        }
    }
    // The three descriptors end at 26 + 3 * 12 = 62. Every byte from there to the old end, the old
    // fork included, must stay in place.
    const std::ptrdiff_t contents = 26 + 3 * 12;  // the old fork stays behind, unused
    EXPECT_TRUE(std::equal(file.begin() + contents, file.end(), b.begin() + contents));
    EXPECT_EQ(b.size(), file.size() + newFork.size());
}

TEST(ResourceForkContainersTest, AnEmptyEntryPastTheEndDoesNotSpoilARewrite) {
    // The empty comment entry points at the old end of the file, beyond the smaller new one.
    const Bytes file = fixtures::AppleFile(kAppleSingleMagic, {{2, kFork}, {4, {}}});
    const auto found = ReadResourceForkFile(file);
    ASSERT_TRUE(found);
    const auto replaced = ReplaceResourceFork(file, found->location, *SerializeResourceFork({}));
    ASSERT_TRUE(replaced);
    // This makes sure the result really is smaller, so the empty entry's old offset lies beyond
    // the new end, which is the case under test.
    ASSERT_LT(replaced->bytes.size(), file.size());
    const auto again = ReadResourceForkFile(replaced->bytes);
    ASSERT_TRUE(again);
    // The empty content was written, so a reread finds a fork with no groups.
    EXPECT_TRUE(again->content.groups.empty());
}

// A fork is written into the file as kept without its fork: that must give the very bytes that
// replacing the fork of the whole file gives, write after write.
TEST(ResourceForkContainersTest, WritingIntoTheFileWithoutItsForkGivesTheSameBytes) {
    auto layouts = LayoutsForRewrites();
    // A MacBinary I header (no CRC) whose CRC, with a fork length of 0, would be 0: the CRC field's
    // own value. Emptying its fork would make it look like MacBinary II.
    Bytes crcByChance(128, 0);
    // Sets a few header bytes by hand so that, with a zero fork length, the header's CRC comes out
    // as 0.
    for (const auto& [at, value] :
         std::vector<std::pair<std::size_t, std::uint8_t>>{{1, 1}, {2, 'x'}, {16, 0x20}, {25, 6}}) {
        crcByChance[at] = value;
    }
    std::copy_n("sfilmv/r", 8, crcByChance.begin() + 65);
    ASSERT_EQ(fixtures::MacBinaryCrc(crcByChance, 124), 0u);
    // The fork length is set only after the zero CRC has been checked. So only the header with an
    // emptied fork matches its own zero CRC field.
    Put(crcByChance, 87, 4, kFork.size());
    crcByChance.insert(crcByChance.end(), kFork.begin(), kFork.end());
    fixtures::PadTo128(crcByChance);
    layouts.push_back({"MacBinary I, CRC matching by chance", crcByChance, ForkLayout::kMacBinary});
    ResourceForkContent bigger = SampleContent();
    bigger.groups[0].resources.push_back({-5, "new", 0, Bytes(1000, 0xAB)});
    // A bigger fork, an empty one, then the original again, so sizes go up, down and back.
    const Bytes forks[] = {*SerializeResourceFork(bigger), *SerializeResourceFork({}), kFork};
    for (const auto& [what, original, layout] : layouts) {
        const auto found = ReadResourceForkFile(original);
        ASSERT_TRUE(found) << what;
        // The file kept without its fork, with where the fork goes in it. It is made once and
        // reused for every fork written below.
        auto kept = WithoutFork(original, found->location);
        ASSERT_TRUE(kept) << what;
        Bytes file = original;
        ForkLocation where = found->location;
        for (const Bytes& fork : forks) {
            const auto whole = ReplaceResourceFork(file, where, fork);
            const auto frame = FrameResourceFork(kept->bytes, kept->fork, fork.size());
            ASSERT_TRUE(whole && frame) << what;
            // Puts the frame around the fork by hand: before, fork, after. This must equal the
            // full replacement byte for byte.
            Bytes framed = frame->before;
            framed.insert(framed.end(), fork.begin(), fork.end());
            framed.insert(framed.end(), frame->after.begin(), frame->after.end());
            EXPECT_EQ(framed, whole->bytes) << what << ", fork of " << fork.size();
            EXPECT_EQ(frame->fork.offset, whole->fork.offset) << what;
            // The next round replaces the fork of this result, so rewrites are chained as they
            // would be on disk, while `kept` stays fixed.
            file = whole->bytes;
            where = whole->fork;
        }
    }
}

// A big container is framed from its first bytes alone, its other parts copied from the file by
// range: put together, that must be the frame of the whole file, whatever part of the file the
// head holds from the header on.
TEST(ResourceForkContainersTest, FramingFromTheHeadAloneGivesTheWholeFilesFrame) {
    const auto layouts = LayoutsForRewrites();
    // The smallest head that holds the whole header: 26 bytes plus 12 per listed entry for Apple
    // files, 128 for MacBinary. It is 0 for a bare fork, which has no header.
    const auto headerSize = [](const Layout& layout) -> std::size_t {
        switch (layout.layout) {
            case ForkLayout::kAppleDouble:
            case ForkLayout::kAppleSingle:
                return 26 + 12 * Get(layout.file, 24, 2);
            case ForkLayout::kMacBinary:
                return 128;
            case ForkLayout::kBareFork:
                break;
        }
        return 0;
    };
    // Clamps the range to the file so a bad range gives a short copy rather than reading out of
    // bounds. The EXPECT_LE still reports it.
    const auto range = [](const Bytes& file, const ByteRange& r) {
        EXPECT_LE(r.End(), file.size());
        return Bytes(file.begin() + static_cast<std::ptrdiff_t>(std::min(r.offset, file.size())),
                     file.begin() + static_cast<std::ptrdiff_t>(std::min(r.End(), file.size())));
    };
    for (const auto& layout : layouts) {
        const Bytes& file = layout.file;
        const auto found = ReadResourceForkFile(file);
        ASSERT_TRUE(found) << layout.what;
        for (const std::uint64_t forkSize :
             {std::uint64_t{0}, std::uint64_t{kFork.size()}, std::uint64_t{kFork.size() + 300}}) {
            const auto whole = FrameResourceFork(file, found->location, forkSize);
            ASSERT_TRUE(whole) << layout.what;
            // Tries every head length from the bare header up to the whole file, so the function
            // must work however much of the file it has been given.
            for (std::size_t headSize = headerSize(layout); headSize <= file.size(); ++headSize) {
                const std::string what = std::string(layout.what) + ", head of " +
                                         std::to_string(headSize) + ", fork of " +
                                         std::to_string(forkSize);
                const auto frame = FrameContainer(std::span(file).first(headSize), file.size(),
                                                  found->location, forkSize);
                ASSERT_TRUE(frame) << what;
                // The frame may use less of the head than it was given, and the kept range must
                // start where the used head ends.
                EXPECT_LE(frame->head.size(), headSize) << what;
                EXPECT_EQ(frame->kept.offset, frame->head.size()) << what;
                Bytes before = frame->head;
                AppendBytes(before, range(file, frame->kept));
                // Padding comes first, then the kept bytes that follow the fork, mirroring the
                // `after` part of the whole-file frame.
                Bytes after = frame->padding;
                AppendBytes(after, range(file, frame->keptAfter));
                EXPECT_EQ(before, whole->before) << what;
                EXPECT_EQ(after, whole->after) << what;
                EXPECT_EQ(frame->fork.offset, whole->fork.offset) << what;
                EXPECT_EQ(frame->fork.length, forkSize) << what;
            }
        }
    }
}

// Reading a fork needs the head and the fork's bytes: the reader is asked for nothing else, and
// bytes it cannot give make that place no fork.
TEST(ResourceForkContainersTest, AForkIsFoundFromTheHeadAndItsOwnBytes) {
    for (const auto& layout : Layouts()) {
        const std::span<const std::uint8_t> file = layout.file;
        const char* what = layout.what;
        // The head length is decided from a probe of at most kForkProbeSize bytes plus the file
        // size, as a caller reading from disk would do.
        const auto head = file.first(
            ForkHeadLength(file.first(std::min(file.size(), kForkProbeSize)), file.size()));
        std::vector<ForkLocation> asked;
        // Records every range the finder asks for and serves it from the file, so the test can
        // check it asks only for the fork.
        const auto found = FindResourceFork(head, file.size(), [&](const ForkLocation& where) {
            asked.push_back(where);
            return file.subspan(where.offset, where.length);
        });
        ASSERT_TRUE(found) << what;
        EXPECT_EQ(found->content, SampleContent()) << what;
        ASSERT_EQ(asked.size(), 1u) << what;
        EXPECT_EQ(asked[0].offset, found->location.offset) << what;
        EXPECT_EQ(asked[0].length, kFork.size()) << what;

        // Returns one byte less than asked, so the fork bytes fall short and no fork may be found.
        const auto cut = FindResourceFork(head, file.size(), [&](const ForkLocation& where) {
            return file.subspan(where.offset, where.length - 1);
        });
        EXPECT_FALSE(cut) << what;
    }
}

// The head read first holds the whole header of an AppleSingle or AppleDouble file, however many
// entries it lists, but never more than the file.
TEST(ResourceForkContainersTest, TheHeadHoldsTheWholeAppleHeader) {
    const auto appleHead = [](std::uint32_t magic, std::uint64_t count) {
        // A head filled with zeros apart from the magic, a version of 2 and the entry count at 24.
        // Only these fields should decide its length.
        Bytes head(kForkProbeSize, 0);
        Put(head, 0, 4, magic);
        Put(head, 4, 4, 0x00020000);
        Put(head, 24, 2, count);
        return head;
    };
    // 4 GiB, so the file size never limits the head in the cases that use it.
    const std::uint64_t big = 1ull << 32;
    const struct {
        const char* what;
        Bytes probe;
        std::uint64_t fileSize;
        std::uint64_t length;
    } cases[] = {
        {"random", fixtures::RandomBytes(kForkProbeSize, 7), big, kForkProbeSize},
        {"short file", fixtures::RandomBytes(100, 7), 100, 100},
        {"MacBinary", fixtures::MacBinaryFile(2, Bytes(5000, 1), kFork), big, kForkProbeSize},
        {"AppleDouble, 2 entries", appleHead(kAppleDoubleMagic, 2), big, kForkProbeSize},
        {"AppleDouble, 339 entries", appleHead(kAppleDoubleMagic, 339), big, kForkProbeSize},
        {"AppleDouble, 340 entries", appleHead(kAppleDoubleMagic, 340), big, 26 + 12 * 340},
        {"AppleSingle, 400 entries", appleHead(kAppleSingleMagic, 400), big, 26 + 12 * 400},
        {"AppleSingle, 65535 entries", appleHead(kAppleSingleMagic, 65535), big, 26 + 12 * 65535},
        {"AppleDouble, 400 entries, file shorter", appleHead(kAppleDoubleMagic, 400), 4500, 4500},
    };
    for (const auto& c : cases) {
        // The MacBinary fixture is longer than the probe, so each probe is cut to kForkProbeSize
        // at most.
        const auto probe = std::span(c.probe).first(std::min(c.probe.size(), kForkProbeSize));
        EXPECT_EQ(ForkHeadLength(probe, c.fileSize), c.length) << c.what;
    }
}

TEST(ResourceForkContainersTest, TheForkWrittenInPiecesIsTheSerializedOne) {
    ResourceForkContent content = SampleContent();
    content.groups[0].resources.push_back({-5, "new", 0, Bytes(100000, 0xAB)});
    Bytes pieces;
    // Gathers the pieces in order. Together they must equal the one-shot serialization and the
    // length measured beforehand.
    ASSERT_TRUE(WriteResourceFork(content, [&](std::span<const std::uint8_t> piece) {
        pieces.insert(pieces.end(), piece.begin(), piece.end());
    }));
    EXPECT_EQ(pieces, *SerializeResourceFork(content));
    EXPECT_EQ(pieces.size(), SerializedResourceForkLength(MeasureResourceFork(content)));
    // A data area of kResourceDataAreaLimit bytes on top of the existing resources goes past the
    // limit. The writer must fail before handing out any piece, so a caller never gets half a
    // fork.
    content.groups[0].resources.push_back({-6, {}, 0, Bytes(kResourceDataAreaLimit, 1)});
    bool handed = false;
    EXPECT_FALSE(WriteResourceFork(content, [&](std::span<const std::uint8_t>) { handed = true; }));
    EXPECT_FALSE(handed);
}

// A container is looked into only for a fork as long as a fork can be: the longest one is
// located, one byte more is none, however large the file says it is.
TEST(ResourceForkContainersTest, DeclaredForkLengthsAreBoundedByWhatAForkCanHold) {
    const std::uint64_t fileSize = 1ull << 32;
    for (const std::uint64_t length : {kResourceForkLengthLimit, kResourceForkLengthLimit + 1}) {
        const bool fits = length <= kResourceForkLengthLimit;
        // An AppleDouble header with one descriptor (26 + 12 = 38 bytes) whose fork entry starts
        // right after it, at 38, and is declared `length` bytes long.
        Bytes apple(38, 0);
        Put(apple, 0, 4, kAppleDoubleMagic);
        Put(apple, 4, 4, 0x00020000);
        Put(apple, 24, 2, 1);
        Put(apple, 26, 4, kAppleResourceForkEntry);
        Put(apple, 30, 4, 38);
        Put(apple, 34, 4, length);
        const auto located = LocateResourceForks(apple, fileSize);
        EXPECT_EQ(static_cast<bool>(located), fits) << length;
        if (!fits) {
            EXPECT_EQ(located.Reason(), "its AppleDouble resource fork is declared " +
                                            std::to_string(length) +
                                            " bytes long, more than a resource fork can be");
        }

        // A MacBinary header with a one-character name and the fork length at 87. The file size is
        // set to hold exactly that fork, so only the length limit can refuse it.
        Bytes macBinary(128, 0);
        Put(macBinary, 1, 1, 1);
        macBinary[2] = 'f';
        Put(macBinary, 87, 4, length);
        EXPECT_EQ(static_cast<bool>(LocateResourceForks(macBinary, 128 + length)), fits) << length;

        Bytes bare(16, 0);
        // Data and map both start at 256, with no data and a map of length - 256, so the bare fork
        // declares exactly `length` bytes.
        Put(bare, 0, 4, 256);
        Put(bare, 4, 4, 256);
        Put(bare, 8, 4, 0);
        Put(bare, 12, 4, length - 256);
        EXPECT_EQ(static_cast<bool>(LocateResourceForks(bare, length)), fits) << length;
    }
}

TEST(ResourceForkContainersTest, FinderInfoAndNames) {
    EXPECT_EQ(MakeFinderInfo("sfil", "movr"), (FinderInfo{'s', 'f', 'i', 'l', 'm', 'o', 'v', 'r'}));
    EXPECT_EQ(MakeFinderInfo("????", "????"), (FinderInfo{'?', '?', '?', '?', '?', '?', '?', '?'}));
    // Short codes are padded with spaces. For an empty creator, the bytes left out of the expected
    // braces are zero.
    EXPECT_EQ(MakeFinderInfo("ab", ""), (FinderInfo{'a', 'b', ' ', ' '}));
    // Codes come in as UTF-8: the two-byte character at the front becomes the single byte 0xA9.
    EXPECT_EQ(MakeFinderInfo("\xC2\xA9"
                             "abc",
                             "R*ch"),
              (FinderInfo{0xA9, 'a', 'b', 'c', 'R', '*', 'c', 'h'}));
    // The AppleDouble sidecar sits in the same folder, named with "._" before the file name.
    EXPECT_EQ(AppleDoublePath("/a/b/CC Sounds"), std::filesystem::path("/a/b/._CC Sounds"));
    const std::string check = "123456789";
    // A fixed expected value for a fixed input pins the CRC function used for MacBinary headers.
    EXPECT_EQ(
        MacBinaryCrc(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())),
        0x31C3);
}

}  // namespace
}  // namespace rt
