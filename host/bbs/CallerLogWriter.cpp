#include "host/bbs/CallerLogWriter.h"

#include <fcntl.h>

#include "common/System.h"

bool CallerLogWriter::append(const std::string &path, const CallerLogRecord &record) {
  int handle = System::open(path, O_WRONLY | O_APPEND | O_CREAT);
  if (handle < 0)
    return false;
  // Writers of other nodes wait while this one appends.
  bool done = System::lockFile(handle) >= 0;
  // A log whose length is not a whole number of records ends in the rest of
  // a failed write: it goes, so this record lands on a record boundary.
  System::FileStatus status;
  done = done && System::fileStatus(handle, status) >= 0;
  if (done && status.size % CallerLog::recordSize != 0)
    done = System::truncate(handle, status.size - status.size % CallerLog::recordSize) >= 0;
  done =
      done && System::write(handle, record.bytes, CallerLog::recordSize) == CallerLog::recordSize;
  System::unlockFile(handle);
  return System::close(handle) >= 0 && done;
}
