// Lastcall over any BINLOG.TX and any command line: the records kept must be the listed kind
// (speed not 0, not hidden, of the chosen node), newest first and no more than asked; the table
// must be drawn without a fault for any name, date or speed bytes.
#include "frame/testing/TestHost.h"
#include "lastcall/LastCallers.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"
#include "tests/fuzz/support/Words.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void fuzzLastcallLog(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  int pageLength = input.byte() % 30;
  std::string keys = input.until('\n');
  std::string line = input.until('\n');
  std::string log = input.rest();

  TestHost host;
  host.systemDirectory = Scratch::callerLogFolder("LASTCALL", log);
  host.pageLength = pageLength;
  host.setKeys(keys);
  host.publish();

  Words words("C:\\LASTCALL.SO", line);
  LastcallSettings settings = LastcallSettings::parse(words.count(), words.list());
  std::vector<CallerLogRecord> callers;
  FUZZ_CHECK(readLastCallers(Scratch::path("LASTCALL/BINLOG.TX"), settings, callers),
             "an existing log opens");
  FUZZ_CHECK(static_cast<long>(callers.size()) <= (settings.count > 0 ? settings.count : 0),
             "more callers than asked");
  const size_t records = log.size() / CallerLogLayout::size;
  size_t from = records; // the kept records appear in the file from the end backwards
  for (const CallerLogRecord &record : callers) {
    FUZZ_CHECK(record.speed() != 0 && !record.isHidden(), "a record that is not listed");
    FUZZ_CHECK(settings.node == 0 || record.node() == settings.node, "a record of another node");
    bool found = false;
    while (from > 0 && !found) {
      --from;
      found = std::memcmp(log.data() + from * CallerLogLayout::size, record.bytes,
                          CallerLogLayout::size) == 0;
    }
    FUZZ_CHECK(found, "a kept record that is not in the file, newest first");
  }
  showLastCallers(callers);
  host.clearOutput();
  FUZZ_CHECK(runLastcall(words.count(), words.list()) == 0, "Lastcall answers 0");
}

FuzzRegistration registration("caller_log_lastcall", fuzzLastcallLog);

} // namespace
