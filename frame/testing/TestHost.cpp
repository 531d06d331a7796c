#include "frame/testing/TestHost.h"

#include "contract/CaptureCodes.h"
#include "contract/PluginHeader.h"
#include "host/services/DosFormat.h"
#include "host/services/LineEditor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
TestHost *current = nullptr;
} // namespace

// The services, as plain functions of the table's types.
struct TestHostServices {
  static TestHost &host() { return *current; }

  // After a hang-up the run entry ends at once, as with the real host; outside the run entry
  // the early exit returns and the service gives its empty answer.
  static void leaveIfHungUp() {
    TestHost &h = host();
    if (h.hungUp() && !h.earlyExitTaken) {
      h.earlyExitTaken = true;
      tvxPluginHeader.earlyExit(EarlyExit::Normal);
    }
  }
  template <typename Result> static Result leaving(Result result) {
    leaveIfHungUp();
    return result;
  }

  static void putChar(int16_t c) { host().send(std::string(1, static_cast<char>(c))); }
  static int16_t printf(const char *format, va_list arguments) {
    std::string text = dosFormat(format, arguments);
    host().send(text);
    return static_cast<int16_t>(text.size());
  }
  static const char *formatText(const char *format, va_list arguments) {
    TestHost &h = host();
    std::string &buffer = h.formatBuffers[h.nextFormatBuffer];
    h.nextFormatBuffer = (h.nextFormatBuffer + 1) % h.formatBuffers.size();
    buffer = dosFormat(format, arguments);
    return buffer.c_str();
  }
  static void gotoXY(int16_t column, int16_t row) { host().send(captureGotoXY(column, row)); }
  static void setColor(int16_t colour) { host().send(ansiAttribute(static_cast<uint8_t>(colour))); }
  static void setColorCode(int16_t code) {
    if ((code >= 1 && code <= 7) || (code >= 0x11 && code <= 0x17))
      host().send(std::string(1, static_cast<char>(code)));
  }
  static void clearEol() { host().send(captureClearEol()); }
  static int16_t showFile(const char *name, int16_t, int16_t) {
    host().shownFiles.push_back(name != nullptr ? name : "");
    return 1;
  }
  static void rawOutput(int16_t on) { host().rawOutput = on == 0; }
  static void pagingSwitch(int16_t on) { host().paging = on != 0; }
  static int16_t ripActive() { return host().ripActive ? 1 : 0; }

  static int16_t input(char *buffer, int16_t maximumLength, int16_t mode) {
    LineEditor editor(maximumLength, mode);
    while (!editor.done()) {
      int key = host().nextKey();
      if (key < 0)
        break;
      host().echo(editor.feed(static_cast<uint8_t>(key)));
    }
    // A line cut short by a hang-up is not an answer.
    std::string answer = editor.done() ? editor.text() : std::string();
    if (buffer != nullptr) {
      std::memcpy(buffer, answer.data(), answer.size());
      buffer[answer.size()] = 0;
    }
    return leaving(static_cast<int16_t>(answer.size()));
  }
  static int16_t waitKey(const char *keys) {
    for (;;) {
      int key = host().nextKey();
      if (key < 0)
        return leaving(keys != nullptr && keys[0] != 0
                           ? matchWaitKey(keys, static_cast<uint8_t>(keys[0]))
                           : int16_t{0});
      int16_t answer = matchWaitKey(keys, static_cast<uint8_t>(key));
      if (answer != 0)
        return answer;
    }
  }
  // Asks as the host does: "(Y/n) " or "(y/N) ", then echoes the answer, Yes or No. After a
  // hang-up the default, with no echo.
  static int16_t askYesNo(int16_t defaultYes) {
    TestHost &h = host();
    h.echo(defaultYes != 0 ? "(Y/n) " : "(y/N) ");
    int16_t answer = defaultYes != 0 ? 1 : 0;
    for (;;) {
      int key = h.nextKey();
      if (key < 0)
        return leaving(answer);
      int given = yesNoAnswer(key, defaultYes);
      if (given >= 0) {
        answer = static_cast<int16_t>(given);
        break;
      }
    }
    h.echo(answer != 0 ? "Yes" : "No");
    return answer;
  }
  static int16_t pollKey() {
    TestHost &h = host();
    if (h.keysLeft() == 0)
      return 0;
    int key = h.nextKey();
    return leaving(key < 0 ? int16_t{0} : static_cast<int16_t>(key));
  }

  static void resetLines() {
    host().linesSinceReset = 0;
    host().nonStop = false;
    host().stopped = false;
  }
  // The host's More prompt: Y, Enter or space go on, = goes on without stopping again, N, S,
  // ESC, Ctrl-C or Ctrl-K stop; other keys are not answers.
  static int16_t moreCheck() {
    TestHost &h = host();
    if (h.hungUp())
      return leaving(int16_t{0});
    if (!h.paging || h.nonStop || h.pageLength <= 0 || ++h.linesSinceReset < h.pageLength)
      return 1;
    h.linesSinceReset = 0;
    h.echo("\x07More \x04(Y/n/=)\x07? ");
    int16_t answer = 1;
    for (;;) {
      int key = h.nextKey();
      if (key < 0) {
        answer = 0;
        break;
      }
      MoreAnswer given = moreAnswer(key);
      if (given == MoreAnswer::none)
        continue;
      if (given == MoreAnswer::nonStop)
        h.nonStop = true;
      if (given == MoreAnswer::stop)
        answer = 0;
      break;
    }
    h.echo("\r\x1b[K");
    return leaving(answer);
  }
  static void stopKeysOn() {
    host().stopKeys = true;
    host().stopped = false;
  }
  static void stopKeysOff() { host().stopKeys = false; }
  // Stop keys as the host takes them: Ctrl-C, Ctrl-K, ESC, S and space stop, Ctrl-S or P pause
  // until the next key; any other key stays for the next input.
  static int16_t stopCheck() {
    TestHost &h = host();
    if (h.hungUp())
      return leaving(int16_t{1});
    if (h.stopped || !h.stopKeys || h.keysLeft() == 0)
      return h.stopped ? 1 : 0;
    uint8_t next = static_cast<uint8_t>(h.keys[h.keyPosition]);
    StopKey kind = stopKey(next);
    if (kind == StopKey::stop) {
      h.nextKey();
      h.stopped = true;
    } else if (kind == StopKey::pause) {
      h.nextKey();
      h.nextKey(); // paused until any key
    }
    return leaving(static_cast<int16_t>(h.stopped ? 1 : 0));
  }

  static int16_t timeLeft() { return host().timeLeft; }
  static void adjustTime(int16_t minutes) {
    int value = host().timeLeft + minutes;
    if (value > host().maxTimeLeft)
      value = host().maxTimeLeft;
    host().timeLeft = static_cast<int16_t>(value < 0 ? 0 : value);
  }
  static int16_t maxTimeLeft() { return host().maxTimeLeft; }

  static int16_t readUser(uint8_t *record, int32_t n) {
    auto &users = host().users;
    if (record == nullptr || n < 0 || n >= static_cast<int32_t>(users.size()))
      return 0;
    std::memcpy(record, users[n].data(), users[n].size());
    return 1;
  }
  // Writes back to the record whose name (offset 4) matches.
  static int16_t writeUser(const uint8_t *record) {
    if (record == nullptr)
      return 0;
    for (auto &user : host().users) {
      if (std::strncmp(reinterpret_cast<const char *>(user.data() + 4),
                       reinterpret_cast<const char *>(record + 4), 36) == 0) {
        std::memcpy(user.data(), record, user.size());
        return 1;
      }
    }
    return 0;
  }
  static void userChanged() { ++host().userChangedCount; }
  static int16_t fuzzyMatch(const char *text, const char *pattern, int16_t) {
    return text != nullptr && pattern != nullptr && std::strstr(text, pattern) != nullptr ? 100 : 0;
  }

  static int16_t areaCount() { return 0; }
  static int16_t readArea(int16_t, uint8_t *) { return 0; }
  static int16_t checkAccess(const uint8_t *) { return 0; }
  static int32_t highestMessage(int16_t) { return 0; }
  static int32_t messageCount(int16_t) { return 0; }
  static int32_t getLastRead(int16_t, int32_t) { return 0; }
  static void setLastRead(int16_t, int32_t, int32_t) {}
  static int16_t firstMessage(uint8_t *, int16_t, int16_t, int32_t) { return 0; }
  static int16_t nextMessage(uint8_t *, int16_t, int16_t) { return 0; }
  static int16_t messageText(const uint8_t *, char *text, int16_t) {
    if (text != nullptr)
      text[0] = 0;
    return 0;
  }
  static void setMessageText(const char *text) { host().messageText = text != nullptr ? text : ""; }
  static void setReplyTo(int32_t number) { host().replyTo = number; }
  static int16_t messageField(const uint8_t *, int16_t, char *text, int16_t) {
    if (text != nullptr)
      text[0] = 0;
    return 0;
  }
  static int16_t runEditor() { return 0; }
  static int16_t postMessage(const char *, const char *, const char *, int16_t, int16_t) {
    return -1;
  }
  // No message base: a notice is not posted either (as from a host without the service).
  static int16_t postNotice(const char *, const char *, const char *, int16_t, int16_t) {
    return 0;
  }

  static int16_t runFunction(int16_t number, const char *option) {
    host().functionCalls.emplace_back(number, option != nullptr ? option : "");
    return host().functionResult;
  }
  static void log(int16_t level, const char *format, va_list arguments) {
    host().logLines.emplace_back(level, dosFormat(format, arguments));
  }
  static void registerHandler(int16_t kind, HostEventHandler handler, void *data) {
    host().handlers.emplace_back(kind, handler);
    host().handlerData.push_back(data);
  }
};

namespace {

void fillTable() {
  HostCall::installAll<TestHostServices>(tvxHostCallTable);
}

} // namespace

TestHost::TestHost() {
  current = this;
  setToday(5, 3, 1994);
  fillTable();
  publish();
}

TestHost::~TestHost() {
  for (auto &entry : tvxHostCallTable)
    entry = PluginFormat::emptyTableEntry;
  current = nullptr;
}

void TestHost::setKeys(const std::string &newKeys) {
  keys = newKeys;
  keyPosition = 0;
  hangUp = false;
  earlyExitTaken = false;
  keysAfterHangUp = 0;
}

void TestHost::clearOutput() {
  sent.clear();
  echoed.clear();
}

void TestHost::addLevel(uint16_t level, int16_t dailyKbytes) {
  size_t row = levelRows.size();
  levelRows.resize(row + 28, 0);
  levelRows[row] = static_cast<uint8_t>(level);
  levelRows[row + 1] = static_cast<uint8_t>(level >> 8);
  levelRows[row + 4] = static_cast<uint8_t>(dailyKbytes);
  levelRows[row + 5] = static_cast<uint8_t>(static_cast<uint16_t>(dailyKbytes) >> 8);
  publish();
}

void TestHost::setToday(int day, int month, int fullYear) {
  today = {static_cast<uint8_t>(day), static_cast<uint8_t>(month),
           static_cast<uint8_t>(fullYear - 1900)};
  publish();
}

void TestHost::publish() {
  tvxHostData.userRecord = reinterpret_cast<uintptr_t>(userRecord.data());
  tvxHostData.today = reinterpret_cast<uintptr_t>(today.data());
  tvxHostData.userNumber = userNumber;
  tvxHostData.levelTable = reinterpret_cast<uintptr_t>(levelRows.data());
  tvxHostData.levelCount = static_cast<uint16_t>(levelRows.size() / 28);
  tvxHostData.baseDirectory = reinterpret_cast<uintptr_t>(baseDirectory.c_str());
  tvxHostData.systemDirectory = reinterpret_cast<uintptr_t>(systemDirectory.c_str());
  tvxHostData.configRecord = reinterpret_cast<uintptr_t>(configRecord.data());
  tvxPluginHeader.hostWord = 0x5448; // "HT": the test host's own word
}

int TestHost::nextKey() {
  if (keyPosition < keys.size())
    return static_cast<uint8_t>(keys[keyPosition++]);
  hangUpNow();
  // Code that goes on asking for keys after the hang-up (outside runPlugin, where nothing ends
  // it) would never end: stop the test program with a message instead.
  if (++keysAfterHangUp > 100000) {
    std::fprintf(stderr, "TestHost: the code keeps asking for keys after the scripted keys ran "
                         "out (the caller hung up)\n");
    std::abort();
  }
  return -1;
}

int16_t TestHost::runPlugin(const std::vector<std::string> &words) {
  std::vector<std::string> copies = words;
  std::vector<char *> pointers;
  for (std::string &word : copies)
    pointers.push_back(word.data());
  pointers.push_back(nullptr);
  earlyExitTaken = false;
  tvxPluginHeader.initEntry();
  int16_t result = 0;
  if (!hangUp)
    result = tvxPluginHeader.runEntry(static_cast<int16_t>(copies.size()), pointers.data());
  earlyExitTaken = true; // the exit entry runs to its end
  tvxPluginHeader.exitEntry();
  return result;
}

void TestHost::hangUpNow() {
  if (hangUp)
    return;
  hangUp = true;
  for (size_t i = 0; i < handlers.size(); ++i)
    if (handlers[i].first == HostCall::eventSessionEnd && handlers[i].second != nullptr)
      handlers[i].second(handlerData[i]);
}
