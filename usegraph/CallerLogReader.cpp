#include "usegraph/CallerLogReader.h"

#include <cstdio>
#include <string>

#include "common/DosPath.h"
#include "frame/HostServices.h"

namespace {

constexpr size_t streamBufferSize = 16 * 1024;
// Records are taken in blocks of 250 KB: a request of that size goes past the stream buffer
// straight into the block, so a large log costs few system calls (about as few as cat's).
constexpr size_t recordsPerRead = 1280;

int32_t failReading(const char *logLine) {
  HostLog(0, "%s", logLine);
  HostPrintf("%s", CallerLogTexts::readError);
  return -1;
}

} // namespace

int32_t readCallerLog(const char *systemDirectory, UsageStatistics &statistics) {
  HostPrintf("%s", CallerLogTexts::reading);

  std::string dosPath =
      std::string(systemDirectory != nullptr ? systemDirectory : "") + CallerLogLayout::fileName;
  std::string linuxPath = DosPath::toLinux(dosPath.c_str());
  std::FILE *log = linuxPath.empty() ? nullptr : std::fopen(linuxPath.c_str(), "rb");
  if (log == nullptr)
    return failReading(CallerLogTexts::cannotOpen);
  static char streamBuffer[streamBufferSize];
  std::setvbuf(log, streamBuffer, _IOFBF, sizeof streamBuffer);

  // Whole records only: fread counts the complete ones, so a short last record ends the
  // reading like the end of the file.
  static CallerLogRecord block[recordsPerRead];
  size_t records;
  while ((records = std::fread(block, sizeof block[0], recordsPerRead, log)) > 0) {
    if (!statistics.addAll(block, records)) {
      std::fclose(log);
      return failReading(CallerLogTexts::corrupted);
    }
    if (records < recordsPerRead)
      break;
  }
  std::fclose(log);
  statistics.finish();
  HostPrintf("\n");
  return statistics.largestDistance();
}
