/*
 * Replaces entries in the host call table with functions that answer from areas and messages held
 * in memory, and records what the caller posts, marks as read or runs. The table's functions take
 * no context argument, so they reach the object through one file-wide pointer that the constructor
 * sets and the destructor clears. Only one object can therefore be in use at a time. A message is
 * read by filling a record, and later calls take the number or id back out of that record to find
 * the next message or the text.
 */
#include "qwk/tests/FakeMessageBase.h"

#include "common/LittleEndian.h"
#include "contract/PluginHeader.h"

#include <cstring>

namespace {

FakeMessageBase *base = nullptr;
HostCall::WaitKeyFunction *originalWaitKey = nullptr;
HostCall::InputFunction *originalInput = nullptr;

void putText(uint8_t *field, size_t width, const std::string &text) {
  LittleEndian::storeText(field, width, text.c_str());
}

// Clearing first leaves zeros in the bytes no field covers, such as 155 to 161. nextMessage reads
// the number back from offset 0, and messageText and messageField read the id from offset 4, so
// these offsets must stay in step.
void fillMessage(uint8_t *buffer, const FakeMessage &m) {
  std::memset(buffer, 0, 166);
  LittleEndian::storeInt32(buffer + 0, m.number);
  LittleEndian::storeInt32(buffer + 4, m.id);
  putText(buffer + 8, 36, m.from);
  putText(buffer + 44, 36, m.to);
  putText(buffer + 80, 66, m.subject);
  LittleEndian::storeUInt32(buffer + 146, m.attributes);
  buffer[150] = m.day;
  buffer[151] = m.month;
  buffer[152] = m.year;
  buffer[153] = m.hour;
  buffer[154] = m.minute;
  LittleEndian::storeInt32(buffer + 162, m.replyTo);
}

FakeArea *findArea(int area) {
  auto it = base->areas.find(area);
  return it == base->areas.end() ? nullptr : &it->second;
}

int16_t fakeAreaCount() {
  return base->areaCount;
}

// An unknown area returns 0 and leaves the record untouched.
int16_t readArea(int16_t number, uint8_t *record) {
  FakeArea *area = findArea(number);
  if (area == nullptr)
    return 0;
  std::memset(record, 0, 300);
  putText(record + 2, 31, area->name);
  record[33] = area->kind;
  record[117] = area->readable ? 1 : 0;
  record[123] = area->writable ? 1 : 0;
  record[129] = area->sysop ? 1 : 0;
  putText(record + 243, 21, area->shortName);
  putText(record + 264, 21, area->otherShortName);
  return 1;
}

int16_t checkAccess(const uint8_t *requirement) {
  return requirement[0];
}

// A highest value of zero or more overrides the list. With messages 3 and 7, -1 gives 7 but 0
// gives 0. The last message counts as the highest, so messages must be added in ascending order.
int32_t highestMessage(int16_t number) {
  FakeArea *area = findArea(number);
  if (area == nullptr)
    return 0;
  if (area->highest >= 0)
    return area->highest;
  return area->messages.empty() ? 0 : area->messages.back().number;
}

int32_t messageCount(int16_t number) {
  FakeArea *area = findArea(number);
  return area == nullptr ? 0 : static_cast<int32_t>(area->messages.size());
}

int32_t getLastRead(int16_t area, int32_t) {
  auto it = base->lastRead.find(area);
  return it == base->lastRead.end() ? 0 : it->second;
}

void fakeSetLastRead(int16_t area, int32_t, int32_t id) {
  // Kept apart from lastRead, so getLastRead goes on returning the prepared value and repeated
  // calls stay visible in order.
  base->setLastRead.emplace_back(area, id);
}

int16_t firstMessage(uint8_t *buffer, int16_t number, int16_t, int32_t from) {
  FakeArea *area = findArea(number);
  if (area == nullptr)
    return 0;
  for (size_t i = 0; i < area->messages.size(); ++i) {
    if (area->messages[i].number >= from) {
      fillMessage(buffer, area->messages[i]);
      return 1;
    }
  }
  return 0;
}

// Like the host, goes on after the number of the message the record holds.
int16_t nextMessage(uint8_t *buffer, int16_t number, int16_t) {
  FakeArea *area = findArea(number);
  if (area == nullptr)
    return 0;
  // Must be read before fillMessage overwrites the record. The strict comparison below moves past
  // the current message: with 1, 2 and 5, a record holding 2 gives 5.
  int32_t previous = LittleEndian::loadInt32(buffer);
  for (const FakeMessage &m : area->messages) {
    if (m.number > previous) {
      fillMessage(buffer, m);
      return 1;
    }
  }
  return 0;
}

int16_t messageText(const uint8_t *buffer, char *text, int16_t maximum) {
  int32_t id = LittleEndian::loadInt32(buffer + 4);
  // The record holds no area number, so every area is searched and the first match wins. Messages
  // with the same number made by message() share an id, so a test using them in several areas must
  // set distinct ids.
  for (auto &[number, area] : base->areas)
    for (auto &m : area.messages)
      if (m.id == id) {
        size_t length = std::min(m.text.size(), static_cast<size_t>(maximum));
        std::memcpy(text, m.text.data(), length);
        text[length] = 0;
        return static_cast<int16_t>(length);
      }
  text[0] = 0;
  return 0;
}

// The whole field of the message with the record's id.
int16_t messageField(const uint8_t *buffer, int16_t field, char *text, int16_t maximum) {
  int32_t id = LittleEndian::loadInt32(buffer + 4);
  text[0] = 0;
  for (auto &[number, area] : base->areas)
    for (auto &m : area.messages)
      if (m.id == id) {
        const std::string &value = field == 0 ? m.from : field == 1 ? m.to : m.subject;
        // Here the maximum includes the closing zero: 36 allows 35 characters.
        size_t length = std::min(value.size(), static_cast<size_t>(maximum - 1));
        std::memcpy(text, value.data(), length);
        text[length] = 0;
        return static_cast<int16_t>(length);
      }
  return 0;
}

void setMessageText(const char *text) {
  // A std::string can't be assigned a null pointer, so null becomes empty text.
  base->pendingText = text != nullptr ? text : "";
}

void setReplyTo(int32_t number) {
  base->replyTo = number;
}

int16_t postMessage(const char *from, const char *to, const char *subject, int16_t area,
                    int16_t isPrivate) {
  base->posts.push_back({from, to, subject, base->pendingText, area, isPrivate, base->replyTo});
  // A reply number applies to one post only, whereas the pending text stays until it is set again.
  base->replyTo = 0;
  return base->postResult;
}

int16_t runFunction(int16_t number, const char *option) {
  base->functionCalls.emplace_back(number, option);
  return base->onFunction ? base->onFunction(number, option) : 0;
}

int16_t waitKey(const char *keys) {
  // Once the scripted keys run out, an exit key is returned so that menu loops end. If neither
  // exit key is allowed, the original function decides.
  if (base->host.keysLeft() == 0) {
    ++base->waitKeyRefusals;
    // Leave every menu: X ends the main menu, "-" the configuration menu.
    if (std::strchr(keys, 'X') != nullptr)
      return 'X';
    if (std::strchr(keys, '-') != nullptr)
      return '-';
  }
  return originalWaitKey(keys);
}

int16_t input(char *buffer, int16_t maximumLength, int16_t mode) {
  if (!base->inputAnswer)
    return originalInput(buffer, maximumLength, mode);
  // The answer is cut to the maximum length and stays set, so later calls get it again.
  std::string text = base->inputAnswer->substr(0, maximumLength);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int16_t>(text.size());
}

int16_t pollKey() {
  if (base->pollKeys.empty())
    return 0;
  // The cast keeps characters above 127 positive: byte 0xE4 gives 228, not -28.
  int16_t key = static_cast<uint8_t>(base->pollKeys[0]);
  base->pollKeys.erase(0, 1);
  return key;
}

} // namespace

FakeMessageBase::FakeMessageBase(TestHost &testHost) : host(testHost) {
  base = this;
  using namespace HostCall;
  // Both originals must be saved before the installs below, or waitKey and input would call
  // themselves.
  originalWaitKey = entry<WaitKey>(tvxHostCallTable);
  originalInput = entry<Input>(tvxHostCallTable);
  install<AreaCount>(tvxHostCallTable, &fakeAreaCount);
  install<ReadArea>(tvxHostCallTable, &readArea);
  install<CheckAccess>(tvxHostCallTable, &checkAccess);
  install<HighestMessage>(tvxHostCallTable, &highestMessage);
  install<MessageCount>(tvxHostCallTable, &messageCount);
  install<GetLastRead>(tvxHostCallTable, &getLastRead);
  install<SetLastRead>(tvxHostCallTable, &fakeSetLastRead);
  install<FirstMessage>(tvxHostCallTable, &firstMessage);
  install<NextMessage>(tvxHostCallTable, &nextMessage);
  install<MessageText>(tvxHostCallTable, &messageText);
  install<SetMessageText>(tvxHostCallTable, &setMessageText);
  install<SetReplyTo>(tvxHostCallTable, &setReplyTo);
  install<PostMessage>(tvxHostCallTable, &postMessage);
  install<MessageField>(tvxHostCallTable, &messageField);
  install<RunFunction>(tvxHostCallTable, &runFunction);
  install<WaitKey>(tvxHostCallTable, &waitKey);
  install<PollKey>(tvxHostCallTable, &pollKey);
  install<Input>(tvxHostCallTable, &input);
}

FakeMessageBase::~FakeMessageBase() {
  HostCall::install<HostCall::WaitKey>(tvxHostCallTable, originalWaitKey);
  HostCall::install<HostCall::Input>(tvxHostCallTable, originalInput);
  base = nullptr;
}

FakeArea &FakeMessageBase::addArea(int number, const std::string &name) {
  // Creates the area if it is new; otherwise the existing one is renamed and keeps its messages.
  FakeArea &area = areas[number];
  area.name = name;
  return area;
}

FakeMessage FakeMessageBase::message(int32_t number) {
  FakeMessage m;
  m.number = number;
  // The id differs from the number, so code that confuses them finds no match: message 5 has id
  // 1005.
  m.id = 1000 + number;
  m.text = "Text " + std::to_string(number) + "\r";
  return m;
}

void FakeMessageBase::select(int area) {
  // Areas count from 1, eight to a byte, lowest bit first. Area 10 gives bit 9, which is mask 2 in
  // byte 0x2E4.
  int bit = area - 1;
  host.userRecord[0x2E3 + bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
}
