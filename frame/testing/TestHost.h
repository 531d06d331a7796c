#pragma once
// An in-process host for unit tests of plug-in code. A test binary that links tvx_frame has the
// frame's host-call table and data block; TestHost fills them with services that record what
// the code sends and answer from scripted keys and settings, and empties them again when it is
// destroyed. One TestHost at a time.
//
//   TestHost host;
//   host.setKeys("30\r");
//   HostInput(buffer, 5, 3);          // buffer holds "30"
//   drawBox(2, 7, 79, 12, 5, 2);
//   EXPECT_EQ(host.output(), "\x05" "\x1b[7;2H" ...);
//
// output() holds the bytes as sent, with the calls that are not text written as the capture
// codes of contract/CaptureCodes.h (also used by `tvxhost run --output`). The echo of HostInput
// and the More prompt are the host's own output and are kept apart in hostOutput().
//
// When the scripted keys run out, the host behaves as if the caller hung up: hungUp() becomes
// true, the registered kind-7 handlers are called once, and input services give empty answers
// (HostWaitKey the first key of its set, HostInput an empty line, HostAskYesNo the default).
// Code run through runPlugin() is ended there at once through the frame's early exit, as the
// real host does; code called directly gets the empty answers (and a program that keeps asking
// for keys after that is stopped with a message).
#include "contract/HostCallTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TestHost {
public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost &) = delete;
  TestHost &operator=(const TestHost &) = delete;

  // Runs the pluginMain linked into the test program as the host would: init entry, run entry
  // with the words (the first one the module's path), exit entry. The run entry's answer.
  int16_t runPlugin(const std::vector<std::string> &words);

  // Scripted keys, taken in order by every input service.
  void setKeys(const std::string &keys);
  size_t keysLeft() const { return keys.size() - keyPosition; }
  bool hungUp() const { return hangUp; }

  const std::string &output() const { return sent; }
  const std::string &hostOutput() const { return echoed; }
  void clearOutput();

  // The host data block: the current caller's record, today, record number, level rows,
  // directories and configuration record.
  std::array<uint8_t, 1331> userRecord{};
  std::array<uint8_t, 2000> configRecord{};
  std::vector<uint8_t> levelRows; // 28 bytes a row
  void addLevel(uint16_t level, int16_t dailyKbytes);
  void setToday(int day, int month, int fullYear);
  uint16_t userNumber = 0;
  std::string baseDirectory = "C:\\";
  std::string systemDirectory = "C:\\";
  // Writes the current values into the frame's data block (the constructor does it once).
  void publish();

  // Other users, by record number, for HostReadUser and HostWriteUser.
  std::vector<std::array<uint8_t, 1331>> users;

  // Time: HostTimeLeft, HostAdjustTime, HostMaxTimeLeft.
  int16_t timeLeft = 60;
  int16_t maxTimeLeft = 120;

  // Listings: with pageLength > 0, HostMoreCheck prompts as the host does after that many lines
  // (Y, Enter or space go on, = goes on without prompting, N, S, ESC, Ctrl-C or Ctrl-K answer
  // 0). HostStopCheck answers 1 once a scripted space, S, ESC, Ctrl-C or Ctrl-K is taken while
  // the stop keys are on; Ctrl-S or P pause until the next key.
  int pageLength = 0;
  bool ripActive = false;

  // What the code did.
  std::vector<std::pair<int16_t, std::string>> logLines; // level, text
  int userChangedCount = 0;
  std::vector<std::string> shownFiles;
  std::vector<std::pair<int16_t, std::string>> functionCalls; // HostRunFunction
  int16_t functionResult = 0;
  std::vector<std::pair<int16_t, HostEventHandler>> handlers;
  std::vector<void *> handlerData;
  std::string messageText; // HostSetMessageText
  int32_t replyTo = 0;     // HostSetReplyTo
  bool rawOutput = false;
  bool paging = true;
  bool stopKeys = false;
  bool stopped = false;
  bool nonStop = false; // "=" at the More prompt: no more prompts until HostResetLines
  int linesSinceReset = 0;

  // Services (installed in the table; public so the trampolines reach them).
  int nextKey(); // -1 when none is left (and the caller is then hung up)
  void send(const std::string &bytes) { sent += bytes; }
  // The host's own output; after a hang-up it reaches nobody, as under tvxhost.
  void echo(const std::string &bytes) {
    if (!hangUp)
      echoed += bytes;
  }
  void hangUpNow();

private:
  std::string sent;
  std::string echoed;
  std::string keys;
  size_t keyPosition = 0;
  bool hangUp = false;
  bool earlyExitTaken = false;
  long keysAfterHangUp = 0;
  std::array<uint8_t, 3> today{};
  std::array<std::string, 8> formatBuffers; // like the host: a few results stay valid at once
  size_t nextFormatBuffer = 0;
  friend struct TestHostServices;
};
