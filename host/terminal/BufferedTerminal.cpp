#include "host/terminal/BufferedTerminal.h"

bool BufferedTerminal::flush() {
  flushDue_ = false;
  if (pending_.empty())
    return !failed_;
  if (!failed_ && !inner_.write(pending_))
    failed_ = true;
  pending_.clear();
  lastSend_ = Clock::now();
  return !failed_;
}

void BufferedTerminal::sendIfDue() {
  if (pending_.empty())
    return;
  Clock::time_point now = Clock::now();
  if (pending_.size() >= holdLimit || intervalPassed(heldSince_, now) ||
      (flushDue_ && intervalPassed(lastSend_, now)))
    flush();
}

void BufferedTerminal::flushSoon() {
  if (pending_.empty())
    return;
  flushDue_ = true;
  sendIfDue();
}

void BufferedTerminal::setHolding(bool on) {
  holding_ = on;
  if (!on)
    flush();
}

bool BufferedTerminal::write(const std::string &bytes) {
  if (failed_)
    return false;
  if (bytes.empty())
    return true;
  if (!holding_)
    return inner_.write(bytes);
  if (pending_.empty()) {
    Clock::time_point now = Clock::now();
    heldSince_ = now;
    if (intervalPassed(lastSend_, now)) {
      // The line was quiet: this goes at once.
      lastSend_ = now;
      if (!inner_.write(bytes))
        failed_ = true;
      return !failed_;
    }
  }
  if (pending_.size() + bytes.size() >= holdLimit) {
    // A large text goes at once, after what is held, without being copied.
    flush();
    if (!failed_ && !inner_.write(bytes))
      failed_ = true;
    lastSend_ = Clock::now();
    return !failed_;
  }
  pending_ += bytes;
  sendIfDue();
  return !failed_;
}

int BufferedTerminal::readByte(int timeoutMs) {
  // A poll is no wait: held output goes only when it is due. Any other read waits for the
  // caller, who must first see everything.
  if (timeoutMs == 0)
    sendIfDue();
  else
    flush();
  return inner_.readByte(timeoutMs);
}

int BufferedTerminal::relay(int programEnd, int waitMs) {
  if (!flush())
    return -1;
  return inner_.relay(programEnd, waitMs);
}
