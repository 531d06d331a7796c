#include "host/connections/serve/CallLimits.h"

#include <chrono>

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
