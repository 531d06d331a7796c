/*
 * Wraps the Linux calls that force data out and copy access rights, turning each failure into a
 * negated errno.
 */
#include "horautil/FileSync.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSync {

int syncHandle(int handle) {
  // A signal can interrupt fsync before it is done, so EINTR means another try and not a failure.
  while (::fsync(handle) != 0) {
    if (errno != EINTR) {
      return -errno;
    }
  }
  return 0;
}

int startWriteback(int handle, long long offset, long long length) {
  // This waits for no completion and writes no file metadata, so it cannot take the place of
  // syncHandle().
  if (::sync_file_range(handle, offset, length, SYNC_FILE_RANGE_WRITE) != 0) {
    return -errno;
  }
  return 0;
}

int keepOwnerAndMode(int from, int to) {
  struct stat source;
  struct stat work;
  if (::fstat(from, &source) != 0 || ::fstat(to, &work) != 0) {
    return -errno;
  }
  // The owner first: changing it may clear the set-id bits, which the mode
  // then puts back.
  if ((source.st_uid != work.st_uid || source.st_gid != work.st_gid) &&
      ::fchown(to, source.st_uid, source.st_gid) != 0) {
    return -errno;
  }
  // The mask drops the file type from st_mode and leaves the permission, set-id and sticky bits.
  if (::fchmod(to, source.st_mode & 07777) != 0) {
    return -errno;
  }
  return 0;
}

int syncDirectory(const std::string &linuxDirectory) {
  int handle = ::open(linuxDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    return -errno;
  }
  int result = syncHandle(handle);
  ::close(handle);
  return result;
}

} // namespace FileSync
