#ifdef TVX_HAVE_SSH
#include "host/connections/serve/SshTerminal.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr int pollSliceMs = 200;

} // namespace

SshTerminal::SshTerminal(ssh_session_struct *session, ssh_channel_struct *channel,
                         CallLimits &limits)
    : session_(session), channel_(channel), limits_(limits) {}

void SshTerminal::windowChanged(int columns, int rows) {
  if (onWindowSize)
    onWindowSize(columns, rows);
}

bool SshTerminal::sendAll(const char *bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size && !closed_) {
    // Blocks for the client's window at most for the session's time-out (the drain limit).
    int n = ssh_channel_write(channel_, bytes + done, static_cast<std::uint32_t>(size - done));
    if (n == SSH_ERROR || !ssh_channel_is_open(channel_)) {
      closed_ = true;
    } else if (n == 0) {
      limits_.drained();
      closed_ = true;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  return !closed_;
}

bool SshTerminal::write(const std::string &bytes) {
  if (closed_ || limits_.stopped())
    return false;
  return sendAll(bytes.data(), bytes.size());
}

void SshTerminal::received(const char *bytes, std::size_t size) {
  if (size > 0)
    limits_.input();
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    bool afterCr = lastWasCr_;
    lastWasCr_ = byte == '\r';
    if (afterCr && byte == '\n')
      continue;
    input_.push_back(byte == '\n' ? '\r' : byte);
  }
}

bool SshTerminal::pump(int timeoutMs) {
  char buffer[4096];
  int n = ssh_channel_read_timeout(channel_, buffer, sizeof buffer, 0, timeoutMs);
  if (n == SSH_ERROR ||
      (n == 0 && (ssh_channel_is_eof(channel_) || !ssh_channel_is_open(channel_)))) {
    closed_ = true;
    return false;
  }
  if (n <= 0)
    return false;
  received(buffer, static_cast<std::size_t>(n));
  return true;
}

int SshTerminal::readByte(int timeoutMs) {
  std::int64_t deadline = timeoutMs < 0 ? -1 : CallLimits::nowMs() + timeoutMs;
  for (;;) {
    if (!input_.empty()) {
      int byte = input_.front();
      input_.pop_front();
      return byte;
    }
    if (closed_ || limits_.expired() != CallLimits::Reason::None)
      return hungUp;
    std::int64_t now = CallLimits::nowMs();
    std::int64_t left = deadline < 0 ? pollSliceMs : deadline - now;
    bool got = pump(static_cast<int>(std::clamp<std::int64_t>(left, 0, pollSliceMs)));
    if (!got && deadline >= 0 && CallLimits::nowMs() >= deadline && input_.empty())
      return closed_ ? hungUp : noKey;
  }
}

int SshTerminal::relay(int programEnd, int waitMs) {
  if (programEnd < 0) {
    toProgram_.clear();
    return 0;
  }
  if (closed_ || limits_.expired() != CallLimits::Reason::None)
    return -1;
  int flags = fcntl(programEnd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0)
    fcntl(programEnd, F_SETFL, flags | O_NONBLOCK);
  limits_.input(); // a transfer counts as the caller's activity
  lastWasCr_ = false;

  constexpr std::size_t holdLimit = 64 * 1024;
  int moved = 0;
  // What libssh holds already needs no wait on the socket.
  bool buffered = ssh_channel_poll(channel_, 0) > 0;
  pollfd waiting[2] = {
      {ssh_get_fd(session_), static_cast<short>(toProgram_.size() < holdLimit ? POLLIN : 0), 0},
      {programEnd, static_cast<short>(POLLIN | (toProgram_.empty() ? 0 : POLLOUT)), 0}};
  int ready = poll(waiting, 2, buffered ? 0 : std::max(0, waitMs));
  if (ready < 0 && errno != EINTR)
    return -1;
  if (toProgram_.size() < holdLimit) {
    char buffer[4096];
    int n = ssh_channel_read_nonblocking(channel_, buffer, sizeof buffer, 0);
    if (n == SSH_ERROR || (n == 0 && ssh_channel_is_eof(channel_))) {
      closed_ = true;
      return -1;
    }
    if (n > 0) {
      toProgram_.append(buffer, static_cast<std::size_t>(n));
      moved += n;
    }
  }
  while (!toProgram_.empty()) {
    ssize_t n = ::send(programEnd, toProgram_.data(), toProgram_.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK)
      n = ::write(programEnd, toProgram_.data(), toProgram_.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    if (n <= 0) {
      toProgram_.clear(); // the program has gone
      break;
    }
    toProgram_.erase(0, static_cast<std::size_t>(n));
  }
  if (waiting[1].revents & POLLIN) {
    char buffer[4096];
    ssize_t n = ::read(programEnd, buffer, sizeof buffer);
    if (n > 0) {
      if (!sendAll(buffer, static_cast<std::size_t>(n)))
        return -1;
      moved += static_cast<int>(n);
    }
  }
  return closed_ ? -1 : moved;
}
#endif
