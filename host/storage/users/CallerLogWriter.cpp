#include "host/storage/users/CallerLogWriter.h"

#include "host/storage/users/RecordHandle.h"

#include <fcntl.h>

namespace {

// A byte far beyond any record: whoever holds it appends. The log is opened
// deny none, so Lastcall and Usegraph read it meanwhile.
constexpr std::int64_t appendLockOffset = std::int64_t(1) << 40;

} // namespace

bool CallerLogWriter::append(const std::string &path, const CallerLogRecord &record) {
  RecordHandle file(path, O_RDWR | O_CREAT);
  // Writers of other nodes wait while this one appends.
  if (!file.isOpen() || !file.lock(appendLockOffset, 1, System::lockWrite))
    return false;
  // A log whose length is not a whole number of records ends in the rest of
  // a failed write: it is written over, so this record lands on a record
  // boundary.
  std::int64_t size = file.size();
  bool done = size >= 0;
  std::int64_t end = size - size % CallerLogLayout::size;
  done = done && (end == size || file.truncate(end));
  done = done && file.writeAt(end, record.bytes, CallerLogLayout::size);
  file.unlock(appendLockOffset, 1);
  return done;
}
