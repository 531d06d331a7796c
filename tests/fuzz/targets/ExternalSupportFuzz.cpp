// The external support file over any text, applied by the real bank against the test host's
// users: the run must end and delete the file, never touch a kbyte balance, leave every user
// that no line names exactly as he was, and pay a positive amount into the named account.
#include "bank/AccountFields.h"
#include "bank/SupportOrder.h"
#include "bank/horavex/BankSession.h"
#include "bank/horavex/ExternalSupport.h"
#include "common/Clock.h"
#include "common/LittleEndian.h"
#include "common/NameCrc.h"
#include "frame/testing/TestHost.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Byte positions inside a host user record, where the name is a text field and the level a 16-bit
// number; extensionSize is the length of one USERSTX.BBS row.
constexpr int nameOffset = 0x04;
constexpr int levelOffset = 0x60;
constexpr int extensionSize = 711;

// The position in this list is the user's number everywhere below: it picks the record, the
// extension row, the index key and the starting balances.
const char *const userNames[] = {"Anna Berg", "Sample User", "John Doe", "Ann Lee"};

// The first line that names the user, as the bank reads the lines; null when none does.
const SupportOrder *orderOf(const std::vector<SupportOrder> &orders, const char *name) {
  // Matching goes by the CRC of the name, and the earliest matching order wins. The pointer leads
  // into the caller's vector, which must not grow while it is in use.
  for (const SupportOrder &order : orders)
    if (order.isFor(nameCrc(name)))
      return &order;
  return nullptr;
}

void fuzzExternalSupport(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  int interest = input.byte();
  uint16_t balance = input.word();
  uint16_t borrowed = input.word();
  std::string text = input.rest();

  Scratch::makeFolder("BANKSUP");
  const std::string home = Scratch::path("BANKSUP");
  // The settings folder, the clock and the INI file must be in place before the session below is
  // built and loads its rules.
  setenv("HORAVEX", home.c_str(), 1);
  setFixedClock({1994, 3, 5, 14, 7, 9});
  const std::string supportPath = home + "/SUPPORT.TXT";
  Scratch::writeFile(
      "BANKSUP/HORAVEX.INI",
      "[General]\nMessageBoard=1\nHideIntroScreen=Yes\nExternalSupport=" + supportPath +
          "\n[OTHERS]\nTimeIntrest=" + std::to_string(interest) + "\nTimeRedemption=31\n");
  Scratch::writeFile("BANKSUP/SUPPORT.TXT", text);

  TestHost host;
  host.setToday(5, 3, 1994);
  host.addLevel(20, 500);
  LittleEndian::storeText(host.configRecord.data() + 239, 61, (home + "/").c_str());
  // User 0 is the one online, so his live record is host.userRecord and not host.users[0]. The
  // set-up, the snapshot and the checks all make this same choice.
  host.userNumber = 0;
  std::string extension, index;
  for (int n = 0; n < 4; ++n) {
    host.users.emplace_back();
    uint8_t *record = n == 0 ? host.userRecord.data() : host.users[n].data();
    LittleEndian::storeText(record + nameOffset, 36, userNames[n]);
    LittleEndian::storeUInt16(record + levelOffset, 20);
    AccountFields account(record);
    // The sum wraps at 16 bits: a balance of 65535 gives the four users 65535, 0, 1 and 2, so both
    // ends of the range can meet in one run.
    account.setCounter(AccountCounter::timeBalance, static_cast<uint16_t>(balance + n));
    account.setCounter(AccountCounter::kbyteBalance, static_cast<uint16_t>(700 + n));
    // Only John Doe can owe time. His payback date, 20 March, lies after the fixed today of 5
    // March.
    account.setCounter(AccountCounter::timeBorrowed, n == 2 ? borrowed : 0);
    if (n == 2 && borrowed != 0)
      account.setTimePaybackDate(Date(20, 3, 94));
    std::string row(extensionSize, '\0');
    std::memcpy(row.data(), userNames[n], std::strlen(userNames[n]));
    extension += row;
    // An index key is eight bytes, with the name's CRC in the first four and zeros in the rest.
    // Keys and extension rows are appended in user order, so entry n of both files belongs to user
    // n.
    uint8_t key[8] = {};
    LittleEndian::storeUInt32(key, nameCrc(userNames[n]));
    index.append(reinterpret_cast<const char *>(key), sizeof key);
  }
  Scratch::writeFile("BANKSUP/USERSTX.BBS", extension);
  Scratch::writeFile("BANKSUP/USERSIDX.BBS", index);
  host.publish();
  std::vector<std::array<uint8_t, 1331>> before = host.users;
  // The copy of host.users lacks the online user's data, so his live record replaces entry 0.
  before[0] = host.userRecord;

  std::vector<SupportOrder> orders;
  size_t start = 0;
  // Text after the first 0x1A, the DOS end-of-file mark, does not count. Without one, find gives
  // npos and the whole text is kept.
  std::string readable = text.substr(0, text.find('\x1a'));
  while (start < readable.size()) {
    size_t end = readable.find('\n', start);
    // The line keeps its line feed; a last line without one runs to the end of the text.
    std::string line = readable.substr(start, end == std::string::npos ? end : end - start + 1);
    std::string clean;
    // Zero bytes must go before c_str() is taken, or the parser would see only the part before the
    // first one. The bytes "A", 0, "B", CR, LF become "AB", LF.
    for (char c : line)
      if (c != '\r' && c != 0)
        clean += c;
    SupportOrder order;
    if (order.parse(clean.c_str()))
      orders.push_back(order);
    start = end == std::string::npos ? readable.size() : end + 1;
  }

  {
    // The inner block ends the session before the clock is reset and the records are compared, so
    // whatever its destructor does is covered too.
    BankSession session("C:\\HORAVEX.SO");
    session.loadRules();
    runExternalSupport(session);
  }
  setClockSource(nullptr);

  FUZZ_CHECK(!Scratch::exists("BANKSUP/SUPPORT.TXT"), "the support file is left after its run");
  for (int n = 0; n < 4; ++n) {
    const uint8_t *after = n == 0 ? host.userRecord.data() : host.users[n].data();
    AccountView was(before[n].data());
    AccountView now(after);
    FUZZ_CHECK(now.kbyteBalance() == was.kbyteBalance(),
               std::string("the kbytes of ") + userNames[n] + " changed");
    // When several lines name one user, only the first sets what is expected. A negative amount
    // has no balance rule here, just the kbyte check above.
    const SupportOrder *order = orderOf(orders, userNames[n]);
    if (order == nullptr) {
      FUZZ_CHECK(std::memcmp(after, before[n].data(), before[n].size()) == 0,
                 std::string(userNames[n]) + " changed without an order");
      continue;
    }
    // A payment is taken in full and capped at what the balance holds.
    if (order->amount > 0)
      FUZZ_CHECK(now.timeBalance() ==
                     std::min<int64_t>(int64_t{was.timeBalance()} + order->amount, 65535),
                 std::string("the payment to ") + userNames[n] + " went wrong");
    // Time balance and borrowed time are compared here, not the whole record.
    if (order->amount == 0)
      FUZZ_CHECK(now.timeBalance() == was.timeBalance() && now.timeBorrowed() == was.timeBorrowed(),
                 std::string("an order of 0 changed ") + userNames[n]);
  }
}

FuzzRegistration registration("external_support", fuzzExternalSupport);

} // namespace
