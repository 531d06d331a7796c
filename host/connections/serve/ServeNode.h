#pragma once

#include <csignal>
#include <functional>
#include <string>

#include "host/connections/serve/CallLimits.h"
#include "host/connections/serve/LogOnGuard.h"
#include "host/connections/serve/ServeSettings.h"
#include "host/connections/serve/TerminalProbe.h"
#include "host/terminal/Terminal.h"

struct ssh_bind_struct;

// One call on one node, in the node's own process: the telnet negotiation, the terminal probe,
// the sign-up when the BBS allows it, the log-on, the main menu of `tvxhost local` and the
// log-off with the caller-log record (node and speed). The caller's record is stored after each
// plug-in and at log-off, also after a hang-up or a time-out inside a plug-in.
//
// A failed log-on counts against the caller's address in the server's LogOnGuard: the caller
// waits before the next try, longer each time, and a ban ends the call.
class ServeNode {
public:
  // Raised by SIGTERM, SIGHUP and SIGINT in a node process: the call ends as by a hang-up.
  static volatile std::sig_atomic_t stopRequested;
  // Installs the node's signal handlers.
  static void watchSignals();

  // peer is the caller's address with port, for the log; address without, for the guard.
  ServeNode(const ServeSettings &settings, int node, int socket, std::string peer,
            std::string address, LogOnGuard *guard);

  // The whole telnet call; 0 after a call that logged on, 1 otherwise.
  int run();
  // The whole SSH call on the server's key: the key exchange, the log-on by SSH password
  // authentication (user "new" signs up on the terminal when the BBS allows it), the shell
  // channel with its pseudo-terminal, then the call as on telnet.
  int runSsh(ssh_bind_struct *bind);
  // The whole call of a caller in a browser tab, on the web gateway's socket (WebTerminal).
  int runWeb();

  // What the network side of a call gives the common part.
  struct Connection {
    Connection(std::string kind, Terminal &terminal, CallLimits &limits)
        : terminal(&terminal), limits(&limits), kind(std::move(kind)) {}
    Terminal *terminal = nullptr;
    CallLimits *limits = nullptr;
    int columns = 0, rows = 0;
    std::function<void(int columns, int rows)> *onWindowSize = nullptr; // the terminal's
    std::int32_t speed = 0;
    std::string terminalType;
    std::string kind;                // "telnet", "SSH" or "web"
    TerminalProbe::Result abilities; // what the terminal answered to the probe
    int userNumber = -1; // checked by the connection already (SSH); -1: log on at the prompt
    bool signUp = false; // the connection asked for the sign-up (SSH user "new")
    bool utf8 = false;   // CP437 as UTF-8 whatever the server's setting (a web page)
  };
  // The call after the connection is made: probe, sign-up, log-on, menu, log-off.
  int serve(Connection &connection);
  // Counts a failed log-on and waits as the guard says; false when the address is banned now.
  bool afterFailedLogOn(const std::function<void(const std::string &)> &log);

private:
  // Puts the server's limits on a call: the stop flag, the log-on and the drain limit.
  void applyLimits(CallLimits &limits) const;

  const ServeSettings &settings_;
  int node_;
  int socket_;
  std::string peer_;
  std::string address_;
  LogOnGuard *guard_;
};
