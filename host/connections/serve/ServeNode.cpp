/*
 * Carries one call from the accepted socket to the hang-up. run does the telnet side: it sets the
 * limits, negotiates, probes the terminal and packs what it learned into a Connection. serve takes
 * that Connection, whatever kind of caller it describes, builds the session on it and goes through
 * sign-up, log-on, main menu and log-off. The signal handler and the waiting loops share
 * stopRequested, and the limits hold a pointer to it, so a stop signal reaches the call wherever
 * it is.
 */
#include "host/connections/serve/ServeNode.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "host/call/LocalSession.h"
#include "host/call/SignUp.h"
#include "host/connections/serve/TelnetTerminal.h"
#include "host/connections/serve/TerminalProbe.h"
#include "host/core/BbsFolder.h"
#include "host/core/HostFiles.h"
#include "host/services/SessionClock.h"
#include "host/storage/users/BbsUser.h"
#include "host/storage/users/BbsUserStore.h"
#include "host/storage/users/LevelFile.h"

volatile std::sig_atomic_t ServeNode::stopRequested = 0;

namespace {

// The least time the reports the client agreed to send (window size, speed, type) are waited
// for after the probe; the wait ends as soon as they are in.
constexpr int negotiationMilliseconds = 300;
// The terminal's own idle limit lies a little behind the session's, so that the session (which
// logs it) normally notices first; the terminal's covers the password prompts.
constexpr int idleMarginSeconds = 2;

// A handler may do very little, so it only raises the flag; the loops and limits that read it end
// the call.
void onStopSignal(int) {
  ServeNode::stopRequested = 1;
}

// With ANSI one bit is added and the other graphics bits stay as they were; without it all the
// bits of graphicsFlags are cleared.
std::uint32_t withTerminal(std::uint32_t flags, bool ansi) {
  return ansi ? flags | BbsUser::terminalAnsi : flags & ~HostUserRecord::graphicsFlags;
}

void applyTerminal(Session &session, bool ansi) {
  HostUserRecord record(session.userRecord.data());
  record.setTerminalFlags(withTerminal(record.terminalFlags(), ansi));
}

// The value -1 marks that no row was seen yet. Levels 30, 10 and 20 give 10, and an empty table
// gives 0.
int lowestLevel(const std::vector<std::uint8_t> &rows) {
  std::vector<LevelFile::Row> levels = LevelFile::fromBytes(rows.data(), rows.size());
  int lowest = -1;
  for (const LevelFile::Row &row : levels)
    if (lowest < 0 || row.level < lowest)
      lowest = row.level;
  return lowest < 0 ? 0 : lowest;
}

} // namespace

void ServeNode::watchSignals() {
  // The flags stay zero, so SA_RESTART is off and a blocking system call returns with EINTR on a
  // stop signal instead of carrying on.
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGHUP, SIGINT, SIGTERM})
    sigaction(number, &action, nullptr);
  // Writing to a caller who has hung up then fails with an error instead of killing the process
  // before the log-off is done.
  signal(SIGPIPE, SIG_IGN);
  // If SIGCHLD were inherited as ignored, the system would discard the exit status of programs
  // started from this process.
  signal(SIGCHLD, SIG_DFL);
}

ServeNode::ServeNode(const ServeSettings &settings, int node, int socket, std::string peer,
                     std::string address, LogOnGuard *guard)
    : settings_(settings), node_(node), socket_(socket), peer_(std::move(peer)),
      address_(std::move(address)), guard_(guard) {}

// The failure is counted first, so the one that reaches the ban count is refused at once without
// the delay. False means either a ban or a stop request; the callback in serve tells them apart by
// stopRequested.
bool ServeNode::afterFailedLogOn(const std::function<void(const std::string &)> &log) {
  if (guard_ == nullptr)
    return true;
  LogOnGuard::Failure failure = guard_->fail(address_);
  if (failure.bannedNow)
    log("address " + address_ + " banned for " + std::to_string(settings_.banSeconds) +
        " seconds after " + std::to_string(settings_.banAfter) + " failed log-ons");
  if (guard_->bannedForMs(address_) > 0)
    return false;
  // The wait comes before the answer, so a guesser cannot try again sooner by hanging up.
  std::int64_t end = CallLimits::nowMs() + failure.delayMs;
  // Sleeping in steps of 20 ms lets a stop signal end even a long delay almost at once.
  while (stopRequested == 0 && CallLimits::nowMs() < end)
    usleep(20000);
  return stopRequested == 0;
}

void ServeNode::applyLimits(CallLimits &limits) const {
  limits.setStopFlag(&stopRequested);
  limits.setLogOnLimit(settings_.logOnSeconds);
  limits.setDrainLimit(settings_.drainSeconds);
}

int ServeNode::run() {
  TelnetTerminal terminal(socket_);
  // The limits go on before the first exchange with the caller, so a silent client cannot hold the
  // node during negotiation.
  applyLimits(terminal.limits());
  terminal.negotiate();
  // The terminal's answers end the probe's wait, and the telnet answers usually come before
  // them: a client that answers both waits for neither time.
  Connection connection("telnet", terminal, terminal.limits());
  connection.abilities = TerminalProbe::detect(terminal, settings_.probeMilliseconds);
  terminal.settleNegotiation(std::max(negotiationMilliseconds, settings_.probeMilliseconds));
  connection.columns = terminal.columns();
  connection.rows = terminal.rows();
  connection.onWindowSize = &terminal.onWindowSize;
  connection.speed = terminal.speed();
  connection.terminalType = terminal.terminalType();
  return serve(connection);
}

int ServeNode::serve(Connection &connection) {
  Terminal &terminal = *connection.terminal;
  CallLimits &limits = *connection.limits;
  const TerminalProbe::Result &abilities = connection.abilities;

  BbsFolder folder(settings_.directory);
  BbsUserStore store(folder);
  SystemSessionClock clock;
  NodeSession node(folder, terminal, store, clock,
                   {node_,
                    settings_.utf8 || connection.utf8 ? CharacterSet::Utf8 : CharacterSet::Cp437,
                    false, ""});
  Session &session = node.session();
  session.idleLimitSeconds = settings_.idleSeconds;
  // With 300 seconds set, the session gives up at 300 and the terminal at 302. Zero leaves the
  // terminal's idle limit untouched.
  if (settings_.idleSeconds > 0)
    limits.setIdleLimit(settings_.idleSeconds + idleMarginSeconds);
  session.ripTerminal = abilities.rip;
  // The window: where the More prompt comes, how wide the host's menus may be, and what the
  // plug-ins and the programs they start find in COLUMNS and LINES.
  auto applyWindow = [&session](int columns, int rows) {
    // Sizes that are too small, including the 0 of a terminal that reported none, keep the earlier
    // value. 25 rows give a page length of 24, which leaves a line for the prompt.
    if (rows >= 2) {
      session.pageLength = rows - 1;
      setenv("LINES", std::to_string(rows).c_str(), 1);
    }
    if (columns >= 20) {
      session.columns = columns;
      setenv("COLUMNS", std::to_string(columns).c_str(), 1);
    }
  };
  session.plainTerminal = !abilities.ansi && !abilities.rip;
  applyWindow(connection.columns, connection.rows);
  // Later size changes during the call run through the same function as the first size.
  if (connection.onWindowSize != nullptr)
    *connection.onWindowSize = applyWindow;

  LocalSession::Options options;
  options.node = node_;
  options.speed = connection.speed > 0 ? connection.speed : settings_.speed;
  options.tries = settings_.tries;
  options.afterFailedLogOn = [this, &session] {
    bool goOn = afterFailedLogOn([&session](const std::string &text) { session.logText(1, text); });
    // The farewell is for banned callers only; on a stop request the call ends without it.
    if (!goOn && ServeNode::stopRequested == 0)
      session.hostText("\n\x01Too many failed log-ons. Please call again later.\x07\n");
    return goOn;
  };
  LocalSession call(node, LocalSession::runLoadedModule, options);
  std::string error;
  // A failure here ends the call before any log-on, with the reason shown to the caller and
  // written to the log.
  if (!call.prepare(error)) {
    session.hostText("\x01" + error + "\x07\n");
    session.logText(0, error);
    return 1;
  }
  std::string kind = abilities.rip    ? "RIPscrip " + abilities.ripVersion
                     : abilities.ansi ? "ANSI"
                                      : "plain";
  session.logText(1, "call from " + peer_ +
                         (connection.kind == "telnet" ? "" : " by " + connection.kind) +
                         " (process " + std::to_string(getpid()) + "), " + kind + " terminal" +
                         (connection.terminalType.empty() ? "" : " " + connection.terminalType) +
                         ", " + std::to_string(options.speed) + " bps");
  applyTerminal(session, abilities.ansi);

  // A caller whom the connection has already identified is not offered the form. An SSH caller
  // gets it only when he asked for it, while telnet and web callers always do if the BBS allows
  // sign-up.
  if (settings_.signUp && connection.userNumber < 0 &&
      (connection.signUp || connection.kind == "telnet" || connection.kind == "web")) {
    // A negative newLevel means that none is configured, and new users then get the lowest level
    // in the level table.
    int level = settings_.newLevel >= 0 ? settings_.newLevel : lowestLevel(session.levelRows);
    HostUserRecord record(session.userRecord.data());
    SignUp form(session, session.connection(), store, static_cast<std::uint16_t>(level),
                record.terminalFlags());
    // The form has a log-on limit of its own, and so has the log-on after it.
    form.onStart = [&limits, this] { limits.setLogOnLimit(settings_.logOnSeconds); };
    // A negative result leaves the log-on limit as it stands; otherwise the log-on gets its full
    // time again.
    if (form.offer() >= 0)
      limits.setLogOnLimit(settings_.logOnSeconds);
  }
  int result = 1;
  bool loggedOn = connection.userNumber >= 0 ? call.logOnAs(connection.userNumber) : call.logOn();
  if (loggedOn) {
    limits.loggedOn();
    // Set again because the log-on may have put the user's own record in place; what this call's
    // probe found must win over the stored flags.
    applyTerminal(session, abilities.ansi);
    call.mainMenu();
    // The result is 0 only when the log-off succeeded too, and the server logs it as the exit code
    // of the process.
    result = call.logOff() ? 0 : 1;
  }
  // The idle case has a text of its own because it names the session's limit, not the slightly
  // longer one of the terminal.
  if (limits.reason() == CallLimits::Reason::Idle)
    session.logText(1, "no key for " + std::to_string(settings_.idleSeconds) + " seconds: hung up");
  else if (!limits.reasonText().empty())
    session.logText(1, limits.reasonText());
  if (limits.reason() == CallLimits::Reason::LogOnTime)
    session.connection().write("\r\nNo log-on within " + std::to_string(settings_.logOnSeconds) +
                               " seconds. Good-bye.\r\n");
  else
    session.connection().write("\r\n");
  return result;
}
