/*
 * Formats text by walking the format string, rebuilding each conversion as a directive for
 * snprintf and fetching its argument from the list. Integers are narrowed to 16 or 32 bits first
 * and then printed as long. The arguments must match the conversions in order and type, because a
 * va_list cannot be checked.
 */
#include "host/services/DosFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// snprintf returns the full length even when the buffer is too small, so a result of 600
// characters is printed again into 601 bytes, the last for the terminator. A negative length
// appends nothing.
void appendFormatted(std::string &out, const std::string &directive, auto value) {
  char buffer[512];
  int length = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
  if (length < 0)
    return;
  if (static_cast<size_t>(length) < sizeof buffer) {
    out.append(buffer, length);
    return;
  }
  std::string big(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(big.data(), big.size(), directive.c_str(), value);
  out.append(big.data(), length);
}

} // namespace

std::string dosFormat(const char *format, va_list arguments) {
  std::string out;
  if (format == nullptr)
    return out;
  va_list list;
  // Reading from a copy leaves the caller's list where it was.
  va_copy(list, arguments);
  const char *p = format;
  while (*p != 0) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    const char *start = p++;
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    // Rebuild the conversion for the C library with the width and precision resolved.
    std::string directive = "%";
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr)
      directive.push_back(*p++);
    // A width or precision: its digits, or "*" taking the next argument.
    auto copyCount = [&] {
      if (*p == '*') {
        // The number is written into the directive, so a "*" with the argument 6 becomes "%6". A
        // negative width brings its own minus sign, which aligns left as in C.
        directive += std::to_string(va_arg(list, int));
        ++p;
        return;
      }
      while (*p >= '0' && *p <= '9')
        directive.push_back(*p++);
    };
    copyCount();
    if (*p == '.') {
      directive.push_back(*p++);
      copyCount();
    }
    bool isLong = false;
    // Only l changes the width; h, F and N are skipped and do not reach snprintf.
    while (*p == 'l' || *p == 'h' || *p == 'F' || *p == 'N') {
      if (*p == 'l')
        isLong = true;
      ++p;
    }
    char conversion = *p;
    // The format ended inside a conversion, so its beginning is shown as written.
    if (conversion == 0) {
      out.append(start);
      break;
    }
    ++p;
    switch (conversion) {
    case 'd':
    case 'i': {
      int value = va_arg(list, int);
      // The cast makes the value wrap as a 16-bit integer: 40000 with "%d" prints -25536.
      long wide = isLong ? static_cast<int32_t>(value) : static_cast<int16_t>(value);
      appendFormatted(out, directive + "ld", wide);
      break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      unsigned value = va_arg(list, unsigned);
      unsigned long wide = isLong ? static_cast<uint32_t>(value) : static_cast<uint16_t>(value);
      appendFormatted(out, directive + "l" + conversion, wide);
      break;
    }
    case 'c': {
      int value = va_arg(list, int);
      // The result is appended by length, so a zero character is kept in the output.
      appendFormatted(out, directive + "c", static_cast<int>(static_cast<unsigned char>(value)));
      break;
    }
    case 's': {
      const char *text = va_arg(list, const char *);
      appendFormatted(out, directive + "s", text != nullptr ? text : "(null)");
      break;
    }
    case 'p': {
      void *pointer = va_arg(list, void *);
      appendFormatted(out, directive + "p", pointer);
      break;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G': {
      double value = va_arg(list, double);
      appendFormatted(out, directive + conversion, value);
      break;
    }
    // The pointer is still taken from the list, or the conversions after it would read the wrong
    // arguments.
    case 'n':
      (void)va_arg(list, void *);
      break;
    default:
      // Unknown conversion: shown as written, no argument taken.
      out.append(start, p);
      break;
    }
  }
  va_end(list);
  return out;
}
