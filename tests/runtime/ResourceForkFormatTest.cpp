/*
 * Checks the resource fork reader, writer and size limits against forks that the fixtures build
 * byte by byte, not with the program's writer. Most tests read each fork twice: once as a bare
 * file (ForkExtent::kWhole) and once as part of a container (ForkExtent::kPart). They compare the
 * outcome, and the exact Reason() text on refusal, for both. Damaged, truncated and foreign files
 * must be refused. Odd but legal layouts must read the same as the plain layout. Some layouts are
 * also read by forklayout, a separate reader, to show that the hand-made bytes are themselves
 * readable.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ForkLayoutReader.h"
#include "WholeForkFile.h"
#include "runtime/ResourceForkFixtures.h"
#include "runtime/ResourceForkFormat.h"

namespace rt {
namespace {

using namespace wholefile;

using fixtures::Get;
using fixtures::Put;
using fixtures::Text;

// The parameter is a reference to char[5], so only a four-character literal plus its terminator
// compiles here.
ResourceType Type(const char (&code)[5]) {
    // Each char is cast to uint8_t, so a high Mac Roman byte such as \xA9 keeps its value 0xA9
    // whether or not char is signed.
    return {static_cast<std::uint8_t>(code[0]), static_cast<std::uint8_t>(code[1]),
            static_cast<std::uint8_t>(code[2]), static_cast<std::uint8_t>(code[3])};
}

TEST(ResourceForkFormatTest, ReadsAHandMadeForkInReferenceOrder) {
    // HandMadeFork stores the data blocks and names in the reverse of reference order. Getting
    // them back in the order below shows the reader follows the references, not the storage order.
    const Bytes bytes = fixtures::HandMadeFork(fixtures::SampleResources(), 0x0020);
    const auto fork = ParseResourceFork(bytes, ForkExtent::kWhole);
    ASSERT_TRUE(fork) << fork.Reason();
    // The 0x0020 passed to HandMadeFork is written at map offset 22 and must come back as the
    // fork's attributes.
    EXPECT_EQ(fork->attributes, 0x0020);
    ASSERT_EQ(fork->groups.size(), 2u);
    // Groups come back in the order the type list gives them: "snd " first, because it appears
    // first in SampleResources.
    EXPECT_EQ(fork->groups[0].type, Type("snd "));
    EXPECT_EQ(fork->groups[1].type, Type("STR "));
    const auto& sounds = fork->groups[0].resources;
    ASSERT_EQ(sounds.size(), 2u);
    // The braces give id, name, attributes and data, in the same order as the fixture's fields.
    EXPECT_EQ(sounds[0], (ResourceEntry{3000, "CC2Sound0", 0, Text("first sound")}));
    // The literal is split after \xA7 so that the hex escape does not swallow the 'e'.
    EXPECT_EQ(sounds[1], (ResourceEntry{3001,
                                        "Gr\x9F\xA7"
                                        "e",
                                        0, Text("second")}));
    ASSERT_EQ(fork->groups[1].resources.size(), 1u);
    // The fixture stores -16396 as the unsigned 16-bit 0xBFF4 (65536 - 16396 = 49140), so the
    // reader must sign-extend it back.
    EXPECT_EQ(fork->groups[1].resources[0], (ResourceEntry{-16396, std::nullopt, 0x20,
                                                           Text("\x0E"
                                                                "fixture string")}));
}

// Builds 6 types of 13 IDs each, 78 resources in all. The counter n varies the name, attributes
// and data size of each one, so a wide mix of resources must survive a write and read.
TEST(ResourceForkFormatTest, RoundTripKeepsEverything) {
    ResourceForkContent content;
    content.attributes = 0x0080;
    // "\xA9xyz" puts a high byte in a type code. Only four bytes of each literal are copied into
    // the type.
    const char* const types[] = {"snd ", "STR ", "WNDW", "\xA9xyz", "PICT", "\0\0\0\0"};
    // The IDs cover both ends of int16_t and the one-byte boundaries 127/128 and 255/256.
    const std::int16_t ids[] = {-32768, -32767, -16396, -1,   0,     1,    127,
                                128,    255,    256,    3000, 32766, 32767};
    int n = 0;
    for (const char* code : types) {
        ResourceTypeGroup group;
        std::copy_n(code, 4, group.type.begin());
        for (const std::int16_t id : ids) {
            ResourceEntry r;
            r.id = id;
            // Names cycle through absent, empty, Mac Roman letters plus a number, and 255 bytes,
            // the most a one-byte length prefix can hold.
            switch (n % 4) {
                case 0:
                    r.name = std::nullopt;
                    break;
                case 1:
                    r.name = "";
                    break;
                case 2:
                    r.name = "\x8E\xDB\xF0 name " + std::to_string(n);
                    break;
                default:
                    r.name = std::string(255, 'x');
                    break;
            }
            // n * 7 wraps when cast to a byte. For example, n = 40 gives 280, stored as 24.
            r.attributes = static_cast<std::uint8_t>(n * 7);
            // Sizes cycle 0, 33, 66, 99, 132. Seeding with n keeps each run's data the same.
            r.data = fixtures::RandomBytes(static_cast<std::size_t>(n % 5) * 33,
                                           static_cast<unsigned>(n));
            group.resources.push_back(r);
            ++n;
        }
        content.groups.push_back(group);
    }
    // Gives the reserved bytes a non-zero pattern, so the final comparison shows they are written
    // and read back, not zeroed.
    for (std::size_t i = 0; i < content.reserved.size(); ++i) {
        content.reserved[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    const auto bytes = SerializeResourceFork(content);
    ASSERT_TRUE(bytes);
    const auto back = ParseResourceFork(*bytes, ForkExtent::kWhole);
    ASSERT_TRUE(back) << back.Reason();
    // The whole content must match, including fork attributes and reserved bytes, not just the
    // groups.
    EXPECT_EQ(*back, content);
}

TEST(ResourceForkFormatTest, EmptyForkIsTheClassicBlankFork) {
    // A default content has no groups.
    const auto bytes = SerializeResourceFork({});
    ASSERT_TRUE(bytes);
    // 286 = 256 bytes before the data, plus a 28-byte map header, plus a 2-byte type count.
    ASSERT_EQ(bytes->size(), 286u);
    EXPECT_EQ(Get(*bytes, 0, 4), 256u);  // data offset
    EXPECT_EQ(Get(*bytes, 4, 4), 256u);  // map offset
    EXPECT_EQ(Get(*bytes, 8, 4), 0u);    // data length
    EXPECT_EQ(Get(*bytes, 12, 4), 30u);  // map length
    // The map opens with a copy of the fork's 16-byte header.
    EXPECT_TRUE(std::equal(bytes->begin(), bytes->begin() + 16, bytes->begin() + 256));
    EXPECT_TRUE(
        std::all_of(bytes->begin() + 16, bytes->begin() + 256, [](auto b) { return b == 0; }));
    EXPECT_EQ(Get(*bytes, 256 + 24, 2), 28u);      // type list offset
    // The name list offset 30 equals the map length, so the empty name list sits at the very end
    // of the fork.
    EXPECT_EQ(Get(*bytes, 256 + 26, 2), 30u);      // name list offset
    // Type counts are stored as count minus one, so zero types reads as 0xFFFF.
    EXPECT_EQ(Get(*bytes, 256 + 28, 2), 0xFFFFu);  // no types
    const auto back = ParseResourceFork(*bytes, ForkExtent::kWhole);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->groups.empty());
}

// The writer's fields, read back by offset rather than by the program's reader.
TEST(ResourceForkFormatTest, WritesTheDocumentedLayout) {
    ResourceForkContent content;
    // One type with two resources: -2, named "ab", attributes 0x08 and data "xyz"; and 7, unnamed,
    // with empty data.
    content.groups.push_back(
        {Type("snd "), {{-2, "ab", 0x08, Text("xyz")}, {7, std::nullopt, 0, Text("")}}});
    const auto bytes = SerializeResourceFork(content);
    ASSERT_TRUE(bytes);
    const Bytes& b = *bytes;
    // Each resource's block is a 4-byte big-endian length followed by its data.
    const std::size_t dataLength = (4 + 3) + (4 + 0);
    EXPECT_EQ(Get(b, 0, 4), 256u);
    EXPECT_EQ(Get(b, 8, 4), dataLength);
    EXPECT_EQ(Get(b, 256, 4), 3u);
    // "xyz" read as three big-endian bytes.
    EXPECT_EQ(Get(b, 260, 3), 0x78797Au);
    // The second block starts right after the first, at 256 + 7, and holds a zero length.
    EXPECT_EQ(Get(b, 263, 4), 0u);
    const std::size_t map = Get(b, 4, 4);
    EXPECT_EQ(map, 256 + dataLength);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 16, b.begin() + map));  // the header's copy
    const std::size_t typeList = map + Get(b, map + 24, 2);
    EXPECT_EQ(Get(b, typeList, 2), 0u);  // one type
    // "snd " read as a big-endian 32-bit value.
    EXPECT_EQ(Get(b, typeList + 2, 4), 0x736E6420u);
    // The resource count is also stored minus one: 1 means two resources.
    EXPECT_EQ(Get(b, typeList + 6, 2), 1u);  // two resources
    // The reference list offset is counted from the start of the type list, not from the map.
    const std::size_t refs = typeList + Get(b, typeList + 8, 2);
    // ID -2 as an unsigned 16-bit value.
    EXPECT_EQ(Get(b, refs, 2), 0xFFFEu);
    // Name offset 0: "ab" is the first name in the name list.
    EXPECT_EQ(Get(b, refs + 2, 2), 0u);
    EXPECT_EQ(Get(b, refs + 4, 1), 0x08u);
    // A reference is id (2 bytes), name offset (2), attributes (1), data offset (3), then 4 bytes
    // not checked here: 12 in all.
    EXPECT_EQ(Get(b, refs + 5, 3), 0u);
    EXPECT_EQ(Get(b, refs + 12, 2), 7u);
    // The unnamed resource's name offset is 0xFFFF.
    EXPECT_EQ(Get(b, refs + 14, 2), 0xFFFFu);
    // The second block's offset is 7, past the first block's 4 + 3 bytes.
    EXPECT_EQ(Get(b, refs + 17, 3), 7u);
    const std::size_t names = map + Get(b, map + 26, 2);
    // A length byte of 2 followed by "ab".
    EXPECT_EQ(Get(b, names, 3), 0x026162u);
    // The name list is the last thing in the fork.
    EXPECT_EQ(names + 3, b.size());
    EXPECT_EQ(Get(b, 12, 4), b.size() - map);
}

TEST(ResourceForkFormatTest, LimitsOfDataAreaAndMap) {
    ResourceForkSize size;
    size.typeCount = 1;
    size.resourceCount = 1;
    // kResourceDataAreaLimit itself fits; the comment below gives it as 16 MiB.
    size.dataArea = kResourceDataAreaLimit;
    EXPECT_EQ(CheckResourceForkLimits(size), ForkLimit::kFits);
    size.dataArea = kResourceDataAreaLimit + 1;
    EXPECT_EQ(CheckResourceForkLimits(size), ForkLimit::kDataAreaFull);
    size.dataArea = 4;
    // The map is 30 bytes of header and type count, plus 8 per type and 12 per reference. One more
    // reference gives 32774, which is refused as kMapFull.
    size.resourceCount = 2727;  // 30 + 8 + 12 * 2727 = 32762: the last that fits
    EXPECT_EQ(CheckResourceForkLimits(size), ForkLimit::kFits);
    size.resourceCount = 2728;
    EXPECT_EQ(CheckResourceForkLimits(size), ForkLimit::kMapFull);
    size.resourceCount = 1;
    // A name list of 0x8000 bytes alone makes the map too large, even with one resource.
    size.nameListSize = 0x8000;
    EXPECT_EQ(CheckResourceForkLimits(size), ForkLimit::kMapFull);

    // A fork whose data is exactly 16 MiB is written; one more byte is refused.
    ResourceForkContent content;
    // The 4-byte length in front of the data brings the data area to exactly
    // kResourceDataAreaLimit.
    content.groups.push_back(
        {Type("snd "), {{1, std::nullopt, 0, Bytes(kResourceDataAreaLimit - 4, 0x55)}}});
    const auto full = SerializeResourceFork(content);
    ASSERT_TRUE(full);
    const auto back = ParseResourceFork(*full, ForkExtent::kWhole);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->groups[0].resources[0].data.size(), kResourceDataAreaLimit - 4);
    content.groups[0].resources[0].data.push_back(0);
    // One byte over the limit makes SerializeResourceFork return a false result rather than a
    // fork.
    EXPECT_FALSE(SerializeResourceFork(content));
}

// Bytes 16 to 255, reserved for the system and the application, are read with the fork and
// written back in place, with the data at 256 as always: those that lay before the data, when it
// began earlier, and zeros after them.
TEST(ResourceForkFormatTest, BytesAfterTheHeaderAreWrittenBackInPlace) {
    const Bytes fork =
        fixtures::WithBytesAfterTheHeader(fixtures::HandMadeFork(fixtures::SampleResources()));
    const auto resources =
        ParseResourceFork(fixtures::HandMadeFork(fixtures::SampleResources()), ForkExtent::kWhole);
    ASSERT_TRUE(resources);
    const struct {
        std::size_t dataOffset;
        std::size_t kept;  // of bytes 16 to 255
    } cases[] = {{256, 240}, {128, 112}, {16, 0}, {600, 240}};
    for (const auto& c : cases) {
        const Bytes read = fixtures::WithDataAt(fork, c.dataOffset);
        for (const ForkExtent extent : {ForkExtent::kWhole, ForkExtent::kPart}) {
            const auto content = ParseResourceFork(read, extent);
            ASSERT_TRUE(content) << c.dataOffset << ": " << content.Reason();
            EXPECT_EQ(content->groups, resources->groups) << c.dataOffset;
            const auto written = SerializeResourceFork(*content);
            ASSERT_TRUE(written);
            // Whatever the offset read, the writer puts the data back at 256.
            EXPECT_EQ(Get(*written, 0, 4), 256u);
            // The kept prefix, padded with zeros to the full 240 bytes.
            Bytes expected(fork.begin() + 16,
                           fork.begin() + 16 + static_cast<std::ptrdiff_t>(c.kept));
            expected.resize(240, 0);
            EXPECT_EQ(Bytes(written->begin() + 16, written->begin() + 256), expected)
                << c.dataOffset;
            const auto back = ParseResourceFork(*written, ForkExtent::kWhole);
            ASSERT_TRUE(back);
            // Reading the written fork again yields the same content, reserved bytes included.
            EXPECT_EQ(*back, *content) << c.dataOffset;
        }
    }
}

// Mutations of a good fork, each with the reason that names the part at fault (for a bare fork
// where it differs). Offsets: header at 0, data at 256, map after the data.
struct Damage {
    // A label printed when a case fails.
    const char* what;
    // Changes a copy of the good fork in place.
    std::function<void(Bytes&)> apply;
    // The expected Reason() for a contained read, and for a bare read unless bareReason is set.
    const char* reason;
    // Set only where a bare read reports a different reason.
    const char* bareReason = nullptr;
};

std::size_t MapAt(const Bytes& b) {
    // The map offset is stored at header offset 4.
    return Get(b, 4, 4);
}
std::size_t TypeListAt(const Bytes& b) {
    // The offset at map + 24 points at the type count, which opens the type list.
    return MapAt(b) + Get(b, MapAt(b) + 24, 2);
}
std::size_t FirstRefAt(const Bytes& b) {
    // At type list + 8 sits the first type's reference list offset, counted from the type list.
    // With two types, HandMadeFork writes 2 + 8 * 2 = 18.
    return TypeListAt(b) + Get(b, TypeListAt(b) + 8, 2);
}

TEST(ResourceForkFormatTest, DamagedForksAreRefused) {
    const Bytes good = fixtures::HandMadeFork(fixtures::SampleResources());
    ASSERT_TRUE(ParseResourceFork(good, ForkExtent::kWhole));
    // Type entries start at type list + 2 and take 8 bytes each, so + 6 is the first count and +
    // 10 is the second entry's type. Writing "snd " there makes both entries "snd ". The last case
    // sets the length byte of "CC2Sound0", which lies last in the name list because names are
    // stored in reverse reference order, to 255.
    const Damage damages[] = {
        {"data offset inside the header", [](Bytes& b) { Put(b, 0, 4, 8); },
         "data overlaps the header"},
        {"data offset beyond the file", [](Bytes& b) { Put(b, 0, 4, 0xFFFFFF00); },
         "data beyond the end"},
        {"map offset inside the header", [](Bytes& b) { Put(b, 4, 4, 4); },
         "map overlaps the header"},
        {"map offset beyond the file", [](Bytes& b) { Put(b, 4, 4, b.size()); },
         "map beyond the end"},
        {"data length beyond the file", [](Bytes& b) { Put(b, 8, 4, 0xFFFFFFFF); },
         "data beyond the end"},
        {"map length beyond the file", [](Bytes& b) { Put(b, 12, 4, Get(b, 12, 4) + 1); },
         "map beyond the end"},
        {"map shorter than its header", [](Bytes& b) { Put(b, 12, 4, 20); }, "map too short",
         "bytes after the end of the fork"},
        {"data and map overlap", [](Bytes& b) { Put(b, 8, 4, Get(b, 8, 4) + 4); },
         "data and map overlap"},
        {"type list offset beyond the map", [](Bytes& b) { Put(b, MapAt(b) + 24, 2, 0xFFF0); },
         "type list outside the map"},
        {"type list offset inside the map header", [](Bytes& b) { Put(b, MapAt(b) + 24, 2, 4); },
         "type list overlaps the map header"},
        {"name list offset beyond the map", [](Bytes& b) { Put(b, MapAt(b) + 26, 2, 0x7000); },
         "name list outside the map"},
        {"name list offset inside the type list", [](Bytes& b) { Put(b, MapAt(b) + 26, 2, 28); },
         "name list overlaps the type list"},
        {"name list offset inside the map header", [](Bytes& b) { Put(b, MapAt(b) + 26, 2, 16); },
         "name list overlaps the map header"},
        {"name list offset at the reference lists",
         [](Bytes& b) { Put(b, MapAt(b) + 26, 2, FirstRefAt(b) - MapAt(b)); },
         "name list overlaps a reference list"},
        {"type count too large", [](Bytes& b) { Put(b, TypeListAt(b), 2, 0x0100); },
         "type list beyond the map"},
        {"resource count too large", [](Bytes& b) { Put(b, TypeListAt(b) + 6, 2, 0x7FFF); },
         "reference list outside the map"},
        {"type without resources", [](Bytes& b) { Put(b, TypeListAt(b) + 6, 2, 0xFFFF); },
         "type without resources"},
        {"reference list beyond the map", [](Bytes& b) { Put(b, TypeListAt(b) + 8, 2, 0x6000); },
         "reference list outside the map"},
        {"reference list inside the type list", [](Bytes& b) { Put(b, TypeListAt(b) + 8, 2, 2); },
         "reference list overlaps the type list"},
        {"type listed twice", [](Bytes& b) { Put(b, TypeListAt(b) + 10, 4, 0x736E6420); },
         "type listed twice"},
        {"data offset beyond the data", [](Bytes& b) { Put(b, FirstRefAt(b) + 5, 3, 0xFFFFF0); },
         "resource data offset beyond the data"},
        {"resource length beyond the data",
         [](Bytes& b) { Put(b, 256 + Get(b, FirstRefAt(b) + 5, 3), 4, 0x1000); },
         "resource data beyond the data"},
        {"two references share data",
         [](Bytes& b) { Put(b, FirstRefAt(b) + 12 + 5, 3, Get(b, FirstRefAt(b) + 5, 3)); },
         "resources share data"},
        {"name offset beyond the map", [](Bytes& b) { Put(b, FirstRefAt(b) + 2, 2, 0x4000); },
         "resource name outside the map"},
        {"name longer than the map",
         [](Bytes& b) { Put(b, b.size() - 1 - std::string("CC2Sound0").size(), 1, 0xFF); },
         "resource name outside the map"},
    };
    for (const Damage& damage : damages) {
        Bytes bad = good;
        damage.apply(bad);
        // Makes sure a mutation actually changed bytes, so a case cannot pass through an edit that
        // does nothing.
        ASSERT_NE(bad, good) << damage.what;
        const auto bare = ParseResourceFork(bad, ForkExtent::kWhole);
        const auto contained = ParseResourceFork(bad, ForkExtent::kPart);
        EXPECT_FALSE(bare) << damage.what;
        EXPECT_FALSE(contained) << damage.what;
        EXPECT_EQ(contained.Reason(), damage.reason) << damage.what;
        // The bare reason differs only for "map too short". There the fork, as its header gives
        // it, ends before the file does.
        EXPECT_EQ(bare.Reason(), damage.bareReason ? damage.bareReason : damage.reason)
            << damage.what;
    }
}

// The fork as the tests' own reader, which shares no code with ours, reads it.
forklayout::Fork ReadIndependently(const Bytes& fork) {
    // Copies the bytes into forklayout's own Bytes type, so nothing from the program's reader is
    // involved.
    return forklayout::ParseResourceFork(forklayout::Bytes(fork.begin(), fork.end()));
}

// The map's header says where its lists are: a name list before the type list, right after the
// map's header or with free bytes before the type list, reads as one after it, in a bare fork too.
// The independent reader reads the same names there.
TEST(ResourceForkFormatTest, AMapMayHoldItsNameListBeforeItsTypeList) {
    const Bytes fork = fixtures::HandMadeFork(fixtures::SampleResources());
    const auto expected = ParseResourceFork(fork, ForkExtent::kWhole);
    ASSERT_TRUE(expected);
    // A gap of 0 puts the type list right after the names; a gap of 6 leaves free bytes between
    // them.
    for (const std::size_t gap : {0, 6}) {
        const Bytes namesFirst = fixtures::WithNamesFirst(fork, gap);
        const std::size_t map = MapAt(namesFirst);
        // The name list begins right after the map's 28-byte header.
        ASSERT_EQ(Get(namesFirst, map + 26, 2), 28u) << gap;
        // The names take 16 bytes: 1 + 9 for "CC2Sound0" and 1 + 5 for the other name. The type
        // list follows them and the gap.
        ASSERT_EQ(Get(namesFirst, map + 24, 2), 28u + 16u + gap) << gap;
        const forklayout::Fork theirs = ReadIndependently(namesFirst);
        // An empty error string means forklayout accepted the layout.
        ASSERT_EQ(theirs.error, "") << gap;
        EXPECT_EQ(theirs.Find("snd ", 3000)->name, "CC2Sound0") << gap;
        EXPECT_EQ(theirs.Find("snd ", 3001)->name,
                  "Gr\x9F\xA7"
                  "e")
            << gap;
        for (const ForkExtent extent : {ForkExtent::kWhole, ForkExtent::kPart}) {
            const auto read = ParseResourceFork(namesFirst, extent);
            ASSERT_TRUE(read) << gap << ": " << read.Reason();
            // The moved layout reads exactly like the plain one, in both modes.
            EXPECT_EQ(*read, *expected) << gap;
        }
    }

    // Names on both sides of the type list: the list they make lies over it.
    Bytes split = fixtures::WithNamesFirst(fork);
    const std::size_t map = MapAt(split);
    // The offset, from the start of the name list, of the name about to be appended after the type
    // list.
    const std::size_t late = split.size() - map - Get(split, map + 26, 2);
    // The length byte, then the four letters.
    fixtures::Append(split, 1, 4);
    fixtures::AppendText(split, "late");
    // The map now ends 5 bytes later, so its length in the header must grow to match.
    Put(split, 12, 4, split.size() - map);
    // Name offset field of the first reference.
    Put(split, FirstRefAt(split) + 2, 2, late);  // the name of the first resource
    // forklayout follows the offset. The program's reader refuses, because a name list running
    // from its start to this name would cover the type list.
    ASSERT_EQ(ReadIndependently(split).Find("snd ", 3000)->name, "late");
    for (const ForkExtent extent : {ForkExtent::kWhole, ForkExtent::kPart}) {
        const auto read = ParseResourceFork(split, extent);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.Reason(), "name list overlaps the type list");
    }
}

// Two references whose blocks (length and data) overlap are refused whichever block is the longer
// and in either order, with free space in the data area (as a removed resource leaves it) or
// without. The data area: a block of 20 bytes at 0 whose bytes hold lengths at 8 (a block of 3
// bytes inside it) and at 20 (a block of 6 that runs into the next one), then a block of 2 at 24.
TEST(ResourceForkFormatTest, ReferencesWhoseBlocksOverlapAreRefusedWhicheverIsLonger) {
    Bytes blocks;
    // The block at 0 holds a length of 20 and spans bytes 0 to 23. The length 3 at 8 makes a block
    // 8 to 14 inside it. The length 6 at 20 makes a block 20 to 29 that overlaps the block 24 to
    // 29.
    fixtures::Append(blocks, 4, 20);
    fixtures::AppendText(blocks, "long");
    fixtures::Append(blocks, 4, 3);
    fixtures::AppendText(blocks, "snd data");
    fixtures::Append(blocks, 4, 6);
    fixtures::Append(blocks, 4, 2);
    fixtures::AppendText(blocks, "hi");
    ASSERT_EQ(blocks.size(), 30u);
    Bytes withFreeSpace = blocks;
    // 40 zero bytes after the blocks leave free space in the data area.
    withFreeSpace.resize(blocks.size() + 40, 0);
    const struct {
        const char* what;
        fixtures::ReferencesByType references;
    } shared[] = {
        {"both at the longer block", {{"snd ", {0, 0}}}},
        {"both at the shorter block", {{"snd ", {24, 24}}}},
        {"of two types, at the shorter block", {{"snd ", {24}}, {"STR ", {24}}}},
        {"one inside the other, the outer first", {{"snd ", {0, 8}}}},
        {"one inside the other, the inner first", {{"snd ", {8, 0}}}},
        {"one running into the next, it first", {{"snd ", {20, 24}}}},
        {"one running into the next, it last", {{"snd ", {24, 20}}}},
    };
    for (const Bytes& data : {blocks, withFreeSpace}) {
        const std::string area = data.size() == blocks.size() ? "" : ", with free space";
        for (const auto& c : shared) {
            // References are numbered from 1 in list order, so each case gives the same two data
            // offsets in a different order.
            const Bytes fork = fixtures::ForkOverData(data, c.references);
            for (const ForkExtent extent : {ForkExtent::kWhole, ForkExtent::kPart}) {
                const auto read = ParseResourceFork(fork, extent);
                EXPECT_FALSE(read) << c.what << area;
                EXPECT_EQ(read.Reason(), "resources share data") << c.what << area;
            }
        }
        // Blocks that meet without overlapping are two resources, in either order.
        for (const auto& offsets : {std::vector<std::size_t>{0, 24}, {24, 0}}) {
            const auto read = ParseResourceFork(fixtures::ForkOverData(data, {{"snd ", offsets}}),
                                                ForkExtent::kWhole);
            ASSERT_TRUE(read) << read.Reason() << area;
            const auto& sounds = read->groups.at(0).resources;
            ASSERT_EQ(sounds.size(), 2u);
            // The 20 data bytes of the block at 0, after its length.
            const Bytes longData(blocks.begin() + 4, blocks.begin() + 24);
            EXPECT_EQ(sounds[0].data, offsets[0] == 0 ? longData : Text("hi")) << area;
            EXPECT_EQ(sounds[1].data, offsets[1] == 0 ? longData : Text("hi")) << area;
        }
    }
}

// Bytes that nothing reads: a container's fork is read whatever they hold, while a bare fork, known
// as a fork by its shape alone, is refused when they are out of place.
TEST(ResourceForkFormatTest, BytesNothingReadsMatterOnlyInABareFork) {
    const Bytes named = fixtures::HandMadeFork(fixtures::SampleResources());
    const Bytes unnamed = fixtures::HandMadeFork(fixtures::UnnamedResources());
    const struct {
        const char* what;
        Bytes good;
        Bytes changed;
        const char* bareReason;
    } cases[] = {
        {"map's reserved bytes neither the header nor zeros", named,
         fixtures::WithReservedMapBytes(named), "the map's copy of the header does not match"},
        {"name list offset beyond the map, no names", unnamed,
         fixtures::WithNameListOffset(unnamed, 0x7000), "name list outside the map"},
        {"name list offset inside the type list, no names", unnamed,
         fixtures::WithNameListOffset(unnamed, 28), "name list overlaps the type list"},
        {"all of them, no names", unnamed,
         fixtures::WithReservedMapBytes(fixtures::WithNameListOffset(unnamed, 0xFFFF)),
         "the map's copy of the header does not match"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.changed, c.good) << c.what;
        // The reading of the fork before the change, which the contained read must equal.
        const auto expected = ParseResourceFork(c.good, ForkExtent::kWhole);
        ASSERT_TRUE(expected) << c.what;
        const auto contained = ParseResourceFork(c.changed, ForkExtent::kPart);
        ASSERT_TRUE(contained) << c.what << ": " << contained.Reason();
        EXPECT_EQ(*contained, *expected) << c.what;
        const auto bare = ParseResourceFork(c.changed, ForkExtent::kWhole);
        EXPECT_FALSE(bare) << c.what;
        // In the last case several things are wrong at once, and the bare read reports the header
        // copy mismatch.
        EXPECT_EQ(bare.Reason(), c.bareReason) << c.what;
    }
}

TEST(ResourceForkFormatTest, TruncatedForksAreRefusedAndTrailingBytesOnlyInAContainer) {
    const Bytes good = fixtures::HandMadeFork(fixtures::SampleResources());
    // Each prefix shorter than the full fork must be refused in both modes.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // A view over the first length bytes, without copying them.
        const std::span<const std::uint8_t> cut(good.data(), length);
        EXPECT_FALSE(ParseResourceFork(cut, ForkExtent::kWhole)) << length;
        EXPECT_FALSE(ParseResourceFork(cut, ForkExtent::kPart)) << length;
    }
    Bytes longer = good;
    longer.push_back(0);
    // One trailing byte: a bare fork must end exactly where its map does, a contained one may be
    // followed by more bytes.
    EXPECT_FALSE(ParseResourceFork(longer, ForkExtent::kWhole));
    EXPECT_TRUE(ParseResourceFork(longer, ForkExtent::kPart));
}

TEST(ResourceForkFormatTest, OtherFilesAreNoForks) {
    // Files whose first bytes could pass for header fields in part: a WAVE header, a big-endian
    // table of offsets, all zeros, and random bytes of several sizes.
    const std::pair<const char*, Bytes> files[] = {
        {"empty", {}},
        {"WAVE", fixtures::SmallWave()},
        {"CC Sounds table of 323", fixtures::SoundTableFile(323)},
        {"CC Sounds table of 2", fixtures::SoundTableFile(2)},
        {"zeros", Bytes(4096, 0)},
        {"random 16", fixtures::RandomBytes(16, 1)},
        {"random 300", fixtures::RandomBytes(300, 2)},
        {"random 70000", fixtures::RandomBytes(70000, 3)},
    };
    for (const auto& [what, bytes] : files) {
        // Only the bare reading is tried, since a bare fork is known as a fork by its shape alone.
        EXPECT_FALSE(ParseResourceFork(bytes, ForkExtent::kWhole)) << what;
    }
}

}  // namespace
}  // namespace rt
