/*
 * Keeps the clocks of a network call and the one reason it ended. expired() compares the limits
 * with the clock when asked, sendAll() reports stalled output through drained(), and both go
 * through record(), which keeps the first reason. No timer runs here, so a limit takes effect only
 * when one of them is called.
 */
#include "host/connections/serve/CallLimits.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

CallLimits::CallLimits() : lastInputMs_(nowMs()) {}

std::int64_t CallLimits::nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CallLimits::setLogOnLimit(int seconds) {
  logOnLimitSeconds_ = seconds;
  logOnDeadlineMs_ = seconds > 0 ? nowMs() + seconds * 1000LL : 0;
}

void CallLimits::input() {
  lastInputMs_ = nowMs();
}

void CallLimits::record(Reason reason) {
  if (reason_ == Reason::None)
    reason_ = reason;
}

CallLimits::Reason CallLimits::expired() {
  if (reason_ != Reason::None)
    return reason_;
  std::int64_t now = nowMs();
  // When several limits are due at once this order picks the reason: stop, then log-on, then idle.
  if (stopped())
    record(Reason::Stopped);
  else if (logOnDeadlineMs_ != 0 && now >= logOnDeadlineMs_)
    record(Reason::LogOnTime);
  else if (idleLimitSeconds_ > 0 && now - lastInputMs_ >= idleLimitSeconds_ * 1000LL)
    record(Reason::Idle);
  return reason_;
}

std::string CallLimits::reasonText() const {
  switch (reason_) {
  case Reason::LogOnTime:
    return "no log-on within " + std::to_string(logOnLimitSeconds_) + " seconds: hung up";
  case Reason::Drain:
    return "output did not move for " + std::to_string(drainLimitSeconds_) +
           " seconds (the caller stopped reading): hung up";
  default:
    return {};
  }
}

bool CallLimits::sendAll(int socket, const char *bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE, and MSG_DONTWAIT
    // leaves the waiting to poll below.
    ssize_t n = ::send(socket, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd waiting{socket, POLLOUT, 0};
      // Each wait gets the full drain limit again, so a slow caller who still takes some bytes is
      // not cut off.
      int ready = poll(&waiting, 1, drainWaitMs());
      if (ready == 0) {
        drained();
        return false;
      }
      if (ready < 0 && errno != EINTR)
        return false;
      continue;
    }
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}
