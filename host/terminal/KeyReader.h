#pragma once
// Keys from a terminal. Cursor and function keys arrive as ESC sequences (ESC [ A, ESC O P, ...);
// they are read whole and answered as otherKey, so that they never count as ESC or as the
// letters of the sequence. A lone ESC is ESC.
#include "host/terminal/Terminal.h"

class KeyReader {
public:
  static constexpr int otherKey = 0x100; // a cursor or function key
  static constexpr int escapeWaitMs = 60;

  explicit KeyReader(Terminal &terminal) : terminal(terminal) {}

  // A key within timeoutMs (see Terminal::readByte), or Terminal::noKey / Terminal::hungUp.
  int next(int timeoutMs);
  // Gives a key back; the next call of next() answers it.
  void unread(int key) { pending = key; }

private:
  Terminal &terminal;
  int pending = Terminal::noKey;
  bool hangUpPending = false;
};
