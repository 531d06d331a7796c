// horavex.so through the real loader: `tvxhost run` on a demo BBS made by `tvxhost init`, with
// scripted keys. The tests set up accounts in UsersTx.Bbs (where the host takes the bank's
// fields from), and check the saved user record, the exact bytes of Horavex.Bin and the screen
// rendered from the captured output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ScreenGrid.h"
#include "DemoBbs.h"
#include "bank/AccountFields.h"
#include "common/BankbookRecord.h"
#include "common/Clock.h"

namespace {

// The demo BBS's caller Anna Koivu: record 1, level 20 (daily kbytes from the level table).
constexpr int anna = 1;
constexpr const char *annaName = "Anna Koivu";
constexpr const char *today = "2026-12-20";
constexpr const char *runTime = "12:34:56"; // the clock of every run stands here
const Date todayDate(20, 12, 126);

std::vector<std::uint8_t> readFile(const std::string &path) {
  return readFileBytes(path);
}

class EndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(bbs_.create());
    setClockSource(nullptr);
  }

  std::string path(const char *name) const { return bbs_.path(name); }

  // Anna's UsersTx.Bbs record, changed by edit before the run.
  template <typename Edit> void editAccount(Edit edit) { bbs_.editAccount(anna, edit); }

  // Anna's user record as the host saved it.
  std::vector<std::uint8_t> savedUser() const { return bbs_.savedUser(anna); }

  // Runs horavex for Anna; words follow the module name.
  void runBank(const std::string &keys, const std::vector<std::string> &words = {},
               int minutes = 60, int nextEvent = -1) {
    std::vector<std::string> options{"--now", runTime};
    if (nextEvent >= 0)
      options.insert(options.end(), {"--next-event", std::to_string(nextEvent)});
    ASSERT_EQ(bbs_.runBank(annaName, keys, words, minutes, options), 0);
    capture_ = bbs_.capture;
  }

  // The exact bytes of a record Anna's run wrote: the run's --today and --now stand in it.
  void expectRecord(const std::uint8_t *bytes, std::uint16_t amount, std::uint16_t type) {
    BankbookRecord expected;
    expected.setUserName(annaName);
    expected.setAmount(amount);
    expected.setType(type);
    BankbookRecord actual;
    std::memcpy(actual.bytes(), bytes, BankbookRecord::size);
    Time time;
    time.set(12, 34, 56);
    expected.setDate(todayDate);
    expected.setTime(time);
    EXPECT_EQ(std::memcmp(actual.bytes(), expected.bytes(), BankbookRecord::size), 0)
        << "type " << type;
  }

  DemoBbs bbs_;
  std::string capture_;
};

TEST_F(EndToEnd, DepositThroughTheMenu) {
  editAccount([](AccountFields &fields) {
    fields.clearCounters();
    fields.setTimeBalance(45);
    fields.setLastUsedDate(todayDate);
  });
  runBank("\\rDT30\\rQ"); // the demo shows the intro screen first
  std::vector<std::uint8_t> user = savedUser();
  AccountView account(user.data());
  EXPECT_EQ(account.timeBalance(), 75);
  EXPECT_EQ(account.timeDepositedToday(), 30);
  EXPECT_TRUE(account.lastUsedDate() == todayDate);

  std::vector<std::uint8_t> bankbook = readFile(path("Horavex.Bin"));
  ASSERT_EQ(bankbook.size(), 2u * BankbookRecord::size);
  expectRecord(bankbook.data(), 0, bankbookSessionStart);
  expectRecord(bankbook.data() + BankbookRecord::size, 30, bankbookDepositTime);

  ScreenGrid screen(capture_);
  EXPECT_EQ(screen.text(19, 2, 42), "Horavex v2.00 \xc4 Talvenix Advanced TimeBank");
  EXPECT_NE(screen.row(4).find("Account for Anna Koivu"), std::string::npos);
  EXPECT_EQ(screen.text(33, 6, 5), "   75");
  EXPECT_EQ(screen.text(33, 7, 5), "   30");
  EXPECT_EQ(screen.text(33, 15, 5), "   30"); // the time left after the deposit
  EXPECT_EQ(screen.text(31, 20, 19), "Select ([?] = Help)");
  EXPECT_EQ(screen.text(3, 17, 7), "\xb3 Depos");
}

TEST_F(EndToEnd, ForcedRepaymentInCheckMode) {
  editAccount([](AccountFields &fields) {
    fields.clearCounters();
    fields.setTimeBorrowed(100);
    fields.setTimeBalance(50);
    fields.setTimePaybackDate(Date(19, 12, 126));
    fields.setLastUsedDate(Date(1, 12, 126));
  });
  runBank("\\r", {"CHECK"}, 30);
  std::vector<std::uint8_t> user = savedUser();
  AccountView account(user.data());
  EXPECT_EQ(account.timeBalance(), 0);
  EXPECT_EQ(account.timeBorrowed(), 30);
  EXPECT_TRUE(account.timePaybackDate() == Date(19, 12, 126));
  EXPECT_TRUE(account.lastUsedDate() == todayDate);
  EXPECT_NE(capture_.find("The bank is taking \x03"
                          "20 \x07minutes from your available time!"),
            std::string::npos);
  EXPECT_NE(capture_.find("You still have to pay \x03"
                          "30 \x07minutes to the bank!"),
            std::string::npos);

  std::vector<std::uint8_t> bankbook = readFile(path("Horavex.Bin"));
  ASSERT_EQ(bankbook.size(), 2u * BankbookRecord::size);
  expectRecord(bankbook.data(), 0, bankbookSessionStart);
  expectRecord(bankbook.data() + BankbookRecord::size, 70, bankbookForcedRepayTime);
}

TEST_F(EndToEnd, DepositModeFromTheCommandLineAndTheDailyReset) {
  editAccount([](AccountFields &fields) {
    fields.clearCounters();
    fields.setTimeDepositedToday(50); // yesterday's: reset before the offer
    fields.setTimeWithdrawnToday(9);
    fields.setLastUsedDate(Date(19, 12, 126));
  });
  runBank("Y\\r", {"DEPOSIT"}, 40);
  std::vector<std::uint8_t> user = savedUser();
  AccountView account(user.data());
  // The level allows 60 minutes a day; 35 of the 40 left may go in.
  EXPECT_EQ(account.timeBalance(), 35);
  EXPECT_EQ(account.timeDepositedToday(), 35);
  EXPECT_EQ(account.timeWithdrawnToday(), 0);
  EXPECT_TRUE(account.lastUsedDate() == todayDate);
  EXPECT_NE(capture_.find("You have \x03"
                          "35 \x07minutes left to deposit for today."),
            std::string::npos);
  std::vector<std::uint8_t> bankbook = readFile(path("Horavex.Bin"));
  ASSERT_GE(bankbook.size(), 2u * BankbookRecord::size);
  expectRecord(bankbook.data(), 0, bankbookSessionStart);
  expectRecord(bankbook.data() + BankbookRecord::size, 35, bankbookDepositTime);
}

TEST_F(EndToEnd, LoanPurchaseAndWithdrawalWithTheRulesOfTheProfile) {
  std::ofstream(path("Horavex.Ini"), std::ios::binary | std::ios::trunc)
      << "[General]\r\nHideIntroScreen=Yes\r\n[LEVEL 20]\r\nMaxTimeBalance=1440\r\n"
         "MaxTimeWithdraw=1440\r\nMaxTimeLoan=1440\r\nTimeIntrest=10\r\nTimeRedemption=31\r\n"
         "CostPerMinute=20\r\n";
  editAccount([](AccountFields &fields) {
    fields.clearCounters();
    fields.setKbyteBalance(99);
    fields.setLastUsedDate(todayDate);
    fields.setTimePaybackDate(Date());
    fields.setKbytePaybackDate(Date());
  });
  // A loan of 100 minutes, all 4 minutes the 99 kbytes buy, then as much as the next event
  // allows: 60 - 50 - 5 = 5 minutes.
  runBank("OT100\rBT4\rWT5\rQ", {}, 50, 60);
  std::vector<std::uint8_t> user = savedUser();
  AccountView account(user.data());
  EXPECT_EQ(account.timeBorrowed(), 110);
  EXPECT_TRUE(account.timePaybackDate() == Date(20, 1, 127));
  EXPECT_EQ(account.kbyteBalance(), 19);
  EXPECT_EQ(account.timeBalance(), 99); // 100 + 4 - 5
  EXPECT_EQ(account.timeWithdrawnToday(), 5);
  EXPECT_NE(capture_.find("withdraw (between 0 and 5)? "), std::string::npos);

  std::vector<std::uint8_t> bankbook = readFile(path("Horavex.Bin"));
  ASSERT_EQ(bankbook.size(), 4u * BankbookRecord::size);
  expectRecord(bankbook.data(), 0, bankbookSessionStart);
  expectRecord(bankbook.data() + 1 * BankbookRecord::size, 100, bankbookLendTime);
  expectRecord(bankbook.data() + 2 * BankbookRecord::size, 4, bankbookBuyTime);
  expectRecord(bankbook.data() + 3 * BankbookRecord::size, 5, bankbookWithdrawTime);

  ScreenGrid screen(capture_);
  EXPECT_EQ(screen.text(33, 10, 5), "  110");
  EXPECT_EQ(screen.text(33, 11, 5), "   31");
  EXPECT_EQ(screen.text(74, 6, 5), "   19");
  EXPECT_EQ(screen.text(33, 13, 5), "    0"); // nothing more before the event
}

TEST_F(EndToEnd, UnknownWordDoesNothingButTheDailyReset) {
  editAccount([](AccountFields &fields) {
    fields.clearCounters();
    fields.setTimeBalance(12);
    fields.setKbytesDepositedToday(40);
    fields.setLastUsedDate(Date(19, 12, 126));
  });
  runBank("", {"HELLO"});
  EXPECT_TRUE(capture_.empty());
  std::vector<std::uint8_t> user = savedUser();
  AccountView account(user.data());
  EXPECT_EQ(account.timeBalance(), 12);
  EXPECT_EQ(account.kbytesDepositedToday(), 0);
  EXPECT_TRUE(account.lastUsedDate() == Date(19, 12, 126));
  EXPECT_FALSE(std::filesystem::exists(path("Horavex.Bin")));
}

} // namespace
