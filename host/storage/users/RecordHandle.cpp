/*
 * Gives the host's record files offset-based reads, writes and locks on top of DataFile. The
 * constructor turns open(2) flags into a sharing mode and an absolute path; the other methods
 * check that the open worked and then seek before they move data.
 */
#include "host/storage/users/RecordHandle.h"

#include <fcntl.h>

#include "common/DosError.h"

namespace {

// DataFile moves at most this many bytes a call.
constexpr std::size_t largestTransfer = 0xF000;

std::uint16_t modeOf(int flags) {
  int access = flags & O_ACCMODE;
  std::uint16_t mode = access == O_WRONLY ? DataFile::modeWrite
                       : access == O_RDWR ? DataFile::modeReadWrite
                                          : DataFile::modeRead;
  if (flags & O_CREAT)
    mode |= DataFile::modeCreateMissing;
  return mode | DataFile::modeDenyNone;
}

// The DOS path layer reads a relative path against the current directory as
// a DOS path; the host's paths are Linux paths, so they go in absolute.
std::string absolute(const std::string &path) {
  if (!path.empty() && path[0] == '/')
    return path;
  return System::currentDirectory() + "/" + path;
}

} // namespace

// A failed open is not reported here; callers ask isOpen().
RecordHandle::RecordHandle(const std::string &path, int flags) {
  file_.open(absolute(path).c_str(), modeOf(flags));
}

std::int64_t RecordHandle::readAt(std::int64_t offset, std::uint8_t *buffer, std::size_t size) {
  if (!file_.isOpen() || file_.seek(offset, 0) != offset)
    return -1;
  std::size_t done = 0;
  // A request for 100000 bytes goes out as 61440 and then 38560, so that each count fits the 16
  // bits DataFile takes.
  while (done < size) {
    std::size_t piece = size - done < largestTransfer ? size - done : largestTransfer;
    std::uint16_t got = file_.read(buffer + done, static_cast<std::uint16_t>(piece));
    // The count alone cannot tell an error from the end of the file, so the error code is asked
    // first.
    if (file_.lastError() != dosOk)
      return -1;
    done += got;
    if (got < piece)
      break;
  }
  return static_cast<std::int64_t>(done);
}

bool RecordHandle::writeAt(std::int64_t offset, const std::uint8_t *buffer, std::size_t size) {
  if (!file_.isOpen() || file_.seek(offset, 0) != offset)
    return false;
  std::size_t done = 0;
  while (done < size) {
    std::size_t piece = size - done < largestTransfer ? size - done : largestTransfer;
    // Pieces written before a failure stay in the file.
    if (file_.write(buffer + done, static_cast<std::uint16_t>(piece)) != piece)
      return false;
    done += piece;
  }
  return file_.flush() == dosOk;
}

std::int64_t RecordHandle::size() {
  return file_.isOpen() ? file_.size() : -1;
}

bool RecordHandle::truncate(std::int64_t length) {
  // DataFile is given no length to cut to, so the position is set first.
  return file_.isOpen() && file_.seek(length, 0) == length && file_.truncate();
}

bool RecordHandle::lock(std::int64_t start, std::int64_t length, System::LockType type) {
  if (!file_.isOpen())
    return false;
  if (type == System::unlock)
    return file_.unlock(start, length);
  // Whatever is neither an unlock nor a read lock is taken as exclusive.
  return file_.lock(start, length, type == System::lockRead, DataFile::LockPace::prompt);
}

void RecordHandle::unlock(std::int64_t start, std::int64_t length) {
  if (file_.isOpen())
    file_.unlock(start, length);
}
