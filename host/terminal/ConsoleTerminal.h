#pragma once
// The terminal this program runs at (or any pair of file descriptors). A terminal device is put
// into raw mode for the session and restored afterwards; the end of input means the caller hung
// up.
#include "host/terminal/Terminal.h"

#include <termios.h>

class ConsoleTerminal : public Terminal {
public:
  ConsoleTerminal(int inputFd = 0, int outputFd = 1);
  ~ConsoleTerminal() override;
  ConsoleTerminal(const ConsoleTerminal &) = delete;
  ConsoleTerminal &operator=(const ConsoleTerminal &) = delete;

  bool write(const std::string &bytes) override;
  int readByte(int timeoutMs) override;
  // The input has ended (its other side closed) and holds no more keys.
  bool hasHungUp() override;
  int inputDescriptor() const override { return inputFd; }
  int outputDescriptor() const override { return outputFd; }

private:
  int inputFd;
  int outputFd;
  bool restore = false;
  bool gone = false;
  struct termios saved {};
};
