#pragma once
// The arithmetic shared by the RIPscrip scene and the text chart.
#include <cstdint>
#include <string>

// The largest of the first count values (0 when none is above 0), raised to the first step of
// 4, 8, 12, 20, 40, 60, 80, 100, 120, 160, 200, 240, 300, 500 that is not below it; a largest
// value above 500 is its own scale maximum.
int32_t scaleMaximum(const int32_t *values, int count);

// A RIPscrip MegaNum: two base-36 digits (0-9, A-Z), most significant first. Numbers outside
// 0..1295 are clamped to that range.
std::string megaNum(int32_t number);

// The text-chart cell of a value in row r (0 = top, 15 = bottom) of 16.
enum class ChartCell { Empty, Half, Full };
ChartCell chartCell(int32_t value, int row, int32_t scaleMaximum);

// The scale label of text-chart row r (a multiple of 4), in 16-bit arithmetic.
int16_t chartScaleLabel(int row, int32_t scaleMaximum);
