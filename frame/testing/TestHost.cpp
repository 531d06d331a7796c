/*
 * Builds a complete host session in memory for tests of plug-in code: a scripted caller, a
 * captured screen, a log and, on demand, a message store. The constructor connects the session to
 * the plug-in's call table and makes it the active one, so plug-in functions can be called
 * directly or through runPlugin. Tests change the session's records and then publish them into the
 * plug-in's data block. Table, data block and active session are shared by the whole process, so
 * one TestHost must end before the next begins.
 */
#include "frame/testing/TestHost.h"

#include "contract/HostCallTable.h"
#include "contract/PluginHeader.h"
#include "host/core/ModuleLoader.h"
#include "host/services/MemoryUserStore.h"
#include "host/services/ServiceTable.h"
#include "host/services/Session.h"
#include "host/storage/messages/SqliteMessageBase.h"
#include "host/terminal/ScriptedTerminal.h"
#include "testkit/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The caller's line: the keys come from a ScriptedTerminal that setKeys replaces; what is sent
// stays with the line for the whole test.
class ScriptLine : public Terminal {
public:
  bool write(const std::string &bytes) override {
    sent += bytes;
    return true;
  }
  // A short look past the last key (the key reader's, after an ESC) finds no key yet rather than
  // the hang-up: setKeys may give the caller more keys. A read that waits still finds the
  // hang-up, so a run sees the same as under the plain ScriptedTerminal.
  int readByte(int timeoutMs) override {
    // Only a short, bounded wait is answered here; a wait of waitingReadMs or longer goes on to
    // the script.
    if (script->keysLeft() == 0 && timeoutMs > 0 && timeoutMs < ScriptedTerminal::waitingReadMs)
      return noKey;
    return script->readByte(timeoutMs);
  }

  std::unique_ptr<ScriptedTerminal> script = std::make_unique<ScriptedTerminal>("");
  std::string sent;
};

// The capture file of the session: every byte written to it is appended to a string at once.
FILE *openCapture(std::string &into) {
  cookie_io_functions_t functions{};
  // The cookie is the address of the string, which therefore has to outlive the stream. Returning
  // the full size tells the stream that nothing is left to write.
  functions.write = [](void *cookie, const char *bytes, size_t size) -> ssize_t {
    static_cast<std::string *>(cookie)->append(bytes, size);
    return static_cast<ssize_t>(size);
  };
  FILE *file = fopencookie(&into, "w", functions);
  // Without a buffer each write reaches the string at once, so output() needs no flush of the
  // stream.
  if (file != nullptr)
    std::setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

// The host log lives in a file in memory; the session opens it by name as it opens any log.
int openLog() {
  // Without a log no test of logged lines could work, so a failure here stops the program instead
  // of failing a test later.
  int descriptor = memfd_create("tvx-testhost-log", MFD_CLOEXEC);
  if (descriptor < 0) {
    std::perror("TestHost: no log file");
    std::abort();
  }
  return descriptor;
}

} // namespace

// The order of the members matters. The session is built from line, users, clock and palette, and
// the capture stream writes into captured, so these come first. The message store comes after its
// folder and is therefore destroyed before it.
struct TestHost::Parts {
  ManualClock clock;
  MemoryUserStore users;
  Palette palette;
  ScriptLine line;
  std::string captured;
  FILE *capture = openCapture(captured);
  int log = openLog();
  Session session{line, users, clock, palette, CharacterSet::Utf8};
  std::unique_ptr<TempFolder> messageFolder;
  std::unique_ptr<SqliteMessageBase> messages;

  // This body runs before any member is destroyed, so the stream is closed while its string still
  // exists.
  ~Parts() {
    if (capture != nullptr)
      std::fclose(capture);
    close(log);
  }
};

TestHost::TestHost()
    : parts(std::make_unique<Parts>()), userRecord(parts->session.userRecord),
      configRecord(parts->session.configRecord), levelRows(parts->session.levelRows),
      userNumber(parts->session.userNumber), baseDirectory(parts->session.baseDirectory),
      systemDirectory(parts->session.systemDirectory), bbsDirectory(parts->session.bbsDirectory),
      users(parts->users.records), pageLength(parts->session.pageLength),
      ripActive(parts->session.ripTerminal), logLines(parts->log) {
  Session &s = parts->session;
  s.setCapture(parts->capture);
  // The memory file has no path of its own; this one lets the session open it by name, while
  // logLines reads it through the descriptor.
  s.logPath = "/proc/self/fd/" + std::to_string(parts->log);
  s.pageLength = 0;
  setTimeLeft(60);
  setMaxTimeLeft(120);
  setToday(5, 3, 1994);
  connectModule(tvxPluginHeader, s);
  ServiceTable::activate(&s, &tvxPluginHeader);
}

TestHost::~TestHost() {
  // The session is withdrawn before it is destroyed. Emptying every entry also removes services a
  // test put in, so nothing carries over to the next host.
  ServiceTable::activate(nullptr, nullptr);
  for (auto &entry : tvxHostCallTable)
    entry = PluginFormat::emptyTableEntry;
}

void TestHost::addMessageArea(int number, const std::string &name, uint16_t writeLevel) {
  // The store is made with the first area. Until then the session has none, messagesIn gives an
  // empty list and addMessage aborts.
  if (!parts->messages) {
    parts->messageFolder = std::make_unique<TempFolder>("tvx-messages");
    parts->messages = std::make_unique<SqliteMessageBase>();
    if (!parts->messages->open(parts->messageFolder->file(SqliteMessageBase::fileName))) {
      std::fprintf(stderr, "TestHost: %s\n", parts->messages->lastError().c_str());
      std::abort();
    }
    // The session gets a plain pointer; parts keeps the ownership.
    parts->session.messages = parts->messages.get();
  }
  MessageArea area;
  area.number = number;
  area.name = name;
  area.writeAccess.minimumLevel = writeLevel;
  if (!parts->messages->writeArea(area)) {
    std::fprintf(stderr, "TestHost: %s\n", parts->messages->lastError().c_str());
    std::abort();
  }
}

void TestHost::addMessage(int area, const std::string &from, const std::string &to,
                          const std::string &subject, const std::string &text) {
  StoredMessage message;
  message.from = from;
  message.to = to;
  message.subject = subject;
  message.text = text;
  message.year = 1994;
  message.month = 3;
  message.day = 5;
  // Posts straight into the store and not through the session. A failure is an error in the test's
  // setup, so it aborts.
  if (!parts->messages || parts->messages->post(area, message) < 0) {
    std::fprintf(stderr, "TestHost: no message posted in area %d\n", area);
    std::abort();
  }
}

std::vector<TestHost::StoredPost> TestHost::messagesIn(int area) {
  std::vector<StoredPost> posts;
  if (!parts->messages)
    return posts;
  StoredMessage message;
  // Each search starts one past the message just found, so gaps in the numbers do no harm: with
  // messages 1, 2 and 4 it starts at 1, 2, 3 and 5, and the last finds nothing.
  for (int32_t from = 1;
       parts->messages->findMessage(area, from, MessageBase::Direction::forward, message);
       from = message.number + 1)
    posts.push_back({message.number, message.from, message.to, message.subject, message.text,
                     message.isPrivate(), message.replyTo});
  return posts;
}

Session &TestHost::session() {
  return parts->session;
}

// Only the data block: a test may have put services of its own into the table.
void TestHost::publish() {
  fillDataBlock(tvxHostData, parts->session);
}

namespace {

// After the module the host stores the caller's record, with what the plug-in staged for it.
void storeCaller(Session &session) {
  // A failed save is reported by the session and the test goes on.
  if (!session.storeCaller())
    session.reportUnsaved("the caller's record could not be saved");
}

} // namespace

int16_t TestHost::runPlugin(const std::vector<std::string> &words) {
  // Publishing first lets the plug-in see what the test changed since the last call. The caller is
  // stored after the module has ended, when its changes are complete.
  publish();
  ModuleRun outcome = runConnectedModule(parts->session, tvxPluginHeader, words);
  storeCaller(parts->session);
  // Code the test calls afterwards is served by the session again.
  ServiceTable::activate(&parts->session, &tvxPluginHeader);
  return outcome.result;
}

void TestHost::endRun() {
  // The same closing steps as after runPlugin, for a test that called the plug-in's functions
  // itself.
  endModuleRun(parts->session);
  storeCaller(parts->session);
  ServiceTable::activate(&parts->session, &tvxPluginHeader);
}

void TestHost::setKeys(const std::string &keys) {
  // The old script is replaced whole, so keys not yet read are dropped and not put before the new
  // ones.
  parts->line.script = std::make_unique<ScriptedTerminal>(keys);
}

size_t TestHost::keysLeft() const {
  return parts->line.script->keysLeft();
}

bool TestHost::hungUp() const {
  // True for whatever reason the session ended, not for a hang-up alone.
  return parts->session.ended() != SessionEnd::None;
}

void TestHost::hangUp() {
  parts->session.endSession(SessionEnd::HangUp);
}

const std::string &TestHost::output() const {
  return parts->captured;
}

const std::string &TestHost::terminalOutput() const {
  // The session may still hold bytes back, so they are sent to the line before it is read.
  parts->session.flushOutput();
  return parts->line.sent;
}

void TestHost::clearOutput() {
  // Flushed first, or bytes still held back would turn up in the output after the clearing.
  parts->session.flushOutput();
  parts->captured.clear();
  parts->line.sent.clear();
}

void TestHost::addLevel(uint16_t level, int16_t dailyKbytes) {
  size_t row = levelRows.size();
  // A row has 28 bytes, zero where not set here, with numbers low byte first: 512 kilobytes give 0
  // at offset 4 and 2 at offset 5.
  levelRows.resize(row + 28, 0);
  levelRows[row] = static_cast<uint8_t>(level);
  levelRows[row + 1] = static_cast<uint8_t>(level >> 8);
  levelRows[row + 4] = static_cast<uint8_t>(dailyKbytes);
  // Made unsigned before the shift, so a negative number keeps its two's complement bytes: -1
  // gives 0xFF twice.
  levelRows[row + 5] = static_cast<uint8_t>(static_cast<uint16_t>(dailyKbytes) >> 8);
  publish();
}

void TestHost::setToday(int day, int month, int fullYear) {
  // The year is kept in one byte counted from 1900: 1994 is 94.
  parts->session.today = {static_cast<uint8_t>(day), static_cast<uint8_t>(month),
                          static_cast<uint8_t>(fullYear - 1900)};
  publish();
}

int16_t TestHost::timeLeft() const {
  return parts->session.timeLeft();
}

void TestHost::setTimeLeft(int minutes) {
  parts->session.setTimeLimit(minutes);
}

int16_t TestHost::maxTimeLeft() const {
  return parts->session.maxTimeLeft();
}

void TestHost::setMaxTimeLeft(int minutes) {
  // The longest time follows from the next event, so it is set by placing that event this many
  // minutes ahead.
  parts->session.setNextEvent(minutes);
}

int TestHost::userChangedCount() const {
  return parts->session.userChangedCount();
}

bool TestHost::rawOutput() const {
  return parts->session.rawOutputOn();
}

bool TestHost::paging() const {
  return parts->session.pagingOn();
}

bool TestHost::stopKeys() const {
  return parts->session.stopKeysActive();
}

// Reads what was added to the log since the last call and returns all lines kept so far. The read
// position, the unfinished end of the text and the parsed lines stay between calls, so a line
// written in two pieces appears only once its line end has arrived.
const std::vector<TestHostLog::Line> &TestHostLog::lines() const {
  char block[4096];
  for (;;) {
    ssize_t size = pread(descriptor, block, sizeof block, offset);
    if (size <= 0)
      break;
    offset += size;
    partial.append(block, static_cast<size_t>(size));
  }
  // "YYYY-MM-DD HH:MM:SS node N ! text": '!' marks level 0, '>' any other.
  for (size_t end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
    std::string line = partial.substr(0, end);
    partial.erase(0, end + 1);
    size_t node = line.find(" node ");
    // " node " has 6 characters, so the search starts at the node number and finds the blank after
    // it. The level mark is one further and the text three further: in "node 1 ! Hi" the "H" is
    // three past the blank after the 1.
    size_t mark = node == std::string::npos ? std::string::npos : line.find(' ', node + 6);
    if (mark == std::string::npos || mark + 1 >= line.size()) {
      // A line of another form is kept whole as level 0, so that a test still sees it.
      read.emplace_back(int16_t{0}, line);
      continue;
    }
    int16_t level = line[mark + 1] == '!' ? 0 : 1;
    read.emplace_back(level, mark + 3 <= line.size() ? line.substr(mark + 3) : std::string());
  }
  return read;
}

void TestHostLog::clear() {
  // Reads up to the end first; otherwise lines already written would appear at the next call as if
  // they were new.
  lines();
  read.clear();
}
