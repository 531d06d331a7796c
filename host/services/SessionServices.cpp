// Time, users, log, events and the services that have no host behind them yet.
#include "host/services/Session.h"

#include "common/DosPath.h"
#include "host/core/FuzzyMatch.h"
#include "host/services/DosFormat.h"
#include "host/services/HostFunctions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {
constexpr int64_t noEventMaximumMinutes = 24 * 60;
} // namespace

void Session::setTimeLimit(int minutes) {
  startSeconds = clock.seconds();
  limitSeconds = static_cast<int64_t>(minutes) * 60;
}

void Session::setNextEvent(int minutesFromNow) {
  eventSeconds = minutesFromNow < 0 ? -1 : clock.seconds() + int64_t{minutesFromNow} * 60;
}

int64_t Session::secondsLeft() {
  return startSeconds + limitSeconds - clock.seconds();
}

int16_t Session::maxTimeLeft() {
  int64_t minutes = noEventMaximumMinutes;
  if (eventSeconds >= 0)
    minutes = std::max<int64_t>(0, (eventSeconds - clock.seconds()) / 60);
  return static_cast<int16_t>(std::min<int64_t>(minutes, INT16_MAX));
}

int16_t Session::timeLeft() {
  int64_t minutes = std::max<int64_t>(0, secondsLeft() / 60);
  return static_cast<int16_t>(std::min<int64_t>({minutes, int64_t{maxTimeLeft()}, INT16_MAX}));
}

void Session::adjustTime(int16_t minutes) {
  limitSeconds += int64_t{minutes} * 60;
  // The time left never passes the next event, and never falls below nothing.
  int64_t cap = int64_t{maxTimeLeft()} * 60 + 59;
  if (secondsLeft() > cap)
    limitSeconds -= secondsLeft() - cap;
  if (secondsLeft() < 0)
    limitSeconds -= secondsLeft();
}

int16_t Session::readUser(uint8_t *record, int32_t recordNumber) {
  if (record == nullptr || !users.read(recordNumber, record))
    return 0;
  readRecords[record] = recordNumber;
  return 1;
}

void Session::takeStagedWrites() {
  std::string file = DosPath::toLinux(PendingWrites::dosPath(baseDirectory.c_str()).c_str());
  if (file.empty())
    return;
  std::vector<PendingWrites::Write> writes = PendingWrites::load(file);
  PendingWrites::discard(file);
  stagedWrites.insert(stagedWrites.end(), writes.begin(), writes.end());
}

void Session::dropStaleStagedWrites() {
  std::string file = DosPath::toLinux(PendingWrites::dosPath(baseDirectory.c_str()).c_str());
  if (!file.empty())
    PendingWrites::discard(file);
}

bool Session::storeTogether(const std::vector<std::pair<int32_t, const uint8_t *>> &records,
                            bool keepOnFailure) {
  std::vector<PendingWrites::Write> waiting = stagedWrites;
  takeStagedWrites();
  if (users.writeTogether(records, stagedWrites)) {
    stagedWrites.clear();
    return true;
  }
  // A store of the caller's record keeps the writes for the next one (the plug-in is not told
  // of the failure); a HostWriteUser that fails tells the plug-in so, and the writes it staged
  // for that change go with it.
  if (!keepOnFailure)
    stagedWrites = waiting;
  return false;
}

bool Session::storeCaller() {
  return storeTogether({{userNumber, userRecord.data()}}, true);
}

void Session::reportUnsaved(const std::string &reason) {
  logText(0, reason);
  hostText("\n\x01Your user record could not be saved: the BBS cannot write its files. What "
           "you changed in this call may be lost; please tell the sysop.\x07\n");
}

void Session::userChanged() {
  ++userChanges;
  if (!storeCaller())
    reportUnsaved("the caller's record could not be saved");
}

int16_t Session::writeUser(const uint8_t *record) {
  if (record == nullptr)
    return 0;
  // The record read last into this buffer; else the user of the record's name.
  int32_t number = -1;
  auto known = readRecords.find(record);
  if (known != readRecords.end()) {
    number = known->second;
  } else {
    char name[37] = {};
    std::memcpy(name, record + 4, 36);
    number = users.find(name);
  }
  // Another caller's record is stored together with this caller's record and the plug-in's
  // staged writes: a transfer takes from one and gives to the other in one change.
  std::vector<std::pair<int32_t, const uint8_t *>> records = {{number, record}};
  if (number != userNumber && userNumber >= 0 && userNumber < users.count())
    records.push_back({userNumber, userRecord.data()});
  if (number < 0) {
    logText(0, "HostWriteUser: the record could not be written");
    return 0;
  }
  if (!storeTogether(records, false)) {
    reportUnsaved("HostWriteUser: the record could not be written");
    return 0;
  }
  // The caller's own record written from another buffer becomes the live record, and what the
  // store remembers of it goes with it: the next save of the live record adds only what changes
  // after this write (not this write's changes a second time, nor undoing what other nodes
  // stored before the buffer was read).
  if (number == userNumber && record != userRecord.data()) {
    std::memcpy(userRecord.data(), record, userRecord.size());
    users.recordCopied(record, userRecord.data());
  }
  return 1;
}

// The host's fuzzy name match (host/core/FuzzyMatch.h): > 0 on a match.
int16_t Session::fuzzyMatch(const char *text, const char *pattern, int16_t percentage) {
  return static_cast<int16_t>(FuzzyMatch::match(text != nullptr ? text : "",
                                                pattern != nullptr ? pattern : "", percentage));
}

int16_t Session::runFunction(int16_t number, const char *option) {
  // Programs and transfers may talk to the caller themselves: what the plug-in sent goes first,
  // and what it posted is stored. The duplicate check of the next post runs nothing: the posts
  // stay in their batch (a reply import asks for it before every reply).
  if (number != HostCall::functionSkipDuplicatePost) {
    endPosts(true);
    flushOutput();
  }
  return HostFunctions::run(*this, number, option);
}

void Session::log(int16_t level, const char *format, va_list arguments) {
  logText(level, dosFormat(format, arguments));
}

void Session::logText(int16_t level, const std::string &text) {
  if (logPath.empty())
    return;
  // Texts reach the log from callers and packets (names, subjects): a control byte there could
  // start a forged line or send escape sequences to the sysop's terminal, so each becomes '?'.
  std::string line = text;
  for (char &c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      c = '?';
  LocalTime t = clock.now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d node %d %c ", t.year, t.month,
                t.day, t.hour, t.minute, t.second, node, level == 0 ? '!' : '>');
  heldLog += stamp + line + "\n";
  // The lines of a batch of posts go to the log with the batch (a reply packet logs one line a
  // reply: one write instead of thousands).
  if (messages == nullptr || !messages->inPosts())
    writeLog();
}

void Session::writeLog() {
  if (heldLog.empty() || logPath.empty())
    return;
  FILE *file = std::fopen(logPath.c_str(), "a");
  if (file != nullptr) {
    std::fwrite(heldLog.data(), 1, heldLog.size(), file);
    std::fclose(file);
  }
  heldLog.clear();
}

void Session::registerHandler(int16_t kind, HostEventHandler handler, void *data) {
  if (handler != nullptr)
    handlers.push_back(Handler{kind, handler, data, false});
}

void Session::fireEvent(int16_t kind) {
  for (Handler &handler : handlers) {
    if (handler.kind == kind && !handler.called) {
      handler.called = true;
      handler.function(handler.data);
    }
  }
}
