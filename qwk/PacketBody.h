#pragma once
// Message bodies as QWK text blocks: every carriage return becomes the byte 0xE3, every line
// feed is left out, and blanks fill the last block to 128 bytes.
#include <cstdint>

namespace PacketBody {

constexpr int blockSize = 128;
constexpr int maximumText = 8192; // longest body taken from the message base (64 blocks)
constexpr uint8_t lineEnd = 0xE3;

// Converts length bytes of source into target (which holds at least length rounded up to whole
// blocks) and pads it with blanks to whole blocks. Returns the converted length before padding.
int convert(const char *source, int length, char *target);

// Text blocks of a converted body of the given length.
inline int textBlocks(int convertedLength) {
  return (convertedLength + blockSize - 1) / blockSize;
}

// The block count of the header: the header block and the text blocks.
inline uint16_t blockCount(int convertedLength) {
  return static_cast<uint16_t>((convertedLength + 2 * blockSize - 1) / blockSize);
}

} // namespace PacketBody
