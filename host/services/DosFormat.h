#pragma once
// printf-style formatting with the widths of the host interface: %d, %i, %u, %x, %X, %o and %c
// take a 16-bit value (passed as int), %ld, %li, %lu, %lx, %lX and %lo a 32-bit one. So "%u" of
// -1 gives 65535 and "%ld" reads exactly 32 bits whatever the caller's long is. %s, %%, flags,
// width and precision (also "*") work as in C; %n is refused (nothing is written).
#include <cstdarg>
#include <string>

std::string dosFormat(const char *format, va_list arguments);
