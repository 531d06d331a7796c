/*
 * Maps values to the scale, cells and coordinates of both drawings, in integer arithmetic without
 * any state.
 */
#include "usegraph/GraphScale.h"

namespace {
// Must stay ascending, as the first step that fits is taken. Each is a multiple of 4, so quarter
// labels come out exact.
constexpr int32_t scaleSteps[] = {4, 8, 12, 20, 40, 60, 80, 100, 120, 160, 200, 240, 300, 500};
constexpr int32_t largestMegaNum = 36 * 36 - 1;
} // namespace

int32_t scaleMaximum(const int32_t *values, int count) {
  int32_t largest = 0;
  for (int i = 0; i < count; ++i)
    if (values[i] > largest)
      largest = values[i];
  for (int32_t step : scaleSteps)
    if (step >= largest)
      return step;
  return largest;
}

std::string megaNum(int32_t number) {
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (number < 0)
    number = 0;
  if (number > largestMegaNum)
    number = largestMegaNum;
  // 250 is 6 * 36 + 34 and gives "6Y".
  return std::string{digits[number / 36], digits[number % 36]};
}

ChartCell chartCell(int32_t value, int row, int32_t scaleMaximum) {
  // With a maximum of 4 the threshold of row 15 is 4 / 16 = 0, which a zero value would otherwise
  // reach.
  if (value == 0)
    return ChartCell::Empty;
  if (value >= (16 - row) * scaleMaximum / 16)
    return ChartCell::Full;
  // The threshold lies half a row lower: at maximum 100, row 7 is full from 56 and half from 53.
  if (value >= (31 - 2 * row) * scaleMaximum / 32)
    return ChartCell::Half;
  return ChartCell::Empty;
}

int16_t chartScaleLabel(int row, int32_t scaleMaximum) {
  int16_t rowsAbove = static_cast<int16_t>(16 - row);
  int16_t product = static_cast<int16_t>(rowsAbove * static_cast<int16_t>(scaleMaximum));
  return static_cast<int16_t>(product / 16);
}
