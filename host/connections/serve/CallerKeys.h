#pragma once

#include <cstddef>
#include <deque>
#include <functional>

#include "host/connections/serve/CallLimits.h"

// The keys a network caller typed, as his terminal (telnet, SSH, web) hands them to the host:
// line ends made single (CR LF and a lone LF arrive as CR; on telnet CR NUL as well), and a
// wait for the next key in slices, so that the end of the connection and the call's limits end
// it in time.
class CallerKeys {
public:
  // Adds the caller's bytes; any byte counts as his activity (CallLimits::input).
  void add(const char *bytes, std::size_t size, CallLimits &limits, bool crNulIsCr = false);
  // The bytes of a transfer went past: a CR before them pairs with nothing after them.
  void forgetLineEnd() { lastWasCr_ = false; }

  // Terminal::readByte of the connection: a key that came already, else one that pump brings
  // within timeoutMs (-1: no limit). pump reads the connection for at most the milliseconds it
  // is given and is false when nothing came; hungUp once closed is set or a limit ended the call,
  // noKey when the time ran out.
  int next(int timeoutMs, CallLimits &limits, const bool &closed,
           const std::function<bool(int milliseconds)> &pump);

private:
  std::deque<int> keys_;
  bool lastWasCr_ = false;
};
