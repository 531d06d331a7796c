/*
 * Runs one caller's visit on a connected socket, from the telnet negotiation to the hang-up. run()
 * first learns what the terminal can do, then builds the session around it, and hands log-on, menu
 * and log-off to LocalSession. Stop signals do no work of their own: the handler sets a flag that
 * the terminal has been given, so the visit ends through the normal path.
 */
#include "host/serve/ServeNode.h"

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "host/bbs/BbsFolder.h"
#include "host/bbs/BbsUser.h"
#include "host/bbs/BbsUserStore.h"
#include "host/bbs/LevelFile.h"
#include "host/bbs/LocalSession.h"
#include "host/loader/HostFiles.h"
#include "host/loader/ModuleLoader.h"
#include "host/messages/MessageBaseFolder.h"
#include "host/serve/SignUp.h"
#include "host/serve/TelnetTerminal.h"
#include "host/serve/TerminalProbe.h"
#include "host/services/SessionClock.h"
#include "host/terminal/Palette.h"

// Written by the signal handler, hence volatile and sig_atomic_t; the handler must do nothing
// beyond setting it.
volatile std::sig_atomic_t ServeNode::stopRequested = 0;

namespace {

constexpr int negotiationMilliseconds = 300;
// The terminal's own idle limit lies a little behind the session's, so that the session (which
// logs it) normally notices first; the terminal's covers the password prompts.
constexpr int idleMarginSeconds = 2;

void onStopSignal(int) {
  ServeNode::stopRequested = 1;
}

// Given to LocalSession as its way to start a module. The result tells only whether the module
// loaded, and error is left alone when it did.
bool runPlugin(Session &session, const std::string &path, const std::vector<std::string> &words,
               std::string &error) {
  ModuleRun outcome = runModule(session, path, words);
  if (!outcome.loaded)
    error = outcome.error;
  return outcome.loaded;
}

// ANSI adds its one flag and keeps the others; without ANSI all the graphics flags go, not just
// that one.
std::uint32_t withTerminal(std::uint32_t flags, bool ansi) {
  return ansi ? flags | BbsUser::terminalAnsi : flags & ~HostUserRecord::graphicsFlags;
}

void applyTerminal(Session &session, bool ansi) {
  HostUserRecord record(session.userRecord.data());
  record.setTerminalFlags(withTerminal(record.terminalFlags(), ansi));
}

// -1 stands for "none seen yet". Rows with levels 20, 10 and 50 give 10; an empty table gives 0.
int lowestLevel(const std::vector<std::uint8_t> &rows) {
  std::vector<LevelFile::Row> levels = LevelFile::fromBytes(rows.data(), rows.size());
  int lowest = -1;
  for (const LevelFile::Row &row : levels)
    if (lowest < 0 || row.level < lowest)
      lowest = row.level;
  return lowest < 0 ? 0 : lowest;
}

} // namespace

// The action has no SA_RESTART, so a blocking read or wait is interrupted by a stop signal instead
// of resuming unaware of the flag. SIGCHLD goes back to its default because, while it is ignored,
// ended children leave no exit status to collect.
void ServeNode::watchSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGHUP, SIGINT, SIGTERM})
    sigaction(number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGCHLD, SIG_DFL);
}

ServeNode::ServeNode(const ServeSettings &settings, int node, int socket, std::string peer)
    : settings_(settings), node_(node), socket_(socket), peer_(std::move(peer)) {}

// Returns 0 only when the caller logged on and logOff() succeeded; a failed preparation, log-on or
// log-off gives 1.
int ServeNode::run() {
  TelnetTerminal terminal(socket_);
  terminal.setStopFlag(&stopRequested);
  terminal.negotiate();
  // The terminal's answers end the probe's wait, and the telnet answers usually come before
  // them: a client that answers both waits for neither time.
  TerminalProbe::Result abilities = TerminalProbe::detect(terminal, settings_.probeMilliseconds);
  terminal.settleNegotiation(negotiationMilliseconds);

  BbsFolder folder(settings_.directory);
  BbsUserStore store(folder);
  Palette palette;
  palette.load(HostFiles::pathIn(folder.directory(), Palette::fileName));
  SystemSessionClock clock;
  Session session(terminal, store, clock, palette,
                  settings_.utf8 ? CharacterSet::Utf8 : CharacterSet::Cp437);
  session.setOutputHeld(true);
  std::string baseError;
  // run() owns the message base; the session gets a bare pointer, which must not be used after
  // run() returns.
  std::unique_ptr<SqliteMessageBase> messages =
      MessageBaseFolder::open(folder.directory(), true, baseError);
  session.messages = messages.get();
  session.idleLimitSeconds = settings_.idleSeconds;
  // With 300 idle seconds the terminal gets 302. At 0 the terminal is given no limit at all.
  if (settings_.idleSeconds > 0)
    terminal.setIdleLimit(settings_.idleSeconds + idleMarginSeconds);
  session.ripTerminal = abilities.rip;
  // One row is kept back: 25 rows give a page of 24. A height of 0 or 1 leaves the page length as
  // it was.
  auto applyWindow = [&session](int, int rows) {
    if (rows >= 2)
      session.pageLength = rows - 1;
  };
  applyWindow(terminal.columns(), terminal.rows());
  terminal.onWindowSize = applyWindow;

  LocalSession::Options options;
  options.node = node_;
  options.speed = terminal.speed() > 0 ? terminal.speed() : settings_.speed;
  options.tries = settings_.tries;
  LocalSession call(folder, session, session.connection(), store, runPlugin, options);
  std::string error;
  if (!call.prepare(error)) {
    session.hostText("\x01" + error + "\x07\n");
    session.logText(0, error);
    return 1;
  }
  // RIPscrip is named first, even when the terminal also reports ANSI.
  std::string kind = abilities.rip    ? "RIPscrip " + abilities.ripVersion
                     : abilities.ansi ? "ANSI"
                                      : "plain";
  session.logText(1, "call from " + peer_ + " (process " + std::to_string(getpid()) + "), " + kind +
                         " terminal" +
                         (terminal.terminalType().empty() ? "" : " " + terminal.terminalType()) +
                         ", " + std::to_string(options.speed) + " bps");
  // Must come before the sign-up form, which is handed the terminal flags of this record.
  applyTerminal(session, abilities.ansi);

  if (settings_.signUp) {
    // A negative newLevel means the lowest level in the level table.
    int level = settings_.newLevel >= 0 ? settings_.newLevel : lowestLevel(session.levelRows);
    HostUserRecord record(session.userRecord.data());
    SignUp form(session, session.connection(), store, static_cast<std::uint16_t>(level),
                record.terminalFlags());
    form.offer();
  }
  int result = 1;
  if (call.logOn()) {
    // Applied again so that the record in use after log-on carries what this call's probe found.
    applyTerminal(session, abilities.ansi);
    call.mainMenu();
    result = call.logOff() ? 0 : 1;
  }
  if (terminal.idledOut())
    session.logText(1, "no key for " + std::to_string(settings_.idleSeconds) + " seconds: hung up");
  if (!terminal.isClosed())
    session.connection().write("\r\n");
  return result;
}
