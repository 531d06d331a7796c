#include "qwk/PacketBody.h"

#include <cstring>

namespace PacketBody {

int convert(const char *source, int length, char *target) {
  int converted = 0;
  for (int i = 0; i < length; ++i) {
    char c = source[i];
    if (c == '\n')
      continue;
    target[converted++] = c == '\r' ? static_cast<char>(lineEnd) : c;
  }
  int padded = textBlocks(converted) * blockSize;
  std::memset(target + converted, ' ', padded - converted);
  return converted;
}

} // namespace PacketBody
