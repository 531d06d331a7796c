// The sysop menu, run in process: every editor, clearing, the list, the message, and the menu
// for a caller who is not the sysop.
#include <gtest/gtest.h>

#include <filesystem>

#include "BankFixture.h"
#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

namespace {

class SysopMenu : public BankFixture {
protected:
  void SetUp() override {
    BankFixture::SetUp();
    addAnnaBerg();
    addUser("Carl Dahl", 10, [](AccountFields &a) {
      for (int i = 0; i < accountCounterCount; ++i)
        a.setCounter(static_cast<AccountCounter>(i), static_cast<std::uint16_t>(i + 1));
      a.setLastUsedDate(Date(1, 2, 94));
      a.setTimePaybackDate(Date(9, 3, 94));
      a.setKbytePaybackDate(Date(10, 3, 94));
    });
    writeUserFiles();
    setSysopName("anna berg"); // letter case does not matter
  }
  // The sysop menu on Carl (B) with keys, then Q for the sysop menu and the main menu.
  void editCarl(const std::string &keys) {
    host_.clearOutput();
    runMenu("S\rB" + keys + "QQ");
  }
};

TEST_F(SysopMenu, EditorsSetTheirFields) {
  struct Case {
    const char *keys;
    AccountCounter counter;
    std::uint16_t value;
  } counters[] = {
      {"0120\r", AccountCounter::timeBalance, 120},
      {"111\r", AccountCounter::timeDepositedToday, 11},
      {"212\r", AccountCounter::timeWithdrawnToday, 12},
      {"565535\r", AccountCounter::kbyteBalance, 65535},
      {"616\r", AccountCounter::kbytesDepositedToday, 16},
      {"70\r", AccountCounter::kbytesWithdrawnToday, 0},
  };
  for (const Case &c : counters) {
    editCarl(c.keys);
    EXPECT_EQ(user(1).counter(c.counter), c.value) << c.keys;
  }
  // The other fields kept their values, and Carl's date of last use too.
  EXPECT_EQ(user(1).timeBorrowed(), 7);
  EXPECT_EQ(user(1).kbytesBorrowed(), 8);
  EXPECT_TRUE(user(1).lastUsedDate() == Date(1, 2, 94));
  EXPECT_TRUE(user(1).timePaybackDate() == Date(9, 3, 94));
  for (const BankbookRecord &record : bankbook()) // only the caller's session starts
    EXPECT_EQ(record.type(), bankbookSessionStart);
}

TEST_F(SysopMenu, DebtsAndPaybackDays) {
  struct Case {
    const char *keys;
    std::uint16_t timeDebt, kbyteDebt;
    Date timeDate, kbyteDate;
  } cases[] = {
      {"350\r", 50, 8, Date(5, 3, 94), Date(10, 3, 94)}, // a debt: due today
      {"30\r", 0, 8, Date(), Date(10, 3, 94)},           // no debt: no date
      {"4365\r", 0, 8, Date(5, 3, 95), Date(10, 3, 94)}, // the largest number of days
      {"40\r", 0, 8, Date(5, 3, 94), Date(10, 3, 94)},   // set even without a debt
      {"89\r", 0, 9, Date(5, 3, 94), Date(5, 3, 94)},
      {"910\r", 0, 9, Date(5, 3, 94), Date(15, 3, 94)},
      {"80\r", 0, 0, Date(5, 3, 94), Date()},
  };
  for (const Case &c : cases) {
    editCarl(c.keys);
    EXPECT_EQ(user(1).timeBorrowed(), c.timeDebt) << c.keys;
    EXPECT_EQ(user(1).kbytesBorrowed(), c.kbyteDebt) << c.keys;
    EXPECT_TRUE(user(1).timePaybackDate() == c.timeDate) << c.keys;
    EXPECT_TRUE(user(1).kbytePaybackDate() == c.kbyteDate) << c.keys;
  }
}

TEST_F(SysopMenu, OutOfRangeAndEmptyAnswersKeepTheField) {
  struct Case {
    const char *keys;
    bool error;
  } cases[] = {
      {"070000\r\r", true}, {"99999\r\r", true}, // editor 9, 999 days
      {"4366\r\r", true},   {"0\r", false},      {"4\r", false},
  };
  for (const Case &c : cases) {
    editCarl(c.keys);
    if (c.error) {
      EXPECT_EQ(screenAtLastPause().row(23), errorLine("You've specified an illegal value!"))
          << c.keys;
    }
    EXPECT_EQ(user(1).timeBalance(), 1) << c.keys;
    EXPECT_TRUE(user(1).timePaybackDate() == Date(9, 3, 94)) << c.keys;
    EXPECT_TRUE(user(1).kbytePaybackDate() == Date(10, 3, 94)) << c.keys;
  }
}

TEST_F(SysopMenu, ClearKeepsTheDateOfLastUse) {
  editCarl("CN");
  EXPECT_EQ(user(1).timeBalance(), 1);
  editCarl("CY");
  for (int i = 0; i < accountCounterCount; ++i)
    EXPECT_EQ(user(1).counter(static_cast<AccountCounter>(i)), 0) << i;
  EXPECT_TRUE(user(1).timePaybackDate() == Date());
  EXPECT_TRUE(user(1).kbytePaybackDate() == Date());
  EXPECT_TRUE(user(1).lastUsedDate() == Date(1, 2, 94));
  // With both balances 0 the account list no longer shows Carl.
  writeUserFiles();
  host_.clearOutput();
  runMenu("L\r\rQ");
  EXPECT_EQ(screenAtLastPause().row(5).substr(0, 10), "Anna Berg ");
  EXPECT_EQ(screenAtLastPause().row(6), std::string(80, ' '));
}

TEST_F(SysopMenu, ScreenShowsTheEditedAccount) {
  editCarl("");
  ScreenGrid grid = screenAtWait(2); // the sysop menu's first "Select"
  EXPECT_EQ(grid.row(4).find("Account from Carl Dahl"), 28u);
  EXPECT_EQ(grid.row(6), "  [0] Total Time Deposited ...:     1  \xb3 [5] Total KByte Deposited "
                         "...:      2  ");
  EXPECT_EQ(grid.text(33, 10, 5), "    7");
  EXPECT_EQ(grid.text(33, 11, 5), "    4"); // 9 March is 4 days away
  EXPECT_EQ(grid.colourAt(37, 11), 3);
  EXPECT_EQ(grid.text(74, 11, 5), "    5");
  EXPECT_EQ(grid.row(13).substr(0, 28), "  \xb3 List user accounts     \xb3");
  EXPECT_EQ(grid.text(1, 17, 9), "Select : ");
  editCarl("32\r");
  EXPECT_EQ(screenAtWait(-2).text(33, 11, 5), "    0"); // due today
  EXPECT_EQ(screenAtWait(-2).colourAt(37, 11), 0x13);
}

TEST_F(SysopMenu, EditGoesOntoWhatTheUsersOwnNodeStoredMeanwhile) {
  // While the sysop looks at Carl's account, Carl deposits 10 minutes on his node.
  onWait = [this](int wait) {
    if (wait == 2)
      user(1).setTimeDepositedToday(static_cast<std::uint16_t>(user(1).timeDepositedToday() + 10));
  };
  editCarl("0120\r");
  EXPECT_EQ(user(1).timeBalance(), 120);
  EXPECT_EQ(user(1).timeDepositedToday(), 15);
  EXPECT_EQ(screenAtWait(3).text(33, 7, 5), "   15"); // shown after the edit
}

TEST_F(SysopMenu, OwnAccountChangesTheCurrentRecordAtOnce) {
  runMenu("S\rA0777\rQQ");
  EXPECT_EQ(account().timeBalance(), 777);
  // The main menu drew its screen again with the new balance.
  EXPECT_EQ(screenAtWait(-1).text(33, 6, 5), "  777");
}

TEST_F(SysopMenu, DebtSetByTheSysopIsDueTodayAndTakenTomorrow) {
  runMenu("S\rA350\rQQ");
  EXPECT_TRUE(account().timePaybackDate() == Date(5, 3, 94));
  host_.clearOutput();
  run({"CHECK"}, "\r");
  EXPECT_NE(output().find("should repay them \x12TODAY"), std::string::npos);
  EXPECT_EQ(account().timeBorrowed(), 50);
  host_.setToday(6, 3, 1994);
  host_.clearOutput();
  run({"CHECK"}, "\r");
  EXPECT_EQ(account().timeBorrowed(), 0); // 40 of the 60 minutes left and 10 of the balance
  EXPECT_EQ(account().timeBalance(), 40);
}

TEST_F(SysopMenu, MessageToTheEditedUserAndPickingAnother) {
  TempFolder folder("horavex-cwd");
  {
    WorkingFolder working(folder.path());
    host_.addMessageArea(1, "General");
    // W: subject, not private, the host's editor (a line, /S saves), the pause; P: pick again
    // and give up.
    runMenu("S\rBWHello\rNHi Carl.\r/S\r\rP\r\x1bQ");
    std::vector<TestHost::StoredPost> posts = host_.messagesIn(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].from, "Anna Berg");
    EXPECT_EQ(posts[0].to, "Carl Dahl");
    EXPECT_EQ(posts[0].subject, "Hello");
    EXPECT_EQ(posts[0].text, "Hi Carl.\n");
  }
}

TEST_F(SysopMenu, CallerWhoIsNotTheSysopSeesNothing) {
  setSysopName("Sam Sysop");
  runMenu("SQ");
  EXPECT_EQ(screen().clears(), 1);
  EXPECT_EQ(waitKeySets().size(), 2u);
  EXPECT_EQ(user(1).timeBalance(), 1);
}

} // namespace
