#include "common/FormatText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int areaSize = 1024;
constexpr int rewindPoint = 512;

char area[areaSize];
int fillPoint = 0;

} // namespace

// Weak, so that in a plug-in the frame's stub for the host's formatting
// service of the same name is the one linked.
__attribute__((weak)) const char *FormatText(const char *format, ...) {
  if (fillPoint >= rewindPoint) {
    fillPoint = 0;
  }
  char *result = area + fillPoint;
  int room = areaSize - fillPoint;
  va_list arguments;
  va_start(arguments, format);
  int length = std::vsnprintf(result, static_cast<std::size_t>(room), format, arguments);
  va_end(arguments);
  if (length < 0 || length >= room) {
    std::fprintf(stderr, "FormatText: a text of %d characters does not fit in the format area\n",
                 length);
    std::exit(1);
  }
  fillPoint += length + 1;
  return result;
}
