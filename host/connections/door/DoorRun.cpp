/*
 * Runs one door call from the command line's options to the exit code. execute() settles the BBS
 * folder, the node, the drop file and the connection in that order, and runCall() then finds the
 * caller, runs the module and saves the results. The steps share the members node, drop,
 * dropFilePath and terminal, so each relies on what the earlier ones left there. fail() serves
 * them all: it reports on the terminal once there is one and on standard output before that. Once
 * the module has run, a failed save is logged and the remaining steps still follow.
 */
#include "host/connections/door/DoorRun.h"

#include "common/Clock.h"
#include "common/Date.h"
#include "common/HostUserRecord.h"
#include "host/call/NodeSession.h"
#include "host/connections/door/DoorCaller.h"
#include "host/connections/door/DoorClock.h"
#include "host/connections/door/DoorLedger.h"
#include "host/connections/door/DoorTerminal.h"
#include "host/connections/door/DropFileLocator.h"
#include "host/connections/door/DropFileParser.h"
#include "host/connections/door/HangUpSignal.h"
#include "host/connections/door/ModUserFile.h"
#include "host/core/HostFiles.h"
#include "host/core/ModuleLoader.h"
#include "host/core/NodeFolder.h"
#include "host/services/Session.h"
#include "host/storage/users/BbsUserStore.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int localMinutes = 60; // a local call without a drop file
constexpr int defaultPageLength = 24;

// Asks the system what the descriptor is, so a negative or closed number, or one that belongs to a
// file or a terminal, gives false.
bool isSocket(int fd) {
  struct stat info {};
  return fd >= 0 && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// "/bbs/DOOR.SYS" gives "/bbs", "/DOOR.SYS" gives "/" and a bare "DOOR.SYS" gives ".".
std::string folderOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : path.substr(0, slash);
}

// The idle flag is asked first because an idle time-out ends the session like a hang-up; the
// SessionEnd alone could not tell the two apart.
const char *endName(SessionEnd end, bool idle) {
  if (idle)
    return "idle";
  switch (end) {
  case SessionEnd::HangUp:
    return "hang-up";
  case SessionEnd::TimeOut:
    return "time-out";
  case SessionEnd::None:
    break;
  }
  return "normal";
}

} // namespace

// The folder is built from this->options because the parameter has already been moved from. That
// needs options to stay declared before folder in the class.
DoorRun::DoorRun(DoorOptions options)
    : options(std::move(options)), folder(this->options.directory) {}

DoorRun::~DoorRun() {
  // The terminal goes first, while its descriptors are still open. Only a socket made by
  // openConnection() is closed here; one handed over by the board stays open.
  terminal.reset();
  if (ownSocket && socketFd >= 0)
    ::close(socketFd);
}

std::string DoorRun::logPath(const std::string &directory, int node) {
  return HostFiles::pathIn(directory, "Door" + std::to_string(node) + ".Log");
}

// The file is opened and closed for each line, so nothing waits in a buffer between two entries.
// The name follows the current node: lines written before the drop file's node is known go to the
// log of the provisional one.
void DoorRun::log(int level, const std::string &text) {
  if (!folder.holdsBbs())
    return;
  FILE *file = std::fopen(logPath(folder.directory(), node).c_str(), "a");
  if (file == nullptr)
    return;
  LocalTime t = readClock();
  std::fprintf(file, "%04d-%02d-%02d %02d:%02d:%02d node %d %c door: %s\n", t.year, t.month, t.day,
               t.hour, t.minute, t.second, node, level == 0 ? '!' : '>', text.c_str());
  std::fclose(file);
}

int DoorRun::fail(const std::string &text) {
  log(0, text);
  std::string line = "\r\nThe door cannot start: " + text + "\r\n";
  if (terminal) {
    terminal->write(line);
  } else {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
  return 1;
}

// A local call without a drop file succeeds with dropFilePath left empty, and runCall() takes that
// as the sign to use the first user of the BBS.
bool DoorRun::loadDropFile() {
  if (options.local && options.dropPath.empty())
    return true;
  std::string error;
  dropFilePath =
      DropFileLocator::find(options.dropPath.empty() ? "." : options.dropPath, options.node, error);
  std::string text;
  if (dropFilePath.empty() || !DropFileLocator::read(dropFilePath, text, error) ||
      !DropFileParser::parse(text, dropFilePath, drop, error)) {
    // The parser's sentences do not name the file while the locator's read error does, so the path
    // is put in front only where it is missing.
    if (error.find(dropFilePath) == std::string::npos && !dropFilePath.empty())
      error = dropFilePath + ": " + error;
    fail(error);
    return false;
  }
  return true;
}

// The socket option wins over the port, and the port over the drop file's handle. The two options
// are explicit orders, so their failure ends the call; a useless handle only falls back to
// standard input and output.
bool DoorRun::openConnection() {
  DoorTerminal::Kind kind = DoorTerminal::Kind::Stdio;
  if (options.socket >= 0) {
    if (!isSocket(options.socket)) {
      fail("descriptor " + std::to_string(options.socket) + " is no socket");
      return false;
    }
    socketFd = options.socket;
  } else if (options.port > 0) {
    socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect() is tried, so the destructor also closes a socket whose connection
    // failed.
    ownSocket = socketFd >= 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socketFd < 0 ||
        ::connect(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
      fail("cannot connect to port " + std::to_string(options.port) + " on 127.0.0.1");
      return false;
    }
  } else if (!options.local && drop.comm == DropComm::Telnet && drop.handle > 0) {
    // The handle is a hint: boards write handles that are none, or none at all.
    if (isSocket(drop.handle))
      socketFd = drop.handle;
    else
      log(1, "the drop file's handle " + std::to_string(drop.handle) +
                 " is no socket; the caller is on standard input and output");
  }
  if (socketFd >= 0)
    kind = DoorTerminal::Kind::Telnet;
  // A socket serves both directions with one descriptor; without one the standard pair is used.
  int in = socketFd >= 0 ? socketFd : STDIN_FILENO;
  int out = socketFd >= 0 ? socketFd : STDOUT_FILENO;
  terminal = std::make_unique<DoorTerminal>(kind, in, out, options.idleSeconds,
                                            drop.emulation == Emulation::Ascii);
  return true;
}

int DoorRun::execute() {
  if (!folder.holdsBbs()) {
    std::printf("tvxhost door: %s holds no BBS (no %s); make one with tvxhost init\r\n",
                options.directory.c_str(), BbsFolder::configFile);
    std::fflush(stdout);
    return 1;
  }
  folder.mapDrive();
  HangUpSignal::watch();
  // A provisional node, so that an error in loadDropFile() already has a log to go to.
  node = options.node > 0 ? options.node : 1;
  if (!loadDropFile())
    return 1;
  // The node option outranks the drop file: with option 3 and a drop file saying 5 the call runs
  // on node 3. Without the option it runs on 5, and with neither on 1.
  if (options.node == 0 && drop.node > 0)
    node = drop.node;
  // The call runs in the node's own folder; MODUSER.DAT still goes beside the drop file.
  if (!dropFilePath.empty())
    dropFilePath = BbsFolder::absolute(dropFilePath);
  NodeFolder nodeFolder(folder, node);
  std::string error;
  if (!nodeFolder.claim(NodeFolder::Use::shared, error) || !nodeFolder.enter(error)) {
    fail(error);
    return 1;
  }
  if (!openConnection())
    return 1;
  return runCall();
}

int DoorRun::runCall() {
  // Read once and used for both the date and the call stamp at the end, so a call that passes
  // midnight is stamped with the day and time it began.
  LocalTime start = readClock();
  if (start.year < 1900 || start.year > 2155)
    return fail("the system date's year " + std::to_string(start.year) +
                " is outside 1900 to 2155");
  Date today;
  today.set(start.day, start.month, start.year);

  BbsUserStore users(folder);
  users.base().checkUp([&](int level, const std::string &text) { log(level, text); });
  if (dropFilePath.empty()) {
    // The sysop at the console: the first user, with his own level.
    BbsUser sysop;
    if (!users.read(0, sysop.data()))
      return fail("the BBS has no users");
    // Fills in what a drop file would have told, so the code below treats both kinds of call
    // alike. The untouched fields keep their defaults, which gives ANSI and the default page
    // length.
    drop.realName = sysop.name();
    drop.level = sysop.level();
    drop.minutesLeft = localMinutes;
  }
  std::string error;
  DoorCaller caller;
  if (!caller.open(users, drop, today, error))
    return fail(error);

  std::string modulePath = HostFiles::findModule(options.module, folder.directory());
  if (modulePath.empty())
    return fail("no module " + options.module);

  DoorClock clock;
  NodeSession call(folder, *terminal, users, clock,
                   {node, options.characters, false, logPath(folder.directory(), node)});
  Session &session = call.session();
  if (!call.readBoard(error))
    return fail(error);
  // The session gets its own copy of the record. The stamp and the level after the call are
  // handled on that copy, not on the one in caller.
  std::copy_n(caller.record().data(), BbsUser::recordSize, session.userRecord.begin());
  // The save at the end stores what this call changed since the caller's record was read.
  users.recordCopied(caller.record().data(), session.userRecord.data());
  session.userNumber = caller.number();
  today.store(session.today.data());
  // One line less than the screen has: 25 lines give a page of 24. A count of 0 or 1 gives the
  // default.
  session.pageLength = drop.screenLines > 1 ? drop.screenLines - 1 : defaultPageLength;
  session.ripTerminal = drop.emulation == Emulation::Rip;

  // The option can only shorten the call: with a maximum of 30, a caller with 60 minutes gets 30
  // and one with 20 keeps 20.
  int minutes = drop.minutesLeft;
  if (options.maximumMinutes > 0 && minutes > options.maximumMinutes)
    minutes = options.maximumMinutes;
  std::string name = caller.record().name();
  std::string source = dropFilePath.empty() ? std::string("local") : dropFormatName(drop.format);
  log(1, name + (caller.added() ? " (new)" : "") + " from " + source + ", level " +
             std::to_string(drop.level) + ", " + std::to_string(minutes) + " minutes, runs " +
             options.module);
  if (minutes <= 0) {
    // Having no time left is no failure, so the exit code is 0. The module does not run, and
    // neither the call stamp nor a ledger entry is made.
    terminal->write("\r\nYour time for this call is used up.\r\n");
    log(1, name + " has no time left");
    return 0;
  }
  // The limit counts from this second; at the end the clock is held at it again, so the time
  // left is the limit with what the plug-ins added or took, whatever time passed.
  int64_t limitSet = clock.hold();
  session.setTimeLimit(minutes);
  clock.release();

  // The module's own DOS path comes first, like argv[0], and the plug-in's words follow it.
  std::vector<std::string> words{HostFiles::moduleDosPath(modulePath)};
  words.insert(words.end(), options.words.begin(), options.words.end());
  ModuleRun outcome = runModule(session, modulePath, words);
  if (!outcome.loaded)
    return fail(outcome.error);

  if (outcome.end == SessionEnd::TimeOut)
    terminal->write("\r\nYour time in the door is up.\r\n");
  clock.holdAt(limitSet);
  // With a limit of 60 minutes and 15 added by a plug-in, the time left at the held moment is 75,
  // so added is 15. Without the hold, the minutes spent in the door would count as taken away.
  int added = session.timeLeft() - minutes;
  clock.release();

  LocalTime end = readClock();
  // The stamp has to be in the session's record before storeCaller() runs, or it would miss the
  // save.
  DoorCaller::stampCall(session.userRecord.data(), today, start.hour, start.minute);
  if (!session.storeCaller()) {
    log(0, "cannot store the record of " + name + ": " + users.base().errorText());
    session.reportUnsaved("the caller's record could not be saved");
  }
  int levelAfter = HostUserRecord(session.userRecord.data()).securityLevel();
  // A local call has no folder to answer to, and an unchanged time and level leave nothing to tell
  // the board, so both cases skip the file.
  if (!dropFilePath.empty() && (added != 0 || levelAfter != drop.level) &&
      !ModUserFile::write(folderOf(dropFilePath), levelAfter, added, error))
    log(0, error);

  DoorLedgerEntry entry;
  entry.time = end;
  entry.node = node;
  entry.dropFormat = source;
  entry.name = name;
  entry.boardUserNumber = drop.userNumber;
  entry.levelBefore = drop.level;
  entry.levelAfter = levelAfter;
  entry.minutesGiven = minutes;
  entry.minutesAdded = added;
  entry.end = endName(outcome.end, terminal->idleExpired());
  if (!DoorLedger::append(HostFiles::pathIn(folder.directory(), DoorLedger::fileName), entry,
                          error))
    log(0, error);
  std::string how = entry.end == "normal" ? "left " + options.module : "ended: " + entry.end;
  if (HangUpSignal::raised())
    how += " (signal " + std::to_string(HangUpSignal::number()) + ")";
  log(1, name + " " + how + ", minutes added " + std::to_string(added));
  return 0;
}
