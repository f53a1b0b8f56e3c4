#include <gtest/gtest.h>

#include "runtime/Bytes.h"

namespace rt {
namespace {

TEST(BytesTest, BulkCopiesKeepEveryByteAlsoFromTheirOwnStorage) {
    Bytes bytes;
    for (std::size_t i = 0; i < 1000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
    const Bytes original = bytes;
    EXPECT_EQ(CopyBytes(bytes), original);
    EXPECT_TRUE(CopyBytes({}).empty());
    // Appending a part of itself, with and without growing: the source lives on while copied.
    bytes.shrink_to_fit();
    AppendBytes(bytes, std::span(bytes).subspan(10, 500));
    Bytes expected = original;
    expected.insert(expected.end(), original.begin() + 10, original.begin() + 510);
    EXPECT_EQ(bytes, expected);
    bytes.reserve(bytes.size() + 100);
    AppendBytes(bytes, std::span(bytes).first(100));
    expected.insert(expected.end(), original.begin(), original.begin() + 100);
    EXPECT_EQ(bytes, expected);
    AppendBytes(bytes, {});
    EXPECT_EQ(bytes, expected);
}

}  // namespace
}  // namespace rt
