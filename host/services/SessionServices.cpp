// Time, users, log, events and the services that have no host behind them yet.
#include "host/services/Session.h"

#include "frame/kit/DosFormat.h"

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
  if (number < 0 || !users.write(number, record)) {
    logText(0, "HostWriteUser: the record could not be written");
    return 0;
  }
  if (number == userNumber && record != userRecord.data())
    std::memcpy(userRecord.data(), record, userRecord.size());
  return 1;
}

namespace {

std::string upper(const char *text) {
  std::string out = text != nullptr ? text : "";
  for (char &c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

} // namespace

// The likeness of pattern to the best-matching stretch of text of the pattern's length (or to
// the whole text), in percent, letter case ignored: 100 when the pattern occurs in the text.
int16_t Session::fuzzyMatch(const char *text, const char *pattern, int16_t percentage) {
  std::string haystack = upper(text);
  std::string needle = upper(pattern);
  if (needle.empty())
    return 100;
  int best = 0;
  auto score = [&](const std::string &part) {
    size_t distance = editDistance(part, needle);
    size_t length = std::max(part.size(), needle.size());
    return distance >= length ? 0 : static_cast<int>(100 * (length - distance) / length);
  };
  if (haystack.find(needle) != std::string::npos) {
    best = 100;
  } else {
    best = score(haystack);
    for (size_t at = 0; at + needle.size() <= haystack.size(); ++at)
      best = std::max(best, score(haystack.substr(at, needle.size())));
  }
  return best >= percentage && best > 0 ? static_cast<int16_t>(best) : 0;
}

// A requirement is a 16-bit minimum security level and 32 access flags. The host keeps no flags
// for its callers yet, so a requirement that names flags is not met.
int16_t Session::checkAccess(const uint8_t *requirement) {
  if (requirement == nullptr)
    return 0;
  uint16_t minimum = requirement[0] | requirement[1] << 8;
  uint32_t flags = requirement[2] | requirement[3] << 8 | requirement[4] << 16 |
                   static_cast<uint32_t>(requirement[5]) << 24;
  uint16_t level = userRecord[0x60] | userRecord[0x61] << 8;
  return level >= minimum && flags == 0 ? 1 : 0;
}

int16_t Session::runFunction(int16_t number, const char *option) {
  logText(0, "host function " + std::to_string(number) + " is not available (" +
                 (option != nullptr ? option : "") + ")");
  return -1;
}

void Session::log(int16_t level, const char *format, va_list arguments) {
  logText(level, dosFormat(format, arguments));
}

void Session::logText(int16_t level, const std::string &text) {
  if (logPath.empty())
    return;
  FILE *file = std::fopen(logPath.c_str(), "a");
  if (file == nullptr)
    return;
  LocalTime t = clock.now();
  std::fprintf(file, "%04d-%02d-%02d %02d:%02d:%02d node %d %c %s\n", t.year, t.month, t.day,
               t.hour, t.minute, t.second, node, level == 0 ? '!' : '>', text.c_str());
  std::fclose(file);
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
