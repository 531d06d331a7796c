/*
 * Runs one caller session at the terminal the program was started from. localCommand checks the
 * words, claims and enters the node folder, and then stacks a WatchedTerminal on the console for
 * NodeSession and LocalSession to use. Signals reach the session through the shared counter
 * stopSignals: the handler only counts the first one, and WatchedTerminal turns the count into a
 * hang-up that the session sees on its next read or write. watchSignals must run before the
 * console object is made, so that the saved terminal modes are the ones from before the session.
 */
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/call/LocalSession.h"
#include "host/commands/BbsCommands.h"
#include "host/core/CommandLine.h"
#include "host/core/HostFiles.h"
#include "host/core/NodeFolder.h"
#include "host/services/SessionClock.h"
#include "host/terminal/ConsoleTerminal.h"

namespace {

const char *const localUsage =
    "usage: tvxhost local [--dir DIR] [--utf8|--cp437] [--node N] [--speed BPS]\n"
    "A caller session at this terminal on the BBS in DIR (default: the current\n"
    "folder): log on with name and password (three failed tries end the call), the\n"
    "main menu of the plug-in modules, G to log off. At log-off the user record is\n"
    "stored and the call appended to BINLOG.TX.\n"
    "  --utf8      send the CP437 characters as UTF-8 (the default)\n"
    "  --cp437     send CP437 unchanged, for a BBS terminal program\n"
    "  --node N    the node number (default 1): in the caller log, and its folder\n"
    "              Nodes/N in DIR is the call's current and base directory\n"
    "  --speed BPS the connect speed written to the caller log (default 0: a call\n"
    "              at the console, left out of the last callers and the graphs)\n";

// Termination signals end the call as a hang-up would, so the record is still
// stored and the call logged; a second signal restores the terminal and ends
// the program at once.
volatile sig_atomic_t stopSignals = 0;
// Both are filled before the handlers are installed, so a handler finds them complete.
termios savedTerminal{};
bool terminalSaved = false;

void onStopSignal(int number) {
  stopSignals = stopSignals + 1;
  if (stopSignals > 1) {
    if (terminalSaved)
      tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    // The signal is blocked while its handler runs, so the raised one is delivered on return, with
    // the default action, and the process ends by that signal.
    signal(number, SIG_DFL);
    raise(number);
  }
}

void watchSignals() {
  // With standard input from a pipe or file there are no modes to restore, and terminalSaved stays
  // false.
  terminalSaved = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
  // The braces zero sa_flags, so SA_RESTART is not set and a blocking call may return early when a
  // signal comes.
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
    sigaction(number, &action, nullptr);
}

// The console, which reports a hang-up once a termination signal came.
class WatchedTerminal : public Terminal {
public:
  // Keeps only a reference, so the inner terminal must outlive this one.
  explicit WatchedTerminal(Terminal &inner) : inner_(inner) {}
  bool write(const std::string &bytes) override { return stopSignals == 0 && inner_.write(bytes); }
  int readByte(int timeoutMs) override {
    constexpr int slice = 200;
    // Waits in slices of 200 ms, so a signal is noticed within about that time even during an
    // endless wait. A timeout of 500 waits 200, 200 and 100 and then returns noKey; 0 polls once;
    // a negative one goes on until a byte or a hang-up comes.
    for (int waited = 0;; waited += slice) {
      if (stopSignals != 0)
        return hungUp;
      int wait = timeoutMs < 0 ? slice : std::min(slice, timeoutMs - waited);
      int byte = inner_.readByte(wait < 0 ? 0 : wait);
      if (byte != noKey || (timeoutMs >= 0 && waited + slice >= timeoutMs))
        return byte;
    }
  }

  // Transfers at the console talk to the terminal's own descriptors.
  int inputDescriptor() const override { return inner_.inputDescriptor(); }
  int outputDescriptor() const override { return inner_.outputDescriptor(); }

private:
  Terminal &inner_;
};

bool readNumber(const std::string &text, long minimum, long maximum, long &value) {
  char *end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  // The test on *end refuses trailing text such as 12x. The empty text needs its own test, since
  // strtol makes it 0, which would pass as a speed.
  return !text.empty() && *end == 0 && value >= minimum && value <= maximum;
}

} // namespace

int localCommand(int argc, char **argv) {
  CommandLine line(argc, argv, {"dir", "node", "speed"}, {"utf8", "cp437", "help"});
  if (line.has("help")) {
    std::fputs(localUsage, stdout);
    return 0;
  }
  LocalSession::Options options;
  long number = 0;
  if (!line.isValid() || !line.words().empty() || (line.has("utf8") && line.has("cp437"))) {
    std::fprintf(stderr, "tvxhost local: %s\n%s",
                 line.isValid() ? "unexpected words" : line.error().c_str(), localUsage);
    return 2;
  }
  if (line.has("node")) {
    if (!readNumber(line.value("node"), 1, 255, number)) {
      std::fprintf(stderr, "tvxhost local: --node needs a number from 1 to 255\n");
      return 2;
    }
    options.node = static_cast<int>(number);
  }
  if (line.has("speed")) {
    if (!readNumber(line.value("speed"), 0, 0x7FFFFFFF, number)) {
      std::fprintf(stderr, "tvxhost local: --speed needs a number of bits per second\n");
      return 2;
    }
    options.speed = static_cast<std::int32_t>(number);
  }

  BbsFolder folder(line.value("dir", "."));
  if (!folder.holdsBbs()) {
    std::fprintf(stderr, "tvxhost local: %s holds no BBS (no %s); make one with tvxhost init\n",
                 folder.directory().c_str(), BbsFolder::configFile);
    return 1;
  }
  folder.mapDrive();
  NodeFolder nodeFolder(folder, options.node);
  std::string nodeError;
  // The folder is entered only if the claim succeeded; either failure leaves its reason in
  // nodeError.
  if (!nodeFolder.claim(NodeFolder::Use::shared, nodeError) || !nodeFolder.enter(nodeError)) {
    std::fprintf(stderr, "tvxhost local: %s\n", nodeError.c_str());
    return 1;
  }
  watchSignals();

  BbsUserStore store(folder);
  SystemSessionClock clock;
  // Declared outside the block, so the session, the watched terminal and the console are
  // destroyed, in that order, before the function returns.
  int result;
  {
    ConsoleTerminal console(STDIN_FILENO, STDOUT_FILENO);
    WatchedTerminal terminal(console);
    // The session gets the watched terminal, not the console itself; otherwise a signal would not
    // end the call.
    NodeSession node(
        folder, terminal, store, clock,
        {options.node, line.has("cp437") ? CharacterSet::Cp437 : CharacterSet::Utf8, false, ""});
    Session &session = node.session();
    LocalSession call(node, LocalSession::runLoadedModule, options);
    result = call.run();
    session.connection().write("\r\n");
  }
  return result;
}
