/*
 * Pins down the arithmetic behind both pictures of a graph: the scale maximum, the cells and row
 * labels of the text chart that follow from it, and the base-36 numbers of the RIPscrip scene.
 */
#include "usegraph/GraphScale.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphScaleTest, ScaleMaximumIsTheNextStepAboveTheLargestValue) {
  // A value equal to a step keeps it, as 240 does; above 500 the largest value is its own maximum.
  // Zero or negative values alone give 4.
  struct Case {
    std::vector<int32_t> values;
    int32_t maximum;
  } cases[] = {
      {{37, 5, 0}, 40}, {{0, 0, 0}, 4}, {{-7, -1}, 4},    {{4}, 4},
      {{5}, 8},         {{13, 2}, 20},  {{101}, 120},     {{240}, 240},
      {{301}, 500},     {{500}, 500},   {{620, 12}, 620}, {{1, 501}, 501},
  };
  for (const Case &c : cases)
    EXPECT_EQ(scaleMaximum(c.values.data(), static_cast<int>(c.values.size())), c.maximum)
        << c.values[0];
}

TEST(GraphScaleTest, ScaleMaximumLooksOnlyAtTheDrawnColumns) {
  int32_t values[24] = {10, 20, 30, 40, 50, 60, 70, 999};
  EXPECT_EQ(scaleMaximum(values, 7), 80);
  EXPECT_EQ(scaleMaximum(values, 8), 999);
}

TEST(GraphScaleTest, MegaNumsAreTwoBase36Digits) {
  // 90 is 2 * 36 + 18, written 2I. Two digits end at 1295, so larger numbers stop at ZZ, and
  // negative ones become 00.
  struct Case {
    int32_t number;
    const char *text;
  } cases[] = {{0, "00"},   {35, "0Z"},  {36, "10"},   {90, "2I"},   {250, "6Y"},
               {570, "FU"}, {504, "E0"}, {1295, "ZZ"}, {1296, "ZZ"}, {-3, "00"}};
  for (const Case &c : cases)
    EXPECT_EQ(megaNum(c.number), c.text) << c.number;
}

TEST(GraphScaleTest, CellsFillFromTheBottomWithHalfCellsBetween) {
  // 15 of 40: rows 10 to 15 full, row 9 empty (below 17 and 16).
  for (int row = 0; row < 16; ++row)
    EXPECT_EQ(chartCell(15, row, 40), row >= 10 ? ChartCell::Full : ChartCell::Empty) << row;
  EXPECT_EQ(chartCell(16, 9, 40), ChartCell::Half); // 13 * 40 / 32 = 16
  EXPECT_EQ(chartCell(17, 9, 40), ChartCell::Full); // 7 * 40 / 16 = 17
  EXPECT_EQ(chartCell(40, 0, 40), ChartCell::Full); // the maximum fills the top row
  EXPECT_EQ(chartCell(0, 15, 4), ChartCell::Empty); // 0 never shows, even where 0 >= 0
  // The limit of row 15 is 1 * 4 / 16, which is 0 in whole numbers, so a value of 1 already fills
  // it.
  EXPECT_EQ(chartCell(1, 15, 4), ChartCell::Full);
}

TEST(GraphScaleTest, ScaleLabelsUseSixteenBitArithmetic) {
  EXPECT_EQ(chartScaleLabel(0, 40), 40);
  EXPECT_EQ(chartScaleLabel(4, 40), 30);
  EXPECT_EQ(chartScaleLabel(8, 40), 20);
  EXPECT_EQ(chartScaleLabel(12, 40), 10);
  // Row 4 stands for 12 sixteenths of the maximum: 12 * 620 / 16 = 465.
  EXPECT_EQ(chartScaleLabel(4, 620), 465);
  // 16 * 2100 = 33600 wraps to -31936 in 16 bits.
  EXPECT_EQ(chartScaleLabel(0, 2100), -31936 / 16);
}

} // namespace
