/*
 * Runs texts through PacketBody::convert and compares the padded blocks, the returned text length
 * and the block counts with written-out results. The tests go through the local convert helper,
 * which cuts the output to the whole text blocks that the length calls for. blockCount includes
 * the header's block and textBlocks does not, so the two differ by one.
 */
#include "qwk/PacketBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Converted {
  std::string blocks;
  int length;
};

Converted convert(const std::string &text) {
  // The X filling makes a comparison fail wherever the conversion leaves a byte of the last
  // block's tail unblanked.
  std::vector<char> target(PacketBody::maximumText + 1, 'X');
  int length = PacketBody::convert(text.data(), static_cast<int>(text.size()), target.data());
  return {std::string(target.data(), PacketBody::textBlocks(length) * PacketBody::blockSize),
          length};
}

TEST(PacketBody, CarriageReturnsBecomeE3AndLineFeedsVanish) {
  Converted c = convert("one\r\ntwo\nthree\r");
  std::string expected = "one\xE3twothree\xE3";
  EXPECT_EQ(c.length, static_cast<int>(expected.size()));
  EXPECT_EQ(c.blocks, expected + std::string(128 - expected.size(), ' '));
  EXPECT_EQ(PacketBody::blockCount(c.length), 2);
}

TEST(PacketBody, LineEndsAnywhereInTheBody) {
  struct {
    std::string text, converted;
  } cases[] = {{"", ""},
               {"\n", ""},
               {"\r", "\xE3"},
               {"\n\nab", "ab"},
               {"\r\r\n\n", "\xE3\xE3"},
               {"a\n\rb\r\nc", "a\xE3"
                               "b\xE3"
                               "c"},
               {"no line end", "no line end"}};
  for (auto &c : cases) {
    Converted converted = convert(c.text);
    EXPECT_EQ(converted.blocks.substr(0, converted.length), c.converted) << c.text;
    // With nothing to pad, as for "", the search starts at the end of the string and gives npos
    // too.
    EXPECT_EQ(converted.blocks.find_first_not_of(' ', converted.length), std::string::npos);
  }
}

TEST(PacketBody, BlockCountsAtTheBlockEdges) {
  // 129 characters need two text blocks, and the header makes three; 128 still fit in one, giving
  // 2.
  struct {
    int length;
    uint16_t blocks;
  } cases[] = {{0, 1}, {1, 2}, {127, 2}, {128, 2}, {129, 3}, {8192, 65}};
  for (auto &c : cases) {
    Converted converted = convert(std::string(c.length, 'a'));
    EXPECT_EQ(PacketBody::blockCount(converted.length), c.blocks) << c.length;
    EXPECT_EQ(converted.blocks.size(), static_cast<size_t>(c.blocks - 1) * 128) << c.length;
  }
}

TEST(PacketBody, ABodyOfExactlyOneBlockGetsNoBlanks) {
  Converted c = convert(std::string(128, 'z'));
  EXPECT_EQ(c.blocks, std::string(128, 'z'));
}

} // namespace
