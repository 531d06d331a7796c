#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The program's end of a transfer that a network terminal relays (Terminal::relay): the
// caller's bytes wait in a store of their own until the program takes them, so neither side
// ever blocks the other.
class ProgramRelay {
public:
  // The most of the caller's bytes held for the program; beyond it the caller is not read.
  static constexpr std::size_t holdLimit = 64 * 1024;

  // Makes the program's end non-blocking, for the relay calls that follow.
  static void prepare(int programEnd);

  // The transfer has ended: what the program did not take is dropped.
  void clear() { toProgram_.clear(); }
  bool roomForCaller() const { return toProgram_.size() < holdLimit; }
  bool holdsBytes() const { return !toProgram_.empty(); }
  // Keeps the caller's bytes for the program.
  void fromCaller(const char *bytes, std::size_t size) { toProgram_.append(bytes, size); }
  // Gives the program what it takes now; false once the program has gone (what it did not take
  // is dropped then).
  bool flush(int programEnd);
  // Reads what the program has written and hands it to send (to the caller): the count moved,
  // 0 when there was nothing, -1 when send failed.
  static int toCaller(int programEnd, const std::function<bool(const char *, std::size_t)> &send);

private:
  std::string toProgram_;
};
