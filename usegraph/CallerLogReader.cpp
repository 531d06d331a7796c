#include "usegraph/CallerLogReader.h"

#include <cstdio>
#include <string>

#include "common/DosPath.h"
#include "frame/HostServices.h"

namespace {

constexpr size_t streamBufferSize = 16 * 1024;

int32_t failReading(const char *logLine) {
  HostLog(0, "%s", logLine);
  HostPrintf("%s", CallerLogTexts::readError);
  return -1;
}

} // namespace

int32_t readCallerLog(const char *systemDirectory, UsageStatistics &statistics) {
  HostPrintf("%s", CallerLogTexts::reading);

  std::string dosPath =
      std::string(systemDirectory != nullptr ? systemDirectory : "") + CallerLog::fileName;
  std::string linuxPath = DosPath::toLinux(dosPath.c_str());
  std::FILE *log = linuxPath.empty() ? nullptr : std::fopen(linuxPath.c_str(), "rb");
  if (log == nullptr)
    return failReading(CallerLogTexts::cannotOpen);
  static char streamBuffer[streamBufferSize];
  std::setvbuf(log, streamBuffer, _IOFBF, sizeof streamBuffer);

  CallerLogRecord record;
  while (std::fread(record.bytes, 1, sizeof record.bytes, log) == sizeof record.bytes) {
    if (!statistics.add(record)) {
      std::fclose(log);
      return failReading(CallerLogTexts::corrupted);
    }
  }
  std::fclose(log);
  statistics.finish();
  HostPrintf("\n");
  return statistics.largestDistance();
}
