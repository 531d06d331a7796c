/*
 * Wraps one file descriptor for reads, writes and range locks at byte offsets. Transfers loop
 * until the whole size is done, and lock() polls until the range is free or the wait runs out.
 * After a failed open the methods report failure instead of using the descriptor.
 */
#include "host/bbs/RecordHandle.h"

#include <cerrno>

namespace {

constexpr int lockRetryMilliseconds = 10;

} // namespace

RecordHandle::RecordHandle(const std::string &path, int flags)
    : handle_(System::open(path, flags)) {}

RecordHandle::~RecordHandle() {
  if (handle_ >= 0)
    System::close(handle_);
}

std::int64_t RecordHandle::readAt(std::int64_t offset, std::uint8_t *buffer, std::size_t size) {
  if (handle_ < 0 || System::seek(handle_, offset, 0) < 0)
    return -1;
  std::size_t done = 0;
  // One read may return less than asked: after 1000 of 1331 bytes the next asks for 331 at buffer
  // + 1000.
  while (done < size) {
    std::int64_t got = System::read(handle_, buffer + done, size - done);
    if (got < 0)
      return -1;
    // The end of the file is no error; the short count tells the caller.
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

bool RecordHandle::writeAt(std::int64_t offset, const std::uint8_t *buffer, std::size_t size) {
  if (handle_ < 0 || System::seek(handle_, offset, 0) < 0)
    return false;
  std::size_t done = 0;
  while (done < size) {
    std::int64_t put = System::write(handle_, buffer + done, size - done);
    // Zero counts as failure too, or the loop might never end.
    if (put <= 0)
      return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::int64_t RecordHandle::size() {
  System::FileStatus status;
  return handle_ < 0 || System::fileStatus(handle_, status) < 0 ? -1 : status.size;
}

bool RecordHandle::truncate(std::int64_t length) {
  return handle_ >= 0 && System::truncate(handle_, length) >= 0;
}

bool RecordHandle::lock(std::int64_t start, std::int64_t length, System::LockType type) {
  if (handle_ < 0)
    return false;
  std::int64_t deadline = System::monotonicMilliseconds() + lockWaitMilliseconds;
  for (;;) {
    int result = System::setLock(handle_, start, length, type);
    if (result >= 0)
      return true;
    // These two codes mean another opener holds the range; other errors will not pass by waiting.
    if (result != -EAGAIN && result != -EACCES)
      return false;
    if (System::monotonicMilliseconds() >= deadline)
      return false;
    System::sleepMilliseconds(lockRetryMilliseconds);
  }
}

void RecordHandle::unlock(std::int64_t start, std::int64_t length) {
  if (handle_ >= 0)
    System::setLock(handle_, start, length, System::unlock);
}
