#pragma once
// Output to the caller's descriptor (a terminal, a pipe or a socket), for the console's and the
// door's terminal.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace DescriptorOutput {

// Writes all the bytes to fd, by send() without SIGPIPE when asSocket, else by write(). A full
// non-blocking descriptor is waited for in slices of 200 milliseconds; stopped (when given) is
// asked before every write. False when the descriptor failed (the caller is gone) or stopped
// said so before all the bytes went.
inline bool writeAll(int fd, const char *bytes, std::size_t size, bool asSocket,
                     bool (*stopped)() = nullptr) {
  constexpr int sliceMs = 200;
  std::size_t done = 0;
  while (done < size) {
    if (stopped != nullptr && stopped())
      return false;
    ssize_t n = asSocket ? ::send(fd, bytes + done, size - done, MSG_NOSIGNAL)
                         : ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, sliceMs);
      continue;
    }
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace DescriptorOutput
