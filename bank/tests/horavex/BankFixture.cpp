/*
 * Runs the bank in the test's own process and keeps what is needed to look at its screen later.
 * SetUp puts a recorder in the host table's wait-key entry and fills the host's records; run feeds
 * keys and command words to horavexMain, then lets the host close the session. The recorder notes
 * how long the output was at each wait, and the screen functions render the output up to that
 * length. It is a plain function without an object, so it finds the host and the fixture through
 * file-level pointers, which allow one active fixture at a time.
 */
#include "BankFixture.h"

#include "testkit/DemoBoard.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bank/Bankbook.h"
#include "bank/horavex/BankModes.h"
#include "common/Clock.h"
#include "common/LittleEndian.h"
#include "common/NameCrc.h"
#include "common/String.h"
#include "contract/HostCallTable.h"
#include "contract/PluginHeader.h"

namespace {

// Every HostWaitKey call: the key set and how much output stood before it.
struct WaitPoint {
  std::string keys;
  std::size_t outputLength;
};
// Waits pile up over all runs of one test, as SetUp alone empties the list. Once a test clears the
// host's output, the lengths of earlier waits no longer match it.
std::vector<WaitPoint> waitPoints;
HostCall::WaitKeyFunction *originalWaitKey = nullptr;
TestHost *currentHost = nullptr;

BankFixture *currentFixture = nullptr;

// The wait is recorded before onWait and the real call, so its screen is the one the caller looked
// at when asked, and onWait gets the index of the entry just pushed.
int16_t recordingWaitKey(const char *keys) {
  waitPoints.push_back({keys != nullptr ? keys : "", currentHost->output().size()});
  if (currentFixture != nullptr && currentFixture->onWait)
    currentFixture->onWait(static_cast<int>(waitPoints.size()) - 1);
  return originalWaitKey(keys);
}

} // namespace

void BankFixture::SetUp() {
  waitPoints.clear();
  currentHost = &host_;
  currentFixture = this;
  // The real entry must be read before the next statement overwrites it, because the recorder
  // forwards to it for the key.
  originalWaitKey =
      reinterpret_cast<HostCall::WaitKeyFunction *>(tvxHostCallTable[HostCall::WaitKey]);
  tvxHostCallTable[HostCall::WaitKey] = reinterpret_cast<uintptr_t>(&recordingWaitKey);
  home_ = homeFolder_.path();
  ASSERT_FALSE(home_.empty());
  // The screen files the bank shows lie in the BBS folder, where the host looks for them.
  host_.bbsDirectory = home_;
  setenv("HORAVEX", home_.c_str(), 1);
  setFixedClock({1994, 3, 5, 14, 7, 9});
  host_.setToday(5, 3, 1994);
  host_.addLevel(10, 100);
  host_.addLevel(callerLevel, dailyKbytes);
  host_.addLevel(50, 2000);
  setName("Anna Berg");
  LittleEndian::storeUInt16(host_.userRecord.data() + 0x60, callerLevel);
  setTerminalFlags(0x2);
  // Same day as the fixed clock, so the daily reset stays out of the way unless a test sets an
  // older date. Date and setToday take the day first, the clock the year.
  AccountFields(host_.userRecord.data()).setLastUsedDate(Date(5, 3, 94));
  setSysopName("Sam Sysop");
  // The user files lie in the home directory, as the configuration says.
  LittleEndian::storeText(host_.configRecord.data() + 239, 61, (home_ + "/").c_str());
  host_.setTimeLeft(60);
  host_.setMaxTimeLeft(120);
  host_.publish();
  writeProfile("[General]\nMessageBoard=1\nHideIntroScreen=Yes\n");
}

void BankFixture::TearDown() {
  // Stops the recorder from calling onWait on a fixture that is about to be destroyed.
  currentFixture = nullptr;
  setClockSource(nullptr);
  unsetenv("HORAVEX");
}

ScreenGrid BankFixture::screenAtWait(int k) const {
  // With three waits, -1 becomes 2 and -3 becomes 0, while -4 becomes -1 and is reported as a
  // failure with an empty grid.
  int index = k < 0 ? static_cast<int>(waitPoints.size()) + k : k;
  if (index < 0 || index >= static_cast<int>(waitPoints.size())) {
    ADD_FAILURE() << "no wait number " << k;
    return ScreenGrid();
  }
  return ScreenGrid(host_.output().substr(0, waitPoints[index].outputLength));
}

// Looks for a key set of exactly Enter, so a question that accepts Enter among other keys is
// passed over.
ScreenGrid BankFixture::screenAtLastPause() const {
  for (int i = static_cast<int>(waitPoints.size()) - 1; i >= 0; --i)
    if (waitPoints[i].keys == "\r")
      return screenAtWait(i);
  ADD_FAILURE() << "the bank never paused";
  return ScreenGrid();
}

int BankFixture::shownCount(const std::string &text) const {
  int count = 0;
  // Moving on by one character also counts overlapping matches: "aa" stands twice in "aaa".
  for (size_t at = output().find(text); at != std::string::npos; at = output().find(text, at + 1))
    ++count;
  return count;
}

std::vector<std::string> BankFixture::waitKeySets() const {
  std::vector<std::string> sets;
  for (const WaitPoint &point : waitPoints)
    sets.push_back(point.keys);
  return sets;
}

void BankFixture::writeProfile(const std::string &text) {
  std::ofstream out(home_ + "/Horavex.Ini", std::ios::binary | std::ios::trunc);
  out << text;
}

void BankFixture::run(const std::vector<std::string> &words, const std::string &keys) {
  host_.publish();
  host_.setKeys(keys);
  std::vector<std::string> all{"C:\\TX\\HORAVEX.SO"};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<char *> pointers;
  // The pointers lead into the strings of all, so that vector must not change after this loop.
  for (std::string &word : all)
    pointers.push_back(word.data());
  horavexMain(static_cast<int>(pointers.size()), pointers.data());
  // The host's end of the run: the caller's record is stored with the bankbook records staged.
  host_.endRun();
  // The script must fit exactly: a key left over fails here, a key too few fails on the next line.
  EXPECT_EQ(host_.keysLeft(), 0u) << "the run ended before it took every key";
  EXPECT_FALSE(host_.hungUp()) << "the run waited for more keys than the script had";
}

void BankFixture::setKbytesToday(std::int32_t kbytes) {
  LittleEndian::storeInt32(host_.userRecord.data() + 0x374, kbytes);
}

std::int32_t BankFixture::kbytesToday() {
  return LittleEndian::loadInt32(host_.userRecord.data() + 0x374);
}

void BankFixture::setName(const char *name) {
  LittleEndian::storeText(host_.userRecord.data() + 0x04, 36, name);
}

void BankFixture::setSysopName(const char *name) {
  LittleEndian::storeText(host_.configRecord.data() + 0x51, 36, name);
}

void BankFixture::setTerminalFlags(std::uint32_t flags) {
  LittleEndian::storeUInt32(host_.userRecord.data() + 0x260, flags);
}

std::uint32_t BankFixture::terminalFlags() {
  return LittleEndian::loadUInt32(host_.userRecord.data() + 0x260);
}

std::vector<std::uint8_t> BankFixture::bankbookBytes() const {
  return readFileBytes(home_ + "/Horavex.Bin");
}

std::vector<BankbookRecord> BankFixture::bankbook() const {
  return bankbookRecords(home_ + "/Horavex.Bin");
}

std::string errorLine(const char *message) {
  // The literal is split because the E of Error is a hex digit and would be read as part of the
  // escape.
  String text("\x01"
              "Error: \x03");
  text += message;
  text.justify(String::justifyCentre, 80);
  // The screen shows the visible characters only.
  std::string visible;
  // Filtering comes after centring, since justify gets the text with its control bytes still in
  // it.
  for (const char *p = text.text(); *p != 0; ++p)
    if (!((*p >= 1 && *p <= 7) || (*p >= 0x11 && *p <= 0x17)))
      visible += *p;
  return visible;
}

int BankFixture::addUser(const char *name, std::uint16_t level,
                         const std::function<void(AccountFields &)> &edit) {
  int n = static_cast<int>(host_.users.size());
  host_.users.emplace_back();
  // The new user's number is his index. If it equals the caller's number, the edits go to the live
  // record and are copied to the base below.
  std::uint8_t *record = n == host_.userNumber ? host_.userRecord.data() : host_.users[n].data();
  LittleEndian::storeText(record + 0x04, 36, name);
  LittleEndian::storeUInt16(record + 0x60, level);
  AccountFields fields(record);
  if (edit)
    edit(fields);
  // The caller is a user of the base as well: his stored record is the one he logged on with.
  if (n == host_.userNumber)
    host_.users[n] = host_.userRecord;
  return n;
}

AccountFields BankFixture::user(int n) {
  return AccountFields(n == host_.userNumber ? host_.userRecord.data() : host_.users[n].data());
}

std::string BankFixture::userName(int n) {
  const char *name = reinterpret_cast<const char *>(user(n).record() + 0x04);
  // A name that fills all 36 bytes needs no closing zero, so the length is bounded.
  return std::string(name, strnlen(name, 36));
}

// Both files are written in user order, so user 3 has his record at byte 2133 (3 * 711) and his
// key at byte 24 (3 * 8).
void BankFixture::writeUserFiles() {
  std::ofstream extension(home_ + "/UsersTx.Bbs", std::ios::binary | std::ios::trunc);
  std::ofstream index(home_ + "/UsersIdx.Bbs", std::ios::binary | std::ios::trunc);
  for (int n = 0; n < static_cast<int>(host_.users.size()); ++n) {
    std::vector<std::uint8_t> record(711, 0);
    std::string name = userName(n);
    std::memcpy(record.data(), name.c_str(), name.size());
    AccountView from = user(n);
    AccountFields to(record.data(), AccountLayout::extensionRecord);
    // Counters are copied one by one because the extension record uses another layout than the
    // user record.
    for (int i = 0; i < accountCounterCount; ++i)
      to.setCounter(static_cast<AccountCounter>(i), from.counter(static_cast<AccountCounter>(i)));
    to.setLastUsedDate(from.lastUsedDate());
    to.setTimePaybackDate(from.timePaybackDate());
    to.setKbytePaybackDate(from.kbytePaybackDate());
    extension.write(reinterpret_cast<const char *>(record.data()), 711);
    std::uint8_t key[8] = {};
    LittleEndian::storeUInt32(key, nameCrc(name.c_str()));
    index.write(reinterpret_cast<const char *>(key), 8);
  }
}

void BankFixture::appendRecord(const char *name, std::uint16_t amount, std::uint16_t type,
                               const Date &date, const char *otherName) {
  Bankbook file(home_.c_str());
  // A failed assertion leaves this helper but not the calling test, which goes on without the
  // record.
  ASSERT_TRUE(file.open(Bankbook::appendMode));
  file.record = BankbookRecord(name, otherName, amount, type);
  file.record.setDate(date);
  ASSERT_TRUE(file.append());
  file.close();
}
