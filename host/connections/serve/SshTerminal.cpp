/*
 * Carries a call's bytes over a libssh channel, as single keys for the BBS or as a raw stream for
 * a transfer program. pump() moves channel data into keys_, from which readByte() takes it, while
 * relay() bypasses the keys and goes through program_. closed_ is the shared end state: once set
 * it is never cleared, and writes and relays fail from then on.
 */
#ifdef TVX_HAVE_SSH
#include "host/connections/serve/SshTerminal.h"

#include <libssh/libssh.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>

SshTerminal::SshTerminal(ssh_session_struct *session, ssh_channel_struct *channel,
                         CallLimits &limits)
    : session_(session), channel_(channel), limits_(limits) {}

void SshTerminal::windowChanged(int columns, int rows) {
  if (onWindowSize)
    onWindowSize(columns, rows);
}

bool SshTerminal::sendAll(const char *bytes, std::size_t size) {
  std::size_t done = 0;
  // The channel may take only part of the bytes, so the rest is offered again until all are out or
  // the channel is closed.
  while (done < size && !closed_) {
    // Blocks for the client's window at most for the session's time-out (the drain limit).
    int n = ssh_channel_write(channel_, bytes + done, static_cast<std::uint32_t>(size - done));
    if (n == SSH_ERROR || !ssh_channel_is_open(channel_)) {
      closed_ = true;
    } else if (n == 0) {
      // Nothing was taken within the whole time-out, so the limits are told that the drain limit
      // ended the call.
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

bool SshTerminal::pump(int timeoutMs) {
  char buffer[4096];
  int n = ssh_channel_read_timeout(channel_, buffer, sizeof buffer, 0, timeoutMs);
  // Zero bytes alone is just a quiet wait; it means a hang-up only together with an end of file or
  // a closed channel.
  if (n == SSH_ERROR ||
      (n == 0 && (ssh_channel_is_eof(channel_) || !ssh_channel_is_open(channel_)))) {
    closed_ = true;
    return false;
  }
  if (n <= 0)
    return false;
  keys_.add(buffer, static_cast<std::size_t>(n), limits_);
  return true;
}

int SshTerminal::readByte(int timeoutMs) {
  return keys_.next(timeoutMs, limits_, closed_,
                    [this](int milliseconds) { return pump(milliseconds); });
}

int SshTerminal::relay(int programEnd, int waitMs) {
  // A negative programEnd marks the end of a transfer and drops bytes still held for the program.
  if (programEnd < 0) {
    program_.clear();
    return 0;
  }
  if (closed_ || limits_.expired() != CallLimits::Reason::None)
    return -1;
  ProgramRelay::prepare(programEnd);
  limits_.input(); // a transfer counts as the caller's activity
  keys_.forgetLineEnd();

  int moved = 0;
  // What libssh holds already needs no wait on the socket.
  bool buffered = ssh_channel_poll(channel_, 0) > 0;
  pollfd waiting[2] = {
      {ssh_get_fd(session_), static_cast<short>(program_.roomForCaller() ? POLLIN : 0), 0},
      {programEnd, static_cast<short>(POLLIN | (program_.holdsBytes() ? POLLOUT : 0)), 0}};
  // Bytes libssh has already decrypted don't make the socket readable, so waiting here would delay
  // them.
  int ready = poll(waiting, 2, buffered ? 0 : std::max(0, waitMs));
  if (ready < 0 && errno != EINTR)
    return -1;
  // Tried whatever poll said about the socket, for the same reason; without room the bytes stay in
  // the channel.
  if (program_.roomForCaller()) {
    char buffer[4096];
    int n = ssh_channel_read_nonblocking(channel_, buffer, sizeof buffer, 0);
    if (n == SSH_ERROR || (n == 0 && ssh_channel_is_eof(channel_))) {
      closed_ = true;
      return -1;
    }
    if (n > 0) {
      program_.fromCaller(buffer, static_cast<std::size_t>(n));
      moved += n;
    }
  }
  program_.flush(programEnd);
  if (waiting[1].revents & POLLIN) {
    int n = ProgramRelay::toCaller(
        programEnd, [this](const char *bytes, std::size_t size) { return sendAll(bytes, size); });
    if (n < 0)
      return -1;
    moved += n;
  }
  return closed_ ? -1 : moved;
}
#endif
