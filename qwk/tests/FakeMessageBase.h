#pragma once
// A message base for the door's unit tests: it puts its own message, area, post and run-function
// services into the frame's host-call table over those of a TestHost (construct it after the
// TestHost). Access requirements are 6 bytes whose first byte is 1 when the caller meets them.
// Its wait-key service refuses to wait when the scripted keys have run out, so that a test whose
// keys are short fails instead of looping in a menu.
#include "frame/testing/TestHost.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct FakeMessage {
  int32_t number = 0;
  int32_t id = 0;
  std::string from = "Some One";
  std::string to = "All";
  std::string subject = "Hello";
  uint32_t attributes = 0;
  uint8_t day = 5, month = 3, year = 94;
  uint8_t hour = 14, minute = 5;
  int32_t replyTo = 0;
  std::string text;
};

struct FakeArea {
  std::string name;
  uint8_t kind = 0;
  std::string shortName;      // offset 243
  std::string otherShortName; // offset 264
  bool readable = true;
  bool writable = true;
  bool sysop = false;
  int32_t highest = -1; // -1: the highest message number of the area
  std::vector<FakeMessage> messages;
};

struct FakePost {
  std::string from, to, subject, text;
  int16_t area;
  int16_t isPrivate;
  int32_t replyTo; // HostSetReplyTo before the post
};

class FakeMessageBase {
public:
  explicit FakeMessageBase(TestHost &host);
  ~FakeMessageBase();

  TestHost &host;
  std::map<int, FakeArea> areas;
  int16_t areaCount = 1000;
  std::map<int, int32_t> lastRead;                  // by area, for the current caller
  std::vector<std::pair<int, int32_t>> setLastRead; // HostSetLastRead calls in order
  std::vector<FakePost> posts;
  std::string pendingText; // HostSetMessageText
  int32_t replyTo = 0;     // HostSetReplyTo
  int16_t postResult = 0;
  std::vector<std::pair<int16_t, std::string>> functionCalls;
  // Called for HostRunFunction; its answer is the service's answer.
  std::function<int16_t(int16_t, const std::string &)> onFunction;
  int waitKeyRefusals = 0;
  // Keys HostPollKey finds waiting, one per call; then 0. Kept apart from the scripted keys so
  // that the polls of a scan do not eat the menu keys typed after it.
  std::string pollKeys;
  // When set, HostInput answers this text as typed (a host whose digit fields take a sign).
  std::optional<std::string> inputAnswer;

  // A message in area with number n, id 1000 + n, "Text n\r".
  FakeArea &addArea(int number, const std::string &name);
  static FakeMessage message(int32_t number);
  // Areas selected in the caller's record (bits at 0x2E3).
  void select(int area);
};
