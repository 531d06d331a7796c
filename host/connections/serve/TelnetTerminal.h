#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "common/net/TelnetStream.h"
#include "host/connections/serve/CallLimits.h"
#include "host/connections/serve/CallerKeys.h"
#include "host/connections/serve/ProgramRelay.h"
#include "host/terminal/Terminal.h"

union telnet_event_t;

// A caller's telnet connection as a host terminal. The telnet protocol (option negotiation, IAC
// escapes, sub-negotiations) is libtelnet's; this class asks the caller's client for what a BBS
// needs: the server echoes and suppresses go-ahead, both directions binary (so CP437 passes
// unchanged), the window size (NAWS) and the terminal speed.
//
// Input is a stream of bytes with the line ends of the network made single: CR LF and CR NUL
// arrive as CR, a lone LF as CR. Output bytes 0xFF are doubled by libtelnet; while the client
// has not agreed to binary output, a bare CR goes out as CR NUL.
//
// A compression start (COMPRESS2) from the client is dropped: this side offers no compression,
// and the caller's bytes after it are plain (TelnetStream).
//
// The connection counts as hung up when the socket closes or fails, or when one of the call's
// limits ends it (CallLimits: the stop flag, the idle, log-on and drain limits).
class TelnetTerminal : public Terminal {
public:
  explicit TelnetTerminal(int socket);
  TelnetTerminal(const TelnetTerminal &) = delete;
  TelnetTerminal &operator=(const TelnetTerminal &) = delete;

  // For a link whose options were agreed before this terminal took it over (a board's socket
  // handed to a door): both directions count as binary.
  void setBinary() { binaryOutput_ = binaryInput_ = true; }

  // Sends the option requests. The answers come in with the caller's bytes; settle() waits a
  // while for them.
  void negotiate();
  // Handles what arrives for the given time (answers, window size, speed) and keeps any typed
  // bytes for readByte.
  void settle(int milliseconds);
  // The same, but only until the reports the client agreed to send (window size, speed, type)
  // have come; at most the given time. The client answers the requests themselves at once, in
  // order, so they are in when the terminal has answered a query sent after them (the probe).
  void settleNegotiation(int milliseconds);
  // True while a report the client agreed to send has not come.
  bool negotiationPending() const { return awaitedReports_ != 0; }

  bool write(const std::string &bytes) override;
  int readByte(int timeoutMs) override;

  // Carries a transfer program's bytes: the caller's data goes to programEnd as it arrives
  // (telnet commands answered and left out; no line-end changes), the program's output goes to
  // the caller with 0xFF doubled. Keys typed before the transfer stay for readByte.
  bool canRelay() const override { return !closed_; }
  int relay(int programEnd, int waitMs) override;

  // Seconds without a byte from the caller after which the connection counts as hung up; 0:
  // never.
  void setIdleLimit(int seconds) { limits_.setIdleLimit(seconds); }
  bool idledOut() const { return limits_.reason() == CallLimits::Reason::Idle; }
  // A flag that a signal handler raises to end the call.
  void setStopFlag(const volatile std::sig_atomic_t *flag) { limits_.setStopFlag(flag); }
  // Every limit of the call.
  CallLimits &limits() { return limits_; }

  // What the client told: window size (0 while unknown), terminal speed in bps (0 while
  // unknown), terminal type (empty while unknown).
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  std::int32_t speed() const { return speed_; }
  const std::string &terminalType() const { return terminalType_; }
  bool binaryOutput() const { return binaryOutput_; }
  // Called whenever the client reports a new window size.
  std::function<void(int columns, int rows)> onWindowSize;

  bool isClosed() const { return closed_; }

private:
  void handle(telnet_event_t &event);
  void subnegotiation(unsigned char option, const char *bytes, std::size_t size);
  void sendRaw(const char *bytes, std::size_t size);
  // Reads what the socket holds within timeoutMs; false when nothing came.
  bool pump(int timeoutMs);
  bool stopped();
  // Keeps the caller's data for the program while relaying.
  void relayed(const char *bytes, std::size_t size);

  int socket_;
  TelnetStream stream_;
  CallerKeys keys_;
  bool closed_ = false;
  bool binaryOutput_ = false;
  bool binaryInput_ = false;
  bool relaying_ = false;
  bool relayCr_ = false;
  ProgramRelay program_; // the caller's bytes the program has not taken yet
  CallLimits limits_;
  // One bit per option: the reports the client agreed to send that have not come yet.
  std::uint64_t awaitedReports_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  std::int32_t speed_ = 0;
  std::string terminalType_;
};
