#include "horautil/FileSync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FileSync {

int syncHandle(int handle) {
  while (::fsync(handle) != 0) {
    if (errno != EINTR) {
      return -errno;
    }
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
