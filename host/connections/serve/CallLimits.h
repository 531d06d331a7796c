#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

// The limits that end a network call whatever the caller does, kept by the call's terminal: a
// stop flag raised by a signal handler, the idle limit (nothing typed for so many seconds), the
// log-on limit (no good password so many seconds after connect) and the drain limit (output that
// has not moved for so many seconds: the caller stopped reading). The terminal asks expired()
// while it waits for the caller and drainWaitMs() while it waits to send.
class CallLimits {
public:
  enum class Reason { None, Stopped, Idle, LogOnTime, Drain };

  CallLimits();

  void setStopFlag(const volatile std::sig_atomic_t *flag) { stopFlag_ = flag; }
  void setIdleLimit(int seconds) { idleLimitSeconds_ = seconds; }
  // Seconds from now (from connect, when called at once) to a good password; 0: no limit.
  void setLogOnLimit(int seconds);
  // The caller has logged on: the log-on limit no longer applies.
  void loggedOn() { logOnDeadlineMs_ = 0; }
  void setDrainLimit(int seconds) { drainLimitSeconds_ = seconds; }
  int drainLimitSeconds() const { return drainLimitSeconds_; }
  int idleLimitSeconds() const { return idleLimitSeconds_; }
  int logOnLimitSeconds() const { return logOnLimitSeconds_; }

  // The caller sent something (or a transfer moved): the idle time starts again.
  void input();
  // The reason to end the call now, or None; the first reason found stays as reason().
  Reason expired();
  // The output could not move for the drain limit: ends the call with Reason::Drain.
  void drained() { record(Reason::Drain); }
  Reason reason() const { return reason_; }
  bool stopped() const { return stopFlag_ != nullptr && *stopFlag_ != 0; }
  // How long a send may wait for the caller to take bytes: the drain limit in milliseconds, or
  // -1 without one.
  int drainWaitMs() const { return drainLimitSeconds_ > 0 ? drainLimitSeconds_ * 1000 : -1; }
  // Sends all the bytes to the socket without ever blocking in send: a caller who takes nothing
  // for the drain limit ends the call (drained()), so he cannot hold the node. False when the
  // bytes did not all go (the connection is then to be taken as closed).
  bool sendAll(int socket, const char *bytes, std::size_t size);

  // The log line for the reason the call ended, empty for None and Stopped.
  std::string reasonText() const;

  static std::int64_t nowMs();

private:
  void record(Reason reason);

  const volatile std::sig_atomic_t *stopFlag_ = nullptr;
  int idleLimitSeconds_ = 0;
  int logOnLimitSeconds_ = 0;
  int drainLimitSeconds_ = 0;
  std::int64_t lastInputMs_ = 0;
  std::int64_t logOnDeadlineMs_ = 0; // 0: none
  Reason reason_ = Reason::None;
};
