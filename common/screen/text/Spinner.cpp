/*
 * Turns a tick count into spinner marks, with one shared state for the whole program and a
 * replaceable tick source.
 */
#include "common/screen/text/Spinner.h"

#include "common/WaitTick.h"

namespace {

SpinnerState programSpinner;
TickSource tickSource = nullptr;

} // namespace

char SpinnerState::step(int64_t ticks) {
  // The first call only starts the interval: ticks 10, 11, 12 answer 0, 0 and "/".
  if (!started_) {
    started_ = true;
    lastTick_ = ticks;
  }
  if (ticks - lastTick_ <= 1)
    return 0;
  lastTick_ = ticks;
  index_ = (index_ + 1) % 4;
  return marks[index_];
}

TickSource setSpinnerTickSource(TickSource source) {
  TickSource previous = tickSource;
  tickSource = source;
  return previous;
}

char spinnerStep() {
  return programSpinner.step(tickSource != nullptr ? tickSource() : clockTicks());
}

void resetSpinner() {
  programSpinner = SpinnerState();
}

String stdoutSpin() {
  char mark = spinnerStep();
  if (mark == 0)
    return String();
  // The backspace puts the cursor back on the mark, so the next output overwrites it.
  String text(mark, 1);
  text += '\b';
  return text;
}
