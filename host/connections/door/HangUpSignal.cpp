/*
 * Installs one handler for four signals and ignores a fifth; the handler does nothing but store a
 * number in a sig_atomic_t, which is allowed in signal context.
 */
#include "host/connections/door/HangUpSignal.h"

#include <initializer_list>

volatile std::sig_atomic_t HangUpSignal::received = 0;

void HangUpSignal::onSignal(int signalNumber) {
  // The first signal is kept: SIGHUP followed by SIGTERM still reads as SIGHUP.
  if (received == 0)
    received = signalNumber;
}

void HangUpSignal::watch() {
  struct sigaction action {};
  action.sa_handler = &HangUpSignal::onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGQUIT})
    sigaction(signalNumber, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}
