#pragma once

#include <csignal>
#include <string>

#include "host/serve/ServeSettings.h"

// One call on one node, in the node's own process: the telnet negotiation, the terminal probe,
// the sign-up when the BBS allows it, the log-on, the main menu of `tvxhost local` and the
// log-off with the caller-log record (node and speed). The caller's record is stored after each
// plug-in and at log-off, also after a hang-up or a time-out inside a plug-in.
class ServeNode {
public:
  // Raised by SIGTERM, SIGHUP and SIGINT in a node process: the call ends as by a hang-up.
  static volatile std::sig_atomic_t stopRequested;
  // Installs the node's signal handlers.
  static void watchSignals();

  ServeNode(const ServeSettings &settings, int node, int socket, std::string peer);

  // The whole call; 0 after a call that logged on, 1 otherwise.
  int run();

private:
  const ServeSettings &settings_;
  int node_;
  int socket_;
  std::string peer_;
};
