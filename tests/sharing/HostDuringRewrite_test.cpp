// The host's real writers against HoraUtil's rewrites: while CLR or CVT holds UsersTx.Bbs, a
// deposit saved by `tvxhost run` and a sysop's `tvxhost user set-level` wait, and then land in
// the rewritten file; and with two spellings of the user file side by side the host and HoraUtil
// work on the same one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bank/AccountFields.h"
#include "common/BankbookRecord.h"
#include "common/Date.h"
#include "horautil/ClearCommand.h"
#include "horautil/Console.h"
#include "horautil/ConvertCommand.h"
#include "horautil/RatsRecord.h"
#include "horautil/UtilityContext.h"
#include "host/core/BbsFolder.h"
#include "host/storage/users/UserBase.h"
#include "testkit/DemoBoard.h"
#include "testkit/Program.h"

namespace {

constexpr int extensionSize = 711;
constexpr const char *anna = "Anna Koivu";
constexpr const char *mikko = "Mikko Laine";
constexpr const char *today = "2024-03-15";
const Date todayDate(15, 3, 124);

std::vector<std::uint8_t> readFile(const std::string &path) {
  return readFileBytes(path);
}

void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  writeFileBytes(path, bytes);
}

// Starts a program with its words, its output thrown away; the pid.
pid_t startQuietly(const std::vector<std::string> &words) {
  ProgramStart how;
  how.keepErrors = false;
  return startProgram(words, how);
}

class HostDuringRewrite : public ::testing::Test {
protected:
  void SetUp() override {
    tvxhost_ = hostProgram();
    horautil_ = buildDirectory() + "/horautil/horautil";
    ASSERT_TRUE(std::filesystem::exists(modulePath("horavex")));
    output_ = std::fopen("/dev/null", "w");
    ASSERT_NE(output_, nullptr);
    console_ = Console(output_, output_);
    makeBbs();
  }
  void TearDown() override { std::fclose(output_); }

  // A new demo BBS, mapped as drive C: and named by TALVENIX and HORAVEX.
  void makeBbs() {
    boards_.push_back(std::make_unique<DemoBoard>());
    ASSERT_TRUE(boards_.back()->create());
    bbs_ = boards_.back()->folder();
    setenv("TVX_DRIVES", ("C=" + bbs_).c_str(), 1);
    setenv("TALVENIX", "C:\\", 1);
    setenv("HORAVEX", "C:\\", 1);
  }

  std::string path(const char *name) const { return bbs_ + "/" + name; }

  int userNumber(const char *name) {
    UserBase base{BbsFolder(bbs_)};
    return base.find(name);
  }
  // The user as the host reads him (the bank's fields from UsersTx.Bbs).
  BbsUser user(const char *name) {
    UserBase base{BbsFolder(bbs_)};
    BbsUser found;
    EXPECT_TRUE(base.read(base.find(name), found)) << name;
    return found;
  }

  // Every UsersTx.Bbs record gets this time balance, as if earlier calls had saved it.
  void setEveryBalance(const std::string &extensionPath, std::uint16_t balance) {
    std::vector<std::uint8_t> bytes = readFile(extensionPath);
    for (std::size_t at = 0; at + extensionSize <= bytes.size(); at += extensionSize) {
      AccountFields fields(bytes.data() + at, AccountLayout::extensionRecord);
      fields.clearCounters();
      fields.setTimeBalance(balance);
      fields.setLastUsedDate(todayDate);
    }
    writeFile(extensionPath, bytes);
  }

  // A deposit of minutes through the time bank, saved by the host.
  std::vector<std::string> deposit(const char *name, int minutes) const {
    return {tvxhost_,   "run",     "--dir",  bbs_,
            "--user",   name,      "--keys", "\\rDT" + std::to_string(minutes) + "\\rQ",
            "--quiet",  "--today", today,    "--now",
            "12:00:00", "horavex"};
  }

  UtilityContext context() {
    UtilityContext context(console_);
    context.userDirectory = "C:\\";
    context.bankDirectory = "C:\\";
    context.today = todayDate;
    return context;
  }

  std::string tvxhost_, horautil_, bbs_;
  std::vector<std::unique_ptr<DemoBoard>> boards_;
  std::FILE *output_ = nullptr;
  Console console_{nullptr, nullptr};
};

TEST_F(HostDuringRewrite, HostWritesDuringClearAndConvertWaitAndLandInTheNewFile) {
  struct Case {
    const char *command;
    std::uint16_t annaAfterRewrite; // before her deposit of 10
    std::uint16_t othersAfterRewrite;
  } cases[] = {{"CLR", 0, 0}, {"CVT", 500, 45}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    makeBbs();
    setEveryBalance(path("UsersTx.Bbs"), 45);
    // The RATS database gives Anna 500 minutes.
    std::vector<std::uint8_t> rats(RatsRecord::size, 0);
    rats[0] = static_cast<std::uint8_t>(std::string(anna).size());
    std::copy_n(anna, rats[0], rats.begin() + 1);
    rats[RatsRecord::timeBalanceOffset] = 500 & 0xFF;
    rats[RatsRecord::timeBalanceOffset + 1] = 500 >> 8;
    rats[RatsRecord::yearOffset] = 2024 & 0xFF;
    rats[RatsRecord::yearOffset + 1] = 2024 >> 8;
    rats[RatsRecord::monthOffset] = 3;
    rats[RatsRecord::dayOffset] = 15;
    writeFile(path("Rats.Dat"), rats);

    // While the rewrite holds UsersTx.Bbs (at its first record), Anna saves a deposit and the
    // sysop changes Mikko's level, each in a host process of its own.
    pid_t depositing = -1, leveling = -1;
    bool waited = false;
    UtilityContext utility = context();
    utility.onRecord = [&](std::int32_t index) {
      if (index != 0)
        return;
      depositing = startQuietly(deposit(anna, 10));
      leveling =
          startQuietly({tvxhost_, "user", "--dir", bbs_, "set-level", mikko, "--level", "77"});
      usleep(1500 * 1000);
      waited = stillRunning(depositing) && stillRunning(leveling);
    };
    std::string ratsPath = "C:\\";
    char *options[] = {ratsPath.data()};
    bool done = std::string(c.command) == "CLR" ? clearAccounts(utility)
                                                : convertRatsAccounts(utility, 1, options);
    EXPECT_TRUE(done);
    EXPECT_EQ(waitForExit(depositing), 0);
    EXPECT_EQ(waitForExit(leveling), 0);
    EXPECT_TRUE(waited) << "a host writer did not wait for the rewrite";

    // The deposit went onto the rewritten account, the level change kept the rewrite's values.
    BbsUser annaNow = user(anna);
    EXPECT_EQ(AccountView(annaNow.data()).timeBalance(), c.annaAfterRewrite + 10);
    BbsUser mikkoNow = user(mikko);
    EXPECT_EQ(mikkoNow.level(), 77);
    EXPECT_EQ(AccountView(mikkoNow.data()).timeBalance(), c.othersAfterRewrite);
    // The user file and UsersTx.Bbs agree for both.
    std::vector<std::uint8_t> extension = readFile(path("UsersTx.Bbs"));
    for (const char *name : {anna, mikko}) {
      int number = userNumber(name);
      ASSERT_GE(number, 0);
      AccountView stored(extension.data() + number * extensionSize, AccountLayout::extensionRecord);
      EXPECT_EQ(stored.timeBalance(), AccountView(user(name).data()).timeBalance()) << name;
    }
    std::vector<std::uint8_t> bankbook = readFile(path("Horavex.Bin"));
    ASSERT_EQ(bankbook.size() % BankbookRecord::size, 0u);
    ASSERT_GE(bankbook.size(), BankbookRecord::size);
    BankbookRecord last;
    std::copy_n(bankbook.end() - BankbookRecord::size, BankbookRecord::size, last.bytes());
    EXPECT_STREQ(last.userName().text(), anna);
    EXPECT_EQ(last.amount(), 10);
  }
}

TEST_F(HostDuringRewrite, WithTwoSpellingsOfTheUserFileHostAndHoraUtilUseTheSameOne) {
  // Beside the host's UsersTx.Bbs a copy spelt USERSTX.BBS: by the one rule (the first spelling
  // in byte order) that is the file for everybody.
  std::filesystem::copy_file(path("UsersTx.Bbs"), path("USERSTX.BBS"));
  setEveryBalance(path("USERSTX.BBS"), 45);
  setEveryBalance(path("UsersTx.Bbs"), 7);
  const std::vector<std::uint8_t> otherSpelling = readFile(path("UsersTx.Bbs"));
  EXPECT_EQ(AccountView(user(anna).data()).timeBalance(), 45);

  // HoraUtil clears the accounts, then the host saves a deposit: the deposit lands on the
  // cleared account.
  ASSERT_EQ(waitForExit(startQuietly({horautil_, "CLR"})), 0);
  ASSERT_EQ(waitForExit(startQuietly(deposit(anna, 10))), 0);
  EXPECT_EQ(AccountView(user(anna).data()).timeBalance(), 10);
  EXPECT_EQ(AccountView(user(mikko).data()).timeBalance(), 0);
  std::vector<std::uint8_t> chosen = readFile(path("USERSTX.BBS"));
  int number = userNumber(anna);
  ASSERT_GE(number, 0);
  EXPECT_EQ(AccountView(chosen.data() + number * extensionSize, AccountLayout::extensionRecord)
                .timeBalance(),
            10);
  EXPECT_EQ(readFile(path("UsersTx.Bbs")), otherSpelling);
}

} // namespace
