// Every operation of the bank that adds to a counter, run through `tvxhost run` on a demo BBS
// against an account near the top of the unsigned 16-bit range: an amount that would pass 65535
// is refused with its message and changes nothing (the giver keeps his minutes, the bankbook gets
// no transaction), an amount that just fits goes through, and an external support order is
// capped at 65535 with a line that says what was not booked.
#include "DemoBbs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "bank/BankError.h"
#include "common/BankbookRecord.h"

namespace {

// One level for everybody (OTHERS), with maxima that leave the 16-bit range as the only limit.
constexpr const char *generousRules = "[General]\r\n"
                                      "MessageBoard = 1\r\n"
                                      "ExternalSupport = C:\\EXTERN.TXT\r\n"
                                      "HideIntroScreen = Yes\r\n"
                                      "[OTHERS]\r\n"
                                      "MaxTimeBalance = 65535\r\n"
                                      "MaxTimeDeposit = 65535\r\n"
                                      "MaxTimeWithdraw = 65535\r\n"
                                      "MaxTimeLoan = 1440\r\n"
                                      "TimeRedemption = 14\r\n"
                                      "TimeIntrest = 10\r\n"
                                      "CostPerMinute = 2\r\n"
                                      "CanTransferTime = Yes\r\n"
                                      "MaxKbyteBalance = 65535\r\n"
                                      "MaxKbyteDeposit = 65535\r\n"
                                      "MaxKbyteWithdraw = 65535\r\n"
                                      "MaxKbyteLoan = 1440\r\n"
                                      "KbyteRedemption = 14\r\n"
                                      "KbyteIntrest = 10\r\n"
                                      "CostPerKByte = 2\r\n"
                                      "CanTransferKbyte = Yes\r\n"
                                      "WriteTransferMsg = No\r\n";

struct Case {
  const char *what;
  const char *user; // who runs the bank
  std::function<void(AccountFields &)> anna;
  std::function<void(AccountFields &)> mikko;
  const char *keys;
  const char *supportFile; // Extern.Txt, or null
  const char *extraRules;  // appended to OTHERS
  int checked;             // whose counter is checked: DemoBbs::anna or mikko
  AccountCounter counter;
  std::uint16_t expected;
  std::uint16_t otherExpected; // the same counter of the other one of the two
  const char *text;            // expected in what the bank sent, or null
  bool refused;                // the bankbook then holds session starts only
};

using Edit = std::function<void(AccountFields &)>;

// What an account starts with: minutes, kbytes, both, or also a counter of its own.
Edit minutes(std::uint16_t value) {
  return [value](AccountFields &f) { f.setTimeBalance(value); };
}
Edit kbytes(std::uint16_t value) {
  return [value](AccountFields &f) { f.setKbyteBalance(value); };
}
Edit minutesAndKbytes(std::uint16_t time, std::uint16_t kbyte) {
  return [time, kbyte](AccountFields &f) {
    f.setTimeBalance(time);
    f.setKbyteBalance(kbyte);
  };
}
Edit minutesAnd(std::uint16_t time, AccountCounter counter, std::uint16_t value) {
  return [time, counter, value](AccountFields &f) {
    f.setTimeBalance(time);
    f.setCounter(counter, value);
  };
}

// User n's counter in UsersTx.Bbs, which the host keeps in step with every record it stores.
std::uint16_t extensionCounter(const DemoBbs &bbs, int n, AccountCounter counter) {
  std::vector<std::uint8_t> all = DemoBbs::readFile(bbs.path("UsersTx.Bbs"));
  if (all.size() < static_cast<std::size_t>((n + 1) * DemoBbs::extensionRecordSize))
    return 0;
  return AccountView(all.data() + n * DemoBbs::extensionRecordSize, AccountLayout::extensionRecord)
      .counter(counter);
}

} // namespace

TEST(CounterLimits, NoOperationPushesACounterPast65535) {
  const std::string counterFull = bankErrorMessage(CounterFull);
  const std::string receiverFull = bankErrorMessage(ReceiverFull);
  const std::string illegal = bankErrorMessage(IllegalValue);
  const int anna = DemoBbs::anna;
  const int mikko = DemoBbs::mikko;
  const Case cases[] = {
      {"transfer of time to a nearly full receiver", "Anna Koivu", minutes(50), minutes(65530),
       "TT30\\rMikko\\rA\\rQ", nullptr, "", mikko, AccountCounter::timeBalance, 65530, 50,
       receiverFull.c_str(), true},
      {"transfer of time that just fills the receiver", "Anna Koivu", minutes(50), minutes(65530),
       "TT5\\rMikko\\rA\\rQ", nullptr, "", mikko, AccountCounter::timeBalance, 65535, 45, nullptr,
       false},
      {"transfer of kbytes to a nearly full receiver", "Anna Koivu", kbytes(600), kbytes(65000),
       "TK536\\rMikko\\rA\\rQ", nullptr, "", mikko, AccountCounter::kbyteBalance, 65000, 600,
       receiverFull.c_str(), true},
      {"buying time", "Anna Koivu", minutesAndKbytes(65530, 100), Edit(), "BT10\\r\\rQ", nullptr,
       "", anna, AccountCounter::timeBalance, 65530, 0, counterFull.c_str(), true},
      {"buying kbytes", "Anna Koivu", minutesAndKbytes(100, 65530), Edit(), "BK10\\r\\rQ", nullptr,
       "", anna, AccountCounter::kbyteBalance, 65530, 0, counterFull.c_str(), true},
      {"buying time that just fills the balance", "Anna Koivu", minutesAndKbytes(65530, 100),
       Edit(), "BT5\\rQ", nullptr, "", anna, AccountCounter::timeBalance, 65535, 0, nullptr, false},
      {"borrowing time", "Anna Koivu", minutes(65530), Edit(), "OT100\\r\\rQ", nullptr, "", anna,
       AccountCounter::timeBalance, 65530, 0, counterFull.c_str(), true},
      {"borrowing kbytes", "Anna Koivu", kbytes(65500), Edit(), "OK100\\r\\rQ", nullptr, "", anna,
       AccountCounter::kbyteBalance, 65500, 0, counterFull.c_str(), true},
      {"borrowing with a debt past 65535", "Anna Koivu", Edit(), Edit(), "OT6000\\r\\rQ", nullptr,
       "TimeIntrest = 6000\r\nMaxTimeLoan = 9999\r\n", anna, AccountCounter::timeBorrowed, 0, 0,
       counterFull.c_str(), true},
      {"depositing time: the most offered is the room left", "Anna Koivu", minutes(65530), Edit(),
       "DT10\\r\\rQ", nullptr, "", anna, AccountCounter::timeBalance, 65530, 0, illegal.c_str(),
       true},
      {"depositing kbytes: the most offered is the room left", "Anna Koivu", kbytes(65530), Edit(),
       "DK10\\r\\rQ", nullptr, "", anna, AccountCounter::kbyteBalance, 65530, 0, illegal.c_str(),
       true},
      {"withdrawing with the day's count near the top", "Anna Koivu",
       minutesAnd(100, AccountCounter::timeWithdrawnToday, 65530), Edit(), "WT10\\r\\rQ", nullptr,
       "", anna, AccountCounter::timeWithdrawnToday, 65530, 0, illegal.c_str(), true},
      {"the sysop setting a counter past 65535", "Sysop", minutes(7), Edit(),
       "SAnna\\rA065536\\r\\rQQ", nullptr, "", anna, AccountCounter::timeBalance, 7, 0,
       illegal.c_str(), true},
      {"an external support order is capped", "Mikko Laine", minutes(65000), minutes(40), "\\rQ",
       "anna koivu:+1000\r\n", "", anna, AccountCounter::timeBalance, 65535, 40,
       "The account of \x03"
       "Anna Koivu\x06 can't hold more than 65535: \x03"
       "465\x06 minutes are not deposited!",
       false},
      {"an order beyond 16 bits is taken in full, not by its low bits", "Mikko Laine", minutes(10),
       minutes(40), "\\rQ", "anna koivu:+70000\r\n", "", anna, AccountCounter::timeBalance, 65535,
       40,
       "Deposited \x03"
       "65525 \x06minutes",
       false},
      {"an external charge whose loan would pass 65535", "Mikko Laine",
       minutesAnd(0, AccountCounter::timeBorrowed, 65000), minutes(40), "\\rQ",
       "anna koivu:-1000\r\n", "", anna, AccountCounter::timeBorrowed, 65535, 0,
       "The debt of \x03"
       "Anna Koivu\x06 can't grow past 65535: \x03"
       "565\x06 minutes are not lent!",
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    DemoBbs bbs;
    ASSERT_TRUE(bbs.create());
    std::string rules = std::string(generousRules) + c.extraRules;
    std::ofstream(bbs.path("Horavex.Ini"), std::ios::binary | std::ios::trunc) << rules;
    std::remove(bbs.path("Horavex.Bin").c_str());
    for (int n : {anna, mikko})
      bbs.editAccount(n, [&](AccountFields &fields) {
        fields.clearCounters();
        fields.setTimePaybackDate(Date());
        fields.setKbytePaybackDate(Date());
        fields.setLastUsedDate(Date(20, 12, 126));
        if (n == anna && c.anna)
          c.anna(fields);
        if (n == mikko && c.mikko)
          c.mikko(fields);
      });
    if (c.supportFile != nullptr)
      std::ofstream(bbs.path("Extern.Txt"), std::ios::binary) << c.supportFile;

    ASSERT_EQ(bbs.runBank(c.user, c.keys), 0);
    int other = c.checked == anna ? mikko : anna;
    EXPECT_EQ(extensionCounter(bbs, c.checked, c.counter), c.expected);
    EXPECT_EQ(extensionCounter(bbs, other, c.counter), c.otherExpected);
    if (c.text != nullptr) {
      EXPECT_NE(bbs.capture.find(c.text), std::string::npos) << bbs.capture;
    }
    if (c.refused) {
      for (const BankbookRecord &record : bbs.bankbook())
        EXPECT_EQ(record.type(), bankbookSessionStart) << "a transaction was booked";
    }
  }
}
