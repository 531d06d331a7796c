/*
 * Appends one time-stamped line per call and closes the file each time; with an empty path or a
 * file that cannot be opened the line is dropped silently.
 */
#include "host/connections/serve/ServeLog.h"

#include <cstdio>

#include "common/Clock.h"

void ServeLog::write(const std::string &path, int node, bool error, const std::string &text) {
  if (path.empty())
    return;
  FILE *file = std::fopen(path.c_str(), "a");
  if (file == nullptr)
    return;
  LocalTime t = readClock();
  std::fprintf(file, "%04d-%02d-%02d %02d:%02d:%02d node %d %c %s\n", t.year, t.month, t.day,
               t.hour, t.minute, t.second, node, error ? '!' : '>', text.c_str());
  std::fclose(file);
}
