// Usegraph over any BINLOG.TX and any command line: the reading of every graph kind must end
// with a distance or the corrupt-log answer (and then the texts of a failed read), the Speed
// shares must be percentages, and a whole run (options, reading, drawing) must end.
#include "common/CallerLogRecord.h"
#include "frame/testing/TestHost.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"
#include "tests/fuzz/support/Words.h"
#include "usegraph/CallerLogReader.h"
#include "usegraph/Usegraph.h"

#include <string>

namespace {

void fuzzUsegraphLog(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  int day = 1 + input.byte() % 28;
  int month = 1 + input.byte() % 12;
  int year = 1980 + input.byte() % 120;
  GraphKind kind = static_cast<GraphKind>(input.byte() % 5);
  int16_t dayLimit = static_cast<int16_t>(input.word());
  std::string line = input.until('\n');
  std::string log = input.rest();

  TestHost host;
  host.systemDirectory = Scratch::callerLogFolder("USEGRAPH", log);
  host.setToday(day, month, year);
  host.publish();

  UsageStatistics statistics(kind, dayLimit, Date(day, month, year - 1900));
  int32_t distance = readCallerLog("C:\\USEGRAPH\\", statistics);
  FUZZ_CHECK(distance >= -1, "a distance below -1");
  if (distance == -1) {
    FUZZ_CHECK(!host.logLines.empty() && host.logLines.back().second == CallerLogTexts::corrupted,
               "a failed read names the corrupt log");
    FUZZ_CHECK(host.output().find(CallerLogTexts::readError) != std::string::npos,
               "a failed read shows the read-error text");
  } else {
    FUZZ_CHECK(host.output().find(CallerLogTexts::readError) == std::string::npos,
               "a good read shows the read-error text");
    FUZZ_CHECK(statistics.countedCalls() <=
                   static_cast<int32_t>(log.size() / CallerLogLayout::size),
               "more calls counted than records");
  }
  if (distance >= 0 && kind == GraphKind::Speed) {
    int32_t total = 0;
    for (int i = 0; i < 7; ++i) {
      FUZZ_CHECK(statistics.value(i) >= 0 && statistics.value(i) <= 100,
                 "a speed share outside 0 to 100 %");
      total += statistics.value(i);
    }
    FUZZ_CHECK(total <= 100, "the speed shares add up above 100 %");
  }

  host.clearOutput();
  Words words("C:\\USEGRAPH.SO", line);
  FUZZ_CHECK(runUsegraph(words.count(), words.list()) == 0, "Usegraph answers 0");
}

FuzzRegistration registration("caller_log_usegraph", fuzzUsegraphLog);

} // namespace
