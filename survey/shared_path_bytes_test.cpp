// A stretch's walk through bytes and back, as the page's workers hand it to the one that
// joins the path: the same records, and bytes that are no such walk refused.

#include "survey/shared_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zetpa {
namespace {

TEST(SharedPathBytes, AStretchComesBackAsItWasWalked) {
    shared_path walked, joined;
    walked.walk_stretch(5);
    const std::vector<std::uint8_t> bytes = walked.take_stretch_bytes(5);
    // Some 80000 jackpots a stretch of 256, three bytes each, and the fresh starts.
    EXPECT_GT(bytes.size(), 200000u);
    ASSERT_TRUE(joined.put_stretch_bytes(5, bytes));
    EXPECT_EQ(joined.spins_walked(), walked.spins_walked());
    EXPECT_EQ(joined.take_stretch_bytes(5), bytes);
    // Taken, the walk is given up: the records go with the bytes.
    EXPECT_LT(walked.take_stretch_bytes(5).size(), 100u);
}

TEST(SharedPathBytes, BytesOfAnotherStretchOrShapeOrCutShortAreRefused) {
    shared_path walked;
    walked.walk_stretch(7);
    const std::vector<std::uint8_t> bytes = walked.take_stretch_bytes(7);
    shared_path joined;
    EXPECT_FALSE(joined.put_stretch_bytes(6, bytes));
    EXPECT_FALSE(joined.put_stretch_bytes(-1, bytes));
    EXPECT_FALSE(joined.put_stretch_bytes(shared_path::default_stretches, bytes));
    shared_path other_shape(512);
    EXPECT_FALSE(other_shape.put_stretch_bytes(7, bytes));
    for (std::size_t size :
         {std::size_t{0}, std::size_t{12}, std::size_t{28}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(
            joined.put_stretch_bytes(7, std::span<const std::uint8_t>(bytes.data(), size)));
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(joined.put_stretch_bytes(7, longer));
    std::vector<std::uint8_t> other_kind = bytes;
    other_kind[0] ^= 1;
    EXPECT_FALSE(joined.put_stretch_bytes(7, other_kind));
    EXPECT_EQ(joined.spins_walked(), 0);
    EXPECT_TRUE(joined.put_stretch_bytes(7, bytes));
}

}  // namespace
}  // namespace zetpa
