#include "qwk/PacketBody.h"

#include <cstring>

namespace {

// The next c in [from, end), or end.
const char *next(const char *from, const char *end, char c) {
  const void *found = std::memchr(from, c, static_cast<size_t>(end - from));
  return found != nullptr ? static_cast<const char *>(found) : end;
}

} // namespace

namespace PacketBody {

// Copies the runs between line ends whole: every message of a packet goes through here.
int convert(const char *source, int length, char *target) {
  const char *at = source;
  const char *end = source + length;
  const char *carriageReturn = next(at, end, '\r');
  const char *lineFeed = next(at, end, '\n');
  int converted = 0;
  for (;;) {
    const char *stop = carriageReturn < lineFeed ? carriageReturn : lineFeed;
    std::memcpy(target + converted, at, static_cast<size_t>(stop - at));
    converted += static_cast<int>(stop - at);
    if (stop == end)
      break;
    if (stop == carriageReturn) {
      target[converted++] = static_cast<char>(lineEnd);
      carriageReturn = next(stop + 1, end, '\r');
    } else {
      lineFeed = next(stop + 1, end, '\n');
    }
    at = stop + 1;
  }
  int padded = textBlocks(converted) * blockSize;
  std::memset(target + converted, ' ', padded - converted);
  return converted;
}

} // namespace PacketBody
