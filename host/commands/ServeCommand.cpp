/*
 * Starts the BBS server and stays in it until a signal asks it to stop. serveCommand reads the
 * settings, checks the BBS folder, sets up the signals, opens the listening addresses and prints
 * them, then hands over to ServeServer::run, whose result is the exit code. The signal handler and
 * the running server share one flag, stopServer. The handlers are installed before listening
 * starts, so an early signal is kept in the flag until run gets it.
 */
#include "host/commands/ServeCommand.h"

#include <csignal>
#include <cstdio>

#include "host/connections/serve/ServeServer.h"
#include "host/core/BbsFolder.h"

namespace {

const char *const serveUsage =
    "usage: tvxhost serve [--dir DIR] [--listen ADDRESS:PORT] [--nodes N] [options]\n"
    "The BBS in DIR (default: the current folder) as a telnet server: one node\n"
    "process per caller, nodes numbered from 1; a caller past the last node hears\n"
    "that the lines are busy. Connect with: telnet 127.0.0.1 2323\n"
    "  --listen A:P    address and port (default 127.0.0.1:2323; port 0: any free\n"
    "                  port, printed at start; IPv6 in brackets: [::]:2323)\n"
    "  --ssh A:P       also serve SSH on this address and port (the host key is the\n"
    "                  BBS's SshHostKey, made on first use); callers log on with\n"
    "                  their name and password as SSH user and password\n"
    "  --web A:P       also serve callers in a web browser on this address and port:\n"
    "                  the page with the terminal and its WebSocket (open\n"
    "                  http://A:P/ in the browser)\n"
    "  --no-telnet     no telnet: SSH or the web only\n"
    "  --nodes N       callers at once (default 4, at most 255)\n"
    "  --idle S        hang up a caller who types nothing for S seconds (default\n"
    "                  300; 0: never)\n"
    "  --sign-up       new callers may make an account\n"
    "  --new-level N   the level of new callers (default: the lowest level of the\n"
    "                  level table)\n"
    "  --speed BPS     the speed for the caller log when the client tells none\n"
    "                  (default 115200)\n"
    "  --probe MS      how long to wait for the terminal's answers (default 1500)\n"
    "  --utf8          send CP437 as UTF-8 (default: CP437 unchanged)\n"
    "Guards (host/connections/serve/README.md tells more):\n"
    "  --fail-delay MS the wait after a failed log-on, doubled for each further\n"
    "                  failure from the address, at most 16 times (default 1000)\n"
    "  --ban-after N   failed log-ons that ban the address (default 10; 0: never)\n"
    "  --ban S         how long a ban lasts, and failures are remembered (default 900)\n"
    "  --logon-time S  seconds from connect to a good password (default 60; 0: no\n"
    "                  limit)\n"
    "  --drain S       hang up a caller whose output has not moved for S seconds\n"
    "                  (default 30; 0: never)\n"
    "  --per-address N calls at once from one address (default 2; 0: no limit)\n"
    "SIGTERM or SIGINT ends the server; calls in progress end as by a hang-up and\n"
    "their records are stored.\n";

// Written in a signal handler and read by the normal flow: volatile makes each read look at
// memory, and sig_atomic_t is written in one piece.
volatile std::sig_atomic_t stopServer = 0;

// Sets the flag and does nothing else, since few calls are allowed inside a signal handler; the
// closing down is left to the server's run.
void onStop(int) {
  stopServer = 1;
}

} // namespace

int serveCommand(int argc, char **argv) {
  ServeSettings settings;
  std::string error;
  bool help = false;
  // Bad words give 2 with the usage on standard error, while --help gives 0 with the usage on
  // standard output.
  if (!settings.parse(argc, argv, error, help)) {
    std::fprintf(stderr, "tvxhost serve: %s\n%s", error.c_str(), serveUsage);
    return 2;
  }
  if (help) {
    std::fputs(serveUsage, stdout);
    return 0;
  }
  BbsFolder folder(settings.directory);
  if (!folder.holdsBbs()) {
    std::fprintf(stderr, "tvxhost serve: %s holds no BBS (no %s); make one with tvxhost init\n",
                 folder.directory().c_str(), BbsFolder::configFile);
    return 1;
  }
  folder.mapDrive();
  // Without this, writing to a connection the caller has closed would end the process; now the
  // write fails with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  // The braces zero sa_flags, so SA_RESTART is not set and a blocking call such as accept returns
  // with EINTR when a signal comes, instead of going on waiting.
  struct sigaction action {};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  // SIGHUP stops the server the same way, so closing the terminal it was started from ends it in
  // order.
  for (int number : {SIGINT, SIGTERM, SIGHUP})
    sigaction(number, &action, nullptr);

  ServeServer server(settings);
  if (!server.listen(error)) {
    std::fprintf(stderr, "tvxhost serve: %s\n", error.c_str());
    return 1;
  }
  // The port is asked of the server, not taken from the settings: with port 0 the system picks a
  // free one, known only after listen.
  if (settings.telnet)
    std::printf("tvxhost serve: listening on %s with %d nodes\n",
                ServeSettings::joinAddress(settings.address, server.port()).c_str(),
                settings.nodes);
  if (settings.ssh)
    std::printf("tvxhost serve: listening for SSH on %s\n",
                ServeSettings::joinAddress(settings.sshAddress, server.sshPort()).c_str());
  if (settings.web)
    std::printf("tvxhost serve: listening for web browsers on http://%s/\n",
                ServeSettings::joinAddress(settings.webAddress, server.webPort()).c_str());
  // Into a pipe or file these lines would stay in the buffer while run goes on, and whoever waits
  // for the port number would not see it.
  std::fflush(stdout);
  return server.run(stopServer);
}
