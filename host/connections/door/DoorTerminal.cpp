/*
 * Carries the caller's bytes between the host and a terminal device or telnet socket. Output
 * passes from write() through the ASCII filter and the telnet encoding to send(); input is
 * gathered by receive() into the waiting queue, from which readByte() hands out single bytes. The
 * flag gone ties the paths together: it is set by a failed transfer, a signal or the idle limit
 * and is not cleared again. lastActivity and warned drive the idle time-out, which is checked
 * while readByte() waits.
 */
#include "host/connections/door/DoorTerminal.h"

#include "host/connections/door/HangUpSignal.h"
#include "host/connections/serve/TelnetTerminal.h"
#include "host/terminal/DescriptorOutput.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int sliceMs = 200; // how often a wait looks at the signals and the idle time
} // namespace

DoorTerminal::DoorTerminal(Kind kind, int inputFd, int outputFd, int idleSeconds, bool asciiOnly)
    : kind(kind), inputFd(inputFd), outputFd(outputFd), idleSeconds(idleSeconds),
      asciiOnly(asciiOnly), lastActivity(std::chrono::steady_clock::now()) {
  if (kind == Kind::Stdio) {
    makeRaw(inputFd, 0);
    if (outputFd != inputFd)
      makeRaw(outputFd, 1);
  }
}

DoorTerminal::~DoorTerminal() {
  // Undone in the reverse order of makeRaw(); slots that were never filled still hold -1.
  // TCSADRAIN lets output already written leave before the settings change.
  for (int slot = 1; slot >= 0; --slot)
    if (saved[slot].fd >= 0)
      tcsetattr(saved[slot].fd, TCSADRAIN, &saved[slot].settings);
}

void DoorTerminal::makeRaw(int fd, int slot) {
  struct termios settings {};
  // A pipe or file has no terminal settings, so it is used as it is and not marked for restoring.
  if (isatty(fd) == 0 || tcgetattr(fd, &settings) != 0)
    return;
  // Output and input of the same device are one setting.
  if (slot == 1 && saved[0].fd >= 0 && ttyname(fd) != nullptr && ttyname(saved[0].fd) != nullptr) {
    // Copied into a string because ttyname() may reuse its buffer on the next call. Without this
    // check slot 1 would save settings that are already raw as the ones to restore.
    std::string first = ttyname(saved[0].fd);
    if (first == ttyname(fd))
      return;
  }
  saved[slot].fd = fd;
  saved[slot].settings = settings;
  cfmakeraw(&settings);
  // A read returns as soon as one byte is there, with no timer.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
}

bool DoorTerminal::send(const std::string &wire) {
  if (!gone && !DescriptorOutput::writeAll(outputFd, wire.data(), wire.size(), kind == Kind::Telnet,
                                           &HangUpSignal::raised))
    gone = true;
  return !gone;
}

bool DoorTerminal::write(const std::string &bytes) {
  if (gone || HangUpSignal::raised()) {
    gone = true;
    return false;
  }
  lastActivity = std::chrono::steady_clock::now();
  warned = false;
  // The filter works on the host's text, so it has to come before the telnet encoding.
  std::string text = asciiOnly ? ascii.filter(bytes) : bytes;
  return send(kind == Kind::Telnet ? TelnetCodec::encode(text) : text);
}

// An interrupted read is tried again unless the signal was a hang-up. EAGAIN only means that
// nothing is there yet, so the connection is kept.
bool DoorTerminal::receive() {
  unsigned char buffer[512];
  ssize_t n;
  do
    n = kind == Kind::Telnet ? ::recv(inputFd, buffer, sizeof buffer, 0)
                             : ::read(inputFd, buffer, sizeof buffer);
  while (n < 0 && errno == EINTR && !HangUpSignal::raised());
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    return true;
  if (n <= 0)
    return false; // EOF, recv 0, EIO from a pty without its other side, or a broken socket
  if (kind == Kind::Telnet) {
    std::string keys;
    telnet.decode(buffer, static_cast<size_t>(n), keys);
    waiting.insert(waiting.end(), keys.begin(), keys.end());
  } else {
    waiting.insert(waiting.end(), buffer, buffer + n);
  }
  // readByte() calls this with an empty queue, so bytes in it are new keys. Input that holds
  // nothing but telnet commands does not count as activity.
  if (!waiting.empty()) {
    lastActivity = std::chrono::steady_clock::now();
    warned = false;
  }
  return true;
}

bool DoorTerminal::checkIdle() {
  if (idleSeconds <= 0)
    return true;
  auto idle = std::chrono::steady_clock::now() - lastActivity;
  if (idle >= std::chrono::seconds(idleSeconds)) {
    idleEnded = true;
    gone = true;
    return false;
  }
  // Ten seconds ahead; half the time ahead for a time-out shorter than twenty seconds.
  int lead = std::min(warningSeconds, idleSeconds / 2);
  if (!warned && idle >= std::chrono::seconds(idleSeconds - lead)) {
    // With 200 seconds the warning comes at 190, with 12 seconds at 6. It goes out through send()
    // because write() would clear warned again and the warning would repeat.
    warned = true;
    Moment before = lastActivity;
    std::string warning = idleWarning;
    send(kind == Kind::Telnet ? TelnetCodec::encode(warning) : warning);
    lastActivity = before; // the warning is no activity of the caller
  }
  return !gone;
}

// A negative timeout waits without a deadline, 0 looks once and a positive one waits that many
// milliseconds. Bytes already queued are handed out before a hang-up is reported.
int DoorTerminal::readByte(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (!waiting.empty()) {
      int byte = waiting.front();
      waiting.pop_front();
      return byte;
    }
    if (gone || HangUpSignal::raised()) {
      gone = true;
      return hungUp;
    }
    if (timeoutMs != 0 && !checkIdle())
      return hungUp;
    int wait = sliceMs;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      // A wait of 450 ms is cut into 200, 200 and 50. The lower bound matters because poll() takes
      // a negative time as endless.
      wait = static_cast<int>(std::clamp<long long>(left, 0, sliceMs));
    }
    struct pollfd ready {
      inputFd, POLLIN, 0
    };
    int result = poll(&ready, 1, wait);
    if (result < 0 && errno != EINTR) {
      gone = true;
      continue;
    }
    if (result > 0) {
      if ((ready.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 && !receive())
        gone = true;
      continue;
    }
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)
      return noKey;
  }
}

bool DoorTerminal::canRelay() const {
  return kind == Kind::Telnet && !gone;
}

int DoorTerminal::relay(int programEnd, int waitMs) {
  // A negative programEnd closes the transfer. The idle time starts anew here, or a long transfer
  // would count as the caller's silence.
  if (programEnd < 0) {
    if (transferLine)
      transferLine->relay(-1, 0);
    transferLine.reset();
    telnet.reset(); // the transfer's bytes left no telnet state behind
    lastActivity = std::chrono::steady_clock::now();
    return 0;
  }
  if (gone || HangUpSignal::raised()) {
    gone = true;
    return -1;
  }
  if (!transferLine) {
    auto line = std::make_unique<TelnetTerminal>(inputFd);
    line->setBinary();
    transferLine = std::move(line);
  }
  int moved = transferLine->relay(programEnd, waitMs);
  if (moved < 0)
    gone = true;
  return moved;
}
