#pragma once
// The caller's connection in door mode. Two kinds:
//
// - Standard input and output, usually a pty the board made. A terminal device is put into raw
//   mode (no echo, no line buffering, no signals, no output processing) for the call and
//   restored afterwards; the host writes CR LF itself.
// - A telnet socket the board passed (or one the door connected to): the door speaks telnet
//   (TelnetCodec) and uses send and recv.
//
// Carrier loss is a hang-up: the end of input (EOF, recv 0), EIO from a pty whose other side
// closed, an error on a write, and the signals of HangUpSignal. From then on every read answers
// hungUp and every write fails, so the session ends and the plug-in leaves through the early
// exit.
//
// File transfers: on a pty the protocol program gets the descriptors (and the terminal's
// foreground, see ProcessRunner). On a telnet socket the program must not see the telnet layer:
// its bytes go through the same relay as a telnet node's (TelnetTerminal::relay), over the link
// the board negotiated (binary both ways).
//
// The idle time-out: while the host waits for a key and neither a key nor output has come for
// the idle time, the caller is warned 10 seconds before the end (half the time before, for a
// time-out under 20 seconds), then the call ends like a hang-up (idleExpired() tells which).
#include "host/connections/door/AsciiFilter.h"
#include "host/connections/door/HangUpSignal.h"
#include "host/connections/door/TelnetCodec.h"
#include "host/terminal/Terminal.h"

#include <chrono>
#include <deque>
#include <memory>
#include <termios.h>

class DoorTerminal : public Terminal {
public:
  enum class Kind { Stdio, Telnet };
  static constexpr int warningSeconds = 10;
  static constexpr const char *idleWarning =
      "\r\n\x07You have not pressed a key for a while. Press a key soon, or the door closes.\r\n";

  // inputFd and outputFd are the same socket for Telnet. idleSeconds 0: no idle time-out.
  // asciiOnly: the caller's terminal knows no ANSI (AsciiFilter).
  DoorTerminal(Kind kind, int inputFd, int outputFd, int idleSeconds, bool asciiOnly);
  ~DoorTerminal() override;
  DoorTerminal(const DoorTerminal &) = delete;
  DoorTerminal &operator=(const DoorTerminal &) = delete;

  bool write(const std::string &bytes) override;
  int readByte(int timeoutMs) override;
  bool hasHungUp() override { return gone || HangUpSignal::raised(); }
  int inputDescriptor() const override { return inputFd; }
  int outputDescriptor() const override { return outputFd; }
  bool canRelay() const override;
  int relay(int programEnd, int waitMs) override;

  bool isGone() const { return gone; }
  bool idleExpired() const { return idleEnded; }

private:
  using Moment = std::chrono::steady_clock::time_point;

  bool send(const std::string &wire);
  // Reads what is waiting into the queue; false when the connection is gone.
  bool receive();
  // Warns or ends the call when the caller has been idle too long; false once it ended.
  bool checkIdle();
  void makeRaw(int fd, int slot);

  Kind kind;
  int inputFd;
  int outputFd;
  int idleSeconds;
  bool asciiOnly;
  AsciiFilter ascii;
  TelnetCodec telnet;
  // The telnet relay of the transfer under way; made at its first relay call, dropped at its end.
  std::unique_ptr<Terminal> transferLine;
  std::deque<unsigned char> waiting;
  bool gone = false;
  bool idleEnded = false;
  bool warned = false;
  Moment lastActivity;
  struct Saved {
    int fd = -1;
    struct termios settings {};
  };
  Saved saved[2];
};
