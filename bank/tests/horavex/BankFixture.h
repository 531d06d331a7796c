#pragma once
// The time bank run in process against the test host: a caller with an account, a level table,
// today's date, a home directory of its own (HORAVEX) with a Horavex.Ini, and the bankbook
// records and the rendered screen afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../ScreenGrid.h"
#include "bank/AccountFields.h"
#include "common/BankbookRecord.h"
#include "frame/testing/TestHost.h"
#include "testkit/TempDrive.h"

class BankFixture : public ::testing::Test {
protected:
  static constexpr std::uint16_t callerLevel = 20;
  static constexpr std::int16_t dailyKbytes = 500;

  void SetUp() override;
  void TearDown() override;

  // Horavex.Ini of the home directory; the default profile hides the intro screen.
  void writeProfile(const std::string &text);
  // Runs the bank with these command-line words (after the module path) and keys.
  void run(const std::vector<std::string> &words, const std::string &keys);
  // The interactive bank with keys.
  void runMenu(const std::string &keys) { run({}, keys); }

  AccountFields account() { return AccountFields(host_.userRecord.data()); }
  void setKbytesToday(std::int32_t kbytes);
  std::int32_t kbytesToday();
  void setName(const char *name);
  void setSysopName(const char *name);
  void setTerminalFlags(std::uint32_t flags);
  std::uint32_t terminalFlags();

  // The host's user base: record n is host_.users[n], but the caller's own number
  // (host_.userNumber) lives in host_.userRecord (and is stored as the host stores it: the
  // record he logged on with, then what the bank reported changed). addUser appends a user with a
  // level and an account; writeUserFiles writes UsersTx.Bbs (names and account fields) and
  // UsersIdx.Bbs (name keys) of every record into the user-file directory of the configuration
  // (home_).
  int addUser(const char *name, std::uint16_t level = callerLevel,
              const std::function<void(AccountFields &)> &edit = {});
  void writeUserFiles();
  // Anna Berg, a caller with 50 minutes in the account who last used the bank on 5 March 1994.
  int addAnnaBerg() {
    return addUser("Anna Berg", callerLevel, [](AccountFields &a) {
      a.setTimeBalance(50);
      a.setLastUsedDate(Date(5, 3, 94));
    });
  }
  // Record n as the bank sees it: the current-user record for the caller's own number.
  AccountFields user(int n);
  std::string userName(int n);

  // A bankbook record appended as the bank does, with a date of its own.
  void appendRecord(const char *name, std::uint16_t amount, std::uint16_t type, const Date &date,
                    const char *otherName = nullptr);
  std::vector<BankbookRecord> bankbook() const;
  std::vector<std::uint8_t> bankbookBytes() const;
  // The screen as the caller sees it after the run.
  ScreenGrid screen() const { return ScreenGrid(host_.output()); }
  // The screen while the bank waited for a key (HostWaitKey) the k-th time, from 0; the last
  // wait for k = -1, the one before for -2.
  ScreenGrid screenAtWait(int k) const;
  // The screen at the last wait for Enter (an error message, a pause).
  ScreenGrid screenAtLastPause() const;

public:
  // Called at every HostWaitKey with its number (from 0) before the key is taken: what happens
  // meanwhile elsewhere (another node changing a record).
  std::function<void(int)> onWait;

protected:
  // The key sets of every HostWaitKey call, in order.
  std::vector<std::string> waitKeySets() const;
  const std::string &output() const { return host_.output(); }
  // How often the text stands in the output (a screen file the host showed from home_).
  int shownCount(const std::string &text) const;

  TestHost host_;
  TempDrive homeFolder_{"horavex"}; // drive C: too, so the host finds its screen files
  std::string home_;
};

// The line of an error message as showBankError centres it on row 23.
std::string errorLine(const char *message);
