#include "window/NameLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(NameLayout, EachNameTakesTheFirstFreeSideOfItsMarkAndNoneOverlap) {
    // Three marks side by side, 20 apart, with names 30 wide: the first goes right, the second
    // finds its right taken and its left overlapping the first, so goes above; the third goes
    // right again.
    const std::vector<NameToPlace> names = {
        {100, 100, 30, 10}, {120, 100, 30, 10}, {140, 100, 30, 10}};
    const auto boxes = LayOutNames(names, 5);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], (NameBox{105, 95, 30, 10}));
    ASSERT_TRUE(boxes[1]);
    EXPECT_EQ(*boxes[1], (NameBox{105, 85, 30, 10}));  // above: right and left overlap
    EXPECT_EQ(boxes[2], (NameBox{145, 95, 30, 10}));
}

TEST(NameLayout, ANameWithNoRoomIsLeftOutAndEarlierNamesWin) {
    // Many marks on one spot: four sides, then nothing.
    std::vector<NameToPlace> names(7, NameToPlace{0, 0, 40, 8});
    names.push_back(NameToPlace{5, 5, 0, 8});  // an empty name is never placed
    const auto boxes = LayOutNames(names, 4);
    int placed = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i]) {
            ++placed;
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_FALSE(boxes[j] && boxes[j]->Overlaps(*boxes[i])) << i << " over " << j;
            }
        }
    }
    EXPECT_EQ(placed, 4);
    EXPECT_TRUE(boxes[0] && boxes[1] && boxes[2] && boxes[3]);
    EXPECT_FALSE(boxes[4] || boxes[7]);
}

TEST(NameLayout, ManyNamesAcrossCellsAndNegativeCoordinatesNeverOverlap) {
    std::vector<NameToPlace> names;
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::int64_t x = static_cast<std::int64_t>(seed >> 20) - 2048;
        seed = seed * 1664525u + 1013904223u;
        const std::int64_t y = static_cast<std::int64_t>(seed >> 21) - 1024;
        names.push_back({x, y, 20 + i % 90, 14});
    }
    const auto boxes = LayOutNames(names, 6);
    std::vector<NameBox> placed;
    for (const auto& box : boxes) {
        if (box) {
            for (const NameBox& other : placed) {
                ASSERT_FALSE(box->Overlaps(other));
            }
            placed.push_back(*box);
        }
    }
    EXPECT_GT(placed.size(), 300u);
    EXPECT_LT(placed.size(), names.size());
}

TEST(NameLayout, BoxesThatOnlyTouchDoNotOverlap) {
    EXPECT_FALSE((NameBox{0, 0, 10, 10}).Overlaps(NameBox{10, 0, 10, 10}));
    EXPECT_FALSE((NameBox{0, 0, 10, 10}).Overlaps(NameBox{0, 10, 10, 10}));
    EXPECT_TRUE((NameBox{0, 0, 10, 10}).Overlaps(NameBox{9, 9, 10, 10}));
}

}  // namespace
