#pragma once

#include <functional>
#include <string>

#include "host/connections/serve/CallLimits.h"
#include "host/connections/serve/CallerKeys.h"
#include "host/connections/serve/ProgramRelay.h"
#include "host/terminal/Terminal.h"

struct ssh_session_struct;
struct ssh_channel_struct;

// A caller's SSH channel (a shell with a pseudo-terminal) as a host terminal. The channel is
// 8-bit clean, so bytes go out as they are; input has its line ends made single as on telnet
// (CR LF and a lone LF arrive as CR). Writes wait for the client's window at most for the drain
// limit; a client that takes nothing that long is hung up. Transfers run through relay(), the
// program's bytes unchanged in both directions.
class SshTerminal : public Terminal {
public:
  SshTerminal(ssh_session_struct *session, ssh_channel_struct *channel, CallLimits &limits);

  bool write(const std::string &bytes) override;
  int readByte(int timeoutMs) override;
  bool hasHungUp() override { return closed_; }
  bool canRelay() const override { return !closed_; }
  int relay(int programEnd, int waitMs) override;

  bool isClosed() const { return closed_; }
  // Window size as the client tells it, at the start and on each change.
  void windowChanged(int columns, int rows);
  std::function<void(int columns, int rows)> onWindowSize;

private:
  // Takes what the channel holds within timeoutMs; false when nothing came.
  bool pump(int timeoutMs);
  bool sendAll(const char *bytes, std::size_t size);

  ssh_session_struct *session_;
  ssh_channel_struct *channel_;
  CallLimits &limits_;
  CallerKeys keys_;
  bool closed_ = false;
  ProgramRelay program_;
};
