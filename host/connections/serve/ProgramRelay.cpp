/*
 * Buffers the caller's bytes in a string and passes them to the program as it accepts them, while
 * output from the program goes straight through to a callback without being stored. The program's
 * end must be made non-blocking first, or flush and toCaller could stall the call.
 */
#include "host/connections/serve/ProgramRelay.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

void ProgramRelay::prepare(int programEnd) {
  int flags = fcntl(programEnd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0)
    fcntl(programEnd, F_SETFL, flags | O_NONBLOCK);
}

bool ProgramRelay::flush(int programEnd) {
  while (!toProgram_.empty()) {
    ssize_t n = ::send(programEnd, toProgram_.data(), toProgram_.size(), MSG_NOSIGNAL);
    // A pipe or pseudo-terminal is not a socket, so write takes over there.
    if (n < 0 && errno == ENOTSOCK)
      n = ::write(programEnd, toProgram_.data(), toProgram_.size());
    if (n < 0 && errno == EINTR)
      continue;
    // The unsent rest stays for the next flush.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    if (n <= 0) {
      toProgram_.clear(); // the program has gone; what it did not take is of no use
      return false;
    }
    toProgram_.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

int ProgramRelay::toCaller(int programEnd,
                           const std::function<bool(const char *, std::size_t)> &send) {
  char buffer[4096];
  ssize_t n = ::read(programEnd, buffer, sizeof buffer);
  if (n <= 0)
    return 0;
  return send(buffer, static_cast<std::size_t>(n)) ? static_cast<int>(n) : -1;
}
