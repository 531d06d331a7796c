/*
 * Talks to a caller over two descriptors, with a tty input switched to unechoed single bytes until
 * destruction. A failed write or read sets gone for good, after which writes, reads and hang-up
 * checks report the loss without using the descriptors.
 */
#include "host/terminal/ConsoleTerminal.h"

#include "host/terminal/DescriptorOutput.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

ConsoleTerminal::ConsoleTerminal(int inputFd, int outputFd) : inputFd(inputFd), outputFd(outputFd) {
  if (isatty(inputFd) && tcgetattr(inputFd, &saved) == 0) {
    struct termios raw = saved;
    // Without ISIG, Ctrl-C arrives as byte 3 instead of raising a signal.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
    // Without ICRNL, Enter stays a carriage return.
    raw.c_iflag &= ~(IXON | ICRNL | INLCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    restore = tcsetattr(inputFd, TCSANOW, &raw) == 0;
  }
}

ConsoleTerminal::~ConsoleTerminal() {
  if (restore)
    tcsetattr(inputFd, TCSANOW, &saved);
}

bool ConsoleTerminal::write(const std::string &bytes) {
  if (!gone && !DescriptorOutput::writeAll(outputFd, bytes.data(), bytes.size(), false))
    gone = true;
  return !gone;
}

bool ConsoleTerminal::hasHungUp() {
  if (gone)
    return true;
  struct pollfd waiting {
    inputFd, POLLIN, 0
  };
  if (poll(&waiting, 1, 0) <= 0)
    return false;
  // Keys typed before the other side closed are still the caller's: only an input with nothing
  // left in it has hung up.
  return (waiting.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (waiting.revents & POLLIN) == 0;
}

int ConsoleTerminal::readByte(int timeoutMs) {
  if (gone)
    return hungUp;
  struct pollfd waiting {
    inputFd, POLLIN, 0
  };
  int ready;
  // A negative timeout waits without limit; a signal starts the wait again.
  do
    ready = poll(&waiting, 1, timeoutMs < 0 ? -1 : timeoutMs);
  while (ready < 0 && errno == EINTR);
  if (ready == 0)
    return noKey;
  unsigned char byte;
  ssize_t n;
  do
    n = ::read(inputFd, &byte, 1);
  while (n < 0 && errno == EINTR);
  // A read of 0 bytes is the end of input and counts as a hang-up.
  if (n != 1) {
    gone = true;
    return hungUp;
  }
  return byte;
}
