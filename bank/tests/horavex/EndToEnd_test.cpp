// horavex.so through the real loader: `tvxhost run` on a demo BBS made by `tvxhost init`, with
// scripted keys. The tests set up accounts in UsersTx.Bbs (where the host takes the bank's
// fields from), and check the saved user record, the exact bytes of Horavex.Bin and the screen
// rendered from the captured output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ScreenGrid.h"
#include "bank/AccountFields.h"
#include "bank/BankbookRecord.h"
#include "common/Clock.h"
#include "common/LittleEndian.h"

namespace {

constexpr int userRecordSize = 1331;
constexpr int extensionRecordSize = 711;
// The demo BBS's caller Anna Koivu: record 1, level 20 (daily kbytes from the level table).
constexpr int anna = 1;
constexpr const char *annaName = "Anna Koivu";
constexpr const char *today = "2026-12-20";
constexpr const char *runTime = "12:34:56"; // the clock of every run stands here
const Date todayDate(20, 12, 126);

std::string buildDirectory() {
  const char *build = std::getenv("TVX_BUILD_DIR");
  return build != nullptr ? build : "";
}

// Runs a program with its words; the exit code, or -1 when it could not run.
int runProgram(const std::vector<std::string> &words) {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char *> argv;
    for (const std::string &word : words)
      argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, 1);
      close(devNull);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

std::vector<std::uint8_t> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeAt(const std::string &path, std::size_t offset, const std::vector<std::uint8_t> &bytes) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

class EndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    tvxhost_ = buildDirectory() + "/host/tvxhost";
    ASSERT_TRUE(std::filesystem::exists(tvxhost_)) << tvxhost_ << " is not built";
    ASSERT_TRUE(std::filesystem::exists(buildDirectory() + "/modules/horavex.so"));
    char pattern[] = "/tmp/horavex-bbs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    bbs_ = directory_ + "/bbs";
    ASSERT_EQ(runProgram({tvxhost_, "init", bbs_}), 0);
    // The exact bankbook bytes checked are those of the test's runs: the demo's history goes.
    std::filesystem::remove(bbs_ + "/Horavex.Bin");
    unsetenv("HORAVEX");
    setClockSource(nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string path(const char *name) const { return bbs_ + "/" + name; }

  // Anna's UsersTx.Bbs record, changed by edit before the run.
  template <typename Edit> void editAccount(Edit edit) {
    std::vector<std::uint8_t> all = readFile(path("UsersTx.Bbs"));
    ASSERT_GE(all.size(), static_cast<std::size_t>((anna + 1) * extensionRecordSize));
    std::vector<std::uint8_t> record(all.begin() + anna * extensionRecordSize,
                                     all.begin() + (anna + 1) * extensionRecordSize);
    AccountFields fields(record.data(), AccountLayout::extensionRecord);
    edit(fields);
    writeAt(path("UsersTx.Bbs"), anna * extensionRecordSize, record);
  }

  // Anna's user record as the host saved it.
  std::vector<std::uint8_t> savedUser() const {
    std::vector<std::uint8_t> all = readFile(path("Users.Tvx"));
    if (all.size() < static_cast<std::size_t>((anna + 1) * userRecordSize))
      return std::vector<std::uint8_t>(userRecordSize, 0);
    return std::vector<std::uint8_t>(all.begin() + anna * userRecordSize,
                                     all.begin() + (anna + 1) * userRecordSize);
  }

  // Runs horavex for Anna; words follow the module name.
  void runBank(const std::string &keys, const std::vector<std::string> &words = {},
               int minutes = 60, int nextEvent = -1) {
    std::vector<std::string> command{tvxhost_,
                                     "run",
                                     "--dir",
                                     bbs_,
                                     "--user",
                                     annaName,
                                     "--keys",
                                     keys,
                                     "--capture",
                                     directory_ + "/capture",
                                     "--quiet",
                                     "--today",
                                     today,
                                     "--now",
                                     runTime,
                                     "--time",
                                     std::to_string(minutes),
                                     "horavex"};
    if (nextEvent >= 0)
      command.insert(command.end() - 1, {"--next-event", std::to_string(nextEvent)});
    command.insert(command.end(), words.begin(), words.end());
    ASSERT_EQ(runProgram(command), 0);
    std::vector<std::uint8_t> bytes = readFile(directory_ + "/capture");
    capture_.assign(bytes.begin(), bytes.end());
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

  std::string tvxhost_;
  std::string directory_;
  std::string bbs_;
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
