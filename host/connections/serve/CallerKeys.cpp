/*
 * Queues a caller's bytes as keys and hands them out one at a time. next() calls pump when the
 * queue is empty, and pump has to reach add() for a key to appear.
 */
#include "host/connections/serve/CallerKeys.h"

#include <algorithm>

#include "host/terminal/Terminal.h"

namespace {

constexpr int pollSliceMs = 200;

} // namespace

void CallerKeys::add(const char *bytes, std::size_t size, CallLimits &limits, bool crNulIsCr) {
  if (size > 0)
    limits.input();
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    // Kept in a member, so a CR that ends one read still pairs with the LF that opens the next. CR
    // LF LF gives two Enters: the first LF is dropped and clears the flag.
    bool afterCr = lastWasCr_;
    lastWasCr_ = byte == '\r';
    if (afterCr && (byte == '\n' || (crNulIsCr && byte == 0)))
      continue; // the second half of the network's line end
    keys_.push_back(byte == '\n' ? '\r' : byte);
  }
}

int CallerKeys::next(int timeoutMs, CallLimits &limits, const bool &closed,
                     const std::function<bool(int milliseconds)> &pump) {
  std::int64_t deadline = timeoutMs < 0 ? -1 : CallLimits::nowMs() + timeoutMs;
  for (;;) {
    if (!keys_.empty()) {
      int byte = keys_.front();
      keys_.pop_front();
      return byte;
    }
    if (closed || limits.expired() != CallLimits::Reason::None)
      return Terminal::hungUp;
    std::int64_t left = deadline < 0 ? pollSliceMs : deadline - CallLimits::nowMs();
    // With 450 ms left, pump gets 200, 200 and then about 50, and the limits are looked at between
    // slices.
    bool got = pump(static_cast<int>(std::clamp<std::int64_t>(left, 0, pollSliceMs)));
    if (!got && deadline >= 0 && CallLimits::nowMs() >= deadline && keys_.empty())
      return closed ? Terminal::hungUp : Terminal::noKey;
  }
}
