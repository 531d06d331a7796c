#pragma once
// The spinning progress mark: "|", "/", "-", "\" in turn, one step whenever more than one clock
// tick (18.2 a second) has passed. One spinner per program.
//
// Plug-ins call spin() of frame/screen/Screen.h (a backspace, then the character, through the
// host). Programs on standard output print stdoutSpin() (the character, then a backspace).
#include <cstdint>

#include "common/String.h"

class SpinnerState {
public:
  static constexpr char marks[] = "|/-\\";

  // On the first call remembers the tick count. On every call, when more than one tick has
  // passed since the remembered count, remembers the new count and answers the next mark (the
  // first is "/"); otherwise answers 0.
  char step(int64_t ticks);

private:
  bool started_ = false;
  int64_t lastTick_ = 0;
  int index_ = 0;
};

// The tick counter the program's spinner reads: common/WaitTick.h's clockTicks() unless a test
// installed another. Null restores the clock; answers the previous source.
using TickSource = int64_t (*)();
TickSource setSpinnerTickSource(TickSource source);

// One step of the program's spinner: the mark to show, or 0.
char spinnerStep();
// The program's spinner forgets its state (for tests).
void resetSpinner();

// For standard output: the mark followed by a backspace, or the empty text.
String stdoutSpin();
