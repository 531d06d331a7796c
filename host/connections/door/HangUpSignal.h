#pragma once
// The signals a board sends when the caller's carrier drops or the call must end (SIGHUP, then
// SIGTERM, then SIGKILL a few seconds apart; SIGINT and SIGQUIT from a console). They only set a
// flag: the door's terminal reports a hang-up from then on, so the plug-in leaves through the
// early exit and the caller's record is still saved. A broken pipe or socket is an error on the
// write (a hang-up as well), never the end of the process.
#include <csignal>

class HangUpSignal {
public:
  // Installs the handlers (without SA_RESTART, so a wait is interrupted) and ignores SIGPIPE.
  static void watch();
  // True once one of the signals came; the number of the first.
  static bool raised() { return received != 0; }
  static int number() { return received; }
  // Forgets a signal (tests).
  static void reset() { received = 0; }

private:
  static void onSignal(int signalNumber);
  static volatile std::sig_atomic_t received;
};
