/*
 * Formats the message locally, then passes it to HostLog as a %s argument so that percent signs in
 * it stay literal.
 */
#include "frame/screen/LibraryError.h"

#include <cstdarg>
#include <cstdio>

#include "frame/HostServices.h"

const char libraryErrorSource[] = "PlugLibrary";

void libraryError(const char *format, ...) {
  char message[128]; // 127 characters and the NUL
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  HostLog(0, "<%s>: %s", libraryErrorSource, message);
}
