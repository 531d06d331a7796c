#include "common/net/ReadySocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

// Waits with poll, makes one recv and folds the outcomes into a count, 0 or -1.
int readReady(int socket, char *buffer, std::size_t size, int timeoutMs) {
  pollfd waiting{socket, POLLIN, 0};
  if (poll(&waiting, 1, timeoutMs) <= 0)
    return 0;
  ssize_t n = ::recv(socket, buffer, size, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return 0;
  // recv answers 0 for a closed connection; it becomes -1 here because 0 tells the caller to try
  // again.
  return n > 0 ? static_cast<int>(n) : -1;
}
