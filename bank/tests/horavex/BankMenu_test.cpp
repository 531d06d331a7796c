// The entry, the modes and the main menu of the interactive bank, run in process.
#include <gtest/gtest.h>

#include "BankFixture.h"
#include "bank/horavex/BankScreen.h"

namespace {

using BankMenu = BankFixture;

// The account was last used the day before the fixed clock's date. Starting the bank clears the
// four counters of today's deposits and withdrawals and keeps balances and loans, even when the
// command word selects no mode.
TEST_F(BankMenu, DailyResetOnANewDayBeforeAnyMode) {
  AccountFields fields = account();
  fields.setLastUsedDate(Date(4, 3, 94));
  // A 7 in all counters shows afterwards which ones were cleared and which were kept.
  for (int i = 0; i < accountCounterCount; ++i)
    fields.setCounter(static_cast<AccountCounter>(i), 7);
  run({"NOTHING"}, ""); // one unknown word: nothing at all
  EXPECT_TRUE(output().empty());
  EXPECT_EQ(account().timeBalance(), 7);
  EXPECT_EQ(account().kbyteBalance(), 7);
  EXPECT_EQ(account().timeWithdrawnToday(), 0);
  EXPECT_EQ(account().kbytesWithdrawnToday(), 0);
  EXPECT_EQ(account().timeDepositedToday(), 0);
  EXPECT_EQ(account().kbytesDepositedToday(), 0);
  EXPECT_EQ(account().timeBorrowed(), 7);
  EXPECT_EQ(account().kbytesBorrowed(), 7);
  EXPECT_TRUE(account().lastUsedDate() == Date(4, 3, 94)); // not touched by the reset

  // The same day: the counters stay.
  account().setLastUsedDate(Date(5, 3, 94));
  // With today's date in the account, a second start must leave this 9 alone.
  account().setTimeDepositedToday(9);
  run({"NOTHING"}, "");
  EXPECT_EQ(account().timeDepositedToday(), 9);
}

// The amounts differ from one another, so a value printed in the wrong field is noticed.
TEST_F(BankMenu, AccountScreenShowsTheFrameAndValuesAtTheirPlaces) {
  AccountFields fields = account();
  fields.setTimeBalance(120);
  fields.setKbyteBalance(2000);
  fields.setTimeDepositedToday(11);
  fields.setKbytesDepositedToday(22);
  fields.setTimeWithdrawnToday(33);
  fields.setKbytesWithdrawnToday(44);
  // The caller's level allows 500 kbytes a day, so 100 used leaves the 400 expected on row 15.
  setKbytesToday(100);
  runMenu("Q");
  ScreenGrid grid = screenAtWait(0);
  EXPECT_EQ(grid.row(1), std::string(" ").append(78, '\xc4') + " ");
  EXPECT_EQ(grid.text(19, 2, 42), "Horavex v2.00 \xc4 Talvenix Advanced TimeBank");
  // find counts from 0 while text and colourAt count columns from 1, so 29 here means column 30.
  EXPECT_EQ(grid.row(4).find("Account for Anna Berg"), 29u);
  EXPECT_EQ(grid.row(5),
            std::string(" ").append(38, '\xc4').append(1, '\xc2').append(39, '\xc4') + " ");
  EXPECT_EQ(grid.row(6), "  Total Time Deposited .......:   120  \xb3  Total KByte Deposited "
                         ".......:  2000  ");
  EXPECT_EQ(grid.text(33, 7, 5), "   11");
  EXPECT_EQ(grid.text(33, 8, 5), "   33");
  EXPECT_EQ(grid.text(74, 7, 5), "   22");
  EXPECT_EQ(grid.text(74, 8, 5), "   44");
  EXPECT_EQ(grid.text(33, 13, 5), "   55"); // withdrawable: 120 - 60 - 5 of the time left
  EXPECT_EQ(grid.text(33, 14, 5), "   55"); // depositable: 60 - 5
  EXPECT_EQ(grid.text(33, 15, 5), "   60");
  EXPECT_EQ(grid.text(74, 13, 5), "  980"); // what the daily maximum leaves
  EXPECT_EQ(grid.text(74, 14, 5), "    0"); // the balance is above its maximum
  EXPECT_EQ(grid.text(74, 15, 5), "  400");
  // Column 37 holds the last digit of the time balance, the 0 of 120.
  EXPECT_EQ(grid.colourAt(37, 6), 3);
  EXPECT_EQ(grid.row(17),
            "  \xb3 Deposit  Time / KByte  \xb3 BOrrow from the bank   \xb3 List user "
            "accounts     \xb3  ");
  // The middle cell has a horizontal line on this row, which parts its two items from the prompt
  // below. The 55 characters are 27 up to the line, 26 for the line with its two joints, and 2 up
  // to the key letter of the third cell.
  EXPECT_EQ(grid.row(19).substr(0, 55),
            "  \xb3 Transfer Time / KByte  \xc3" + std::string(24, '\xc4') + "\xb4 R");
  EXPECT_EQ(grid.row(21), "  \xc0" + std::string(24, '\xc4') + "\xc1" + std::string(24, '\xc4') +
                              "\xc1" + std::string(24, '\xc4') + "\xd9  ");
  // The menu prompt in the middle cell.
  EXPECT_EQ(grid.text(29, 20, 24), "  Select ([?] = Help)   ");
  // Column 31 is the S of Select, after the two blanks that begin the cell.
  EXPECT_EQ(grid.colourAt(31, 20), 3);
}

TEST_F(BankMenu, EscapeAtTheTimeOrKbyteQuestionStillTellsTheHostAndErasesTheMarker) {
  // W opens the question, Escape leaves it and Q quits, so wait 0 is the menu, wait 1 the question
  // and wait 2 the menu again.
  runMenu("W\x1bQ");
  // The host is told once although no amount was moved.
  EXPECT_EQ(host_.userChangedCount(), 1);
  // While the question was asked the marker stood before the item's key letter.
  ScreenGrid asking = screenAtWait(1);
  EXPECT_EQ(asking.text(4, 18, 1), "\xfe");
  EXPECT_EQ(asking.colourAt(4, 18), 0x13);
  EXPECT_EQ(asking.text(29, 20, 24), " Time or KByte (T/K)?   ");
  ScreenGrid after = screenAtWait(2);
  EXPECT_EQ(after.text(4, 18, 1), " ");
  EXPECT_EQ(after.text(5, 18, 1), "W");
  EXPECT_EQ(waitKeySets()[1], "\x1b\rTK");
  // The one record is the start of the session; the abandoned withdrawal adds none.
  EXPECT_EQ(bankbook().size(), 1u);
}

TEST_F(BankMenu, MarkerPositionsOfTheSixOperations) {
  account().setTimeBalance(10);
  runMenu("D\rW\rT\rB\rO\rP\rQ");
  // The marker takes the blank between a cell's left border and the key letter: column 4 in the
  // first cell, 29 in the second.
  const int columns[] = {4, 4, 4, 4, 29, 29};
  const int rows[] = {17, 18, 19, 20, 17, 18};
  for (int n = 0; n < 6; ++n) {
    // Each operation takes two waits, its question and the menu after it. Wait 0 is the first
    // menu, so the questions are waits 1, 3, 5 and so on up to 11.
    ScreenGrid grid = screenAtWait(1 + 2 * n);
    EXPECT_EQ(grid.text(columns[n], rows[n], 1), "\xfe") << n;
  }
  EXPECT_EQ(host_.userChangedCount(), 6);
}

TEST_F(BankMenu, TransferNeedsAtLeastOnePermission) {
  writeProfile("[General]\nHideIntroScreen=Yes\n[OTHERS]\nCanTransferTime=No\n"
               "CanTransferKbyte=No\n");
  // With both kinds forbidden the refusal follows T at once, so the Enter answers the error pause
  // and not the time or kbyte question.
  runMenu("T\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("You're not allowed to transfer time and/or kbytes to another user!"));
  // Unlike an operation left at its question, a refused one does not report a change to the host.
  EXPECT_EQ(host_.userChangedCount(), 0);

  host_.clearOutput();
  writeProfile("[General]\nHideIntroScreen=Yes\n[OTHERS]\nCanTransferTime=No\n");
  account().setTimeBalance(50);
  // One kind is still allowed, so the question is asked first; the second T picks time and brings
  // the narrower message.
  runMenu("TT\rQ");
  EXPECT_EQ(screenAtLastPause().row(23),
            errorLine("You're not allowed to transfer time to another user!"));
  EXPECT_EQ(account().timeBalance(), 50);
}

TEST_F(BankMenu, KeysOfTheListsAndTheSysopMenuChangeNothing) {
  account().setTimeBalance(50);
  homeFolder_.write("Hx_Help.ANS", "The help screen\r\n");
  // L: an empty search text and the pause; K: 0 days quits the viewer; S: not the sysop.
  runMenu("L\r\rK0\rSR?Q");
  EXPECT_EQ(account().timeBalance(), 50);
  // The file line ends in carriage return and line feed, but the host's output holds the line feed
  // alone.
  EXPECT_EQ(shownCount("The help screen\n"), 1);
  EXPECT_EQ(bankbook().size(), 1u);
}

TEST_F(BankMenu, TerminalWithoutGraphicsGetsTheBoxAndNoMenu) {
  setTerminalFlags(0);
  // One Enter answers the notice and the run is over: the menu is not reached, and not even a
  // session start is recorded.
  runMenu("\r");
  std::string line(76, '\xc4');
  EXPECT_EQ(output(), "\n\n \xda" + line + "\xbf\n" +
                          " \xb3 Due to the graphic nature of the timebank, ANSI or AVATAR mode "
                          "is required \xb3\n" +
                          " \xb3 to use the program. Please enable ANSI or AVATAR and restart "
                          "the timebank! \xb3\n" +
                          " \xc0" + line + "\xd9\n\n" +
                          "                          \x07Press [\x04"
                          "ENTER\x07]  to continue.");
  EXPECT_TRUE(bankbook().empty());
  EXPECT_TRUE(account().lastUsedDate() == Date(5, 3, 94));
}

TEST_F(BankMenu, GraphicsFlagsAndTheFullScreenBit) {
  for (std::uint32_t flags : {0x2u, 0x2000u, 0x4000u}) {
    // Writing the whole flag word also removes the 0x8 left by the previous round, so each round
    // proves that the bank sets it: 0x2 becomes 0xA, 0x2000 becomes 0x2008.
    setTerminalFlags(flags);
    host_.clearOutput();
    runMenu("Q");
    EXPECT_EQ(terminalFlags(), flags | 0x8) << flags;
  }
}

TEST_F(BankMenu, LevelWithoutAccessSeesTheNoAccessScreen) {
  writeProfile("[General]\nHideIntroScreen=Yes\nNoAccessScreen=Hx_NoAcc\n[OTHERS]\n"
               "HasAccessRights=No\n");
  homeFolder_.write("Hx_NoAcc.ANS", "No access for you\r\n");
  // No keys are given because this screen must end the run without a wait; a wait would fail the
  // check in run.
  runMenu("");
  EXPECT_EQ(shownCount("No access for you\n"), 1);
  EXPECT_TRUE(bankbook().empty());
  // DEPOSIT mode ends silently for such a level.
  host_.clearOutput();
  run({"DEPOSIT"}, "");
  EXPECT_TRUE(output().empty());
}

TEST_F(BankMenu, IntroScreenShowsTheBuildOfTheModule) {
  writeProfile("[General]\nHideIntroScreen=No\n");
  // Enter leaves the intro screen, which is wait 0 here, and Q then quits the menu.
  runMenu("\rQ");
  ScreenGrid intro = screenAtWait(0);
  EXPECT_EQ(intro.text(2, 7, 2), "\xc9\xcd"); // style 2: double lines
  EXPECT_EQ(intro.text(79, 12, 1), "\xbc");
  EXPECT_EQ(intro.text(2, 14, 1), "\xda");
  EXPECT_NE(intro.row(8).find("Horavex 2.00"), std::string::npos);
  EXPECT_NE(intro.row(9).find("The Talvenix Advanced TimeBank."), std::string::npos);
  // The expected text comes from the bank's own build functions, so the test holds for whatever
  // build it runs against.
  std::string built = std::string("Built on ") + bankBuildDate() + " at " + bankBuildTime();
  EXPECT_NE(intro.row(15).find(built), std::string::npos);
  EXPECT_NE(intro.row(23).find("Press [ENTER]  to continue."), std::string::npos);
}

TEST_F(BankMenu, HiddenSysopLeavesNoBankbookRecords) {
  // The configured name is Sam Sysop, so this also proves that the comparison ignores case.
  setName("sam SYSOP");
  writeProfile("[General]\nHideIntroScreen=Yes\nHideSysop=Yes\n");
  runMenu("DT10\rQ");
  // Hiding affects the bankbook alone; the deposit itself is still made.
  EXPECT_EQ(account().timeBalance(), 10);
  EXPECT_TRUE(bankbook().empty());

  // Without HideSysop the sysop's transactions are recorded like anyone's.
  writeProfile("[General]\nHideIntroScreen=Yes\n");
  runMenu("DT10\rQ");
  // A session start and the deposit, both from this second run.
  ASSERT_EQ(bankbook().size(), 2u);
  EXPECT_STREQ(bankbook()[0].userName().text(), "sam SYSOP");

  // Another caller is recorded even when the sysop is hidden.
  setName("Anna Berg");
  writeProfile("[General]\nHideIntroScreen=Yes\nHideSysop=Yes\n");
  runMenu("Q");
  // The two records from before plus Anna's session start.
  EXPECT_EQ(bankbook().size(), 3u);
}

TEST_F(BankMenu, DepositModeOffersWhatIsLeftForToday) {
  setKbytesToday(400); // 100 of 500 left
  // The lower-case word must select the same mode as DEPOSIT does elsewhere. Y accepts the offer
  // and Enter answers the pause at the end.
  run({"deposit"}, "Y\r");
  std::string text = output();
  EXPECT_NE(text.find("\n\x03The TimeBank is checking your statistics...\n\x07" +
                      std::string(43, '\xc4') + "\n\n"),
            std::string::npos);
  EXPECT_NE(text.find("\x06\xfe \x07You have \x03"
                      "55 \x07minutes left to deposit for today.\n"),
            std::string::npos);
  EXPECT_NE(text.find("\x06\xfe \x07You have \x03"
                      "100 \x07kbytes left to deposit for today.\n"),
            std::string::npos);
  EXPECT_NE(text.find("\x06\xfe \x03"
                      "55 \x07minutes deposited on your timebank account.\n"),
            std::string::npos);
  EXPECT_NE(text.find("\x06\xfe \x03"
                      "100 \x07kbytes deposited on your timebank account.\n"),
            std::string::npos);
  // Of the 60 minutes left the bank holds back 5, so 55 are deposited.
  EXPECT_EQ(account().timeBalance(), 55);
  EXPECT_EQ(account().timeDepositedToday(), 55);
  EXPECT_EQ(account().kbyteBalance(), 100);
  EXPECT_EQ(account().kbytesDepositedToday(), 100);
  // What goes into the account is taken from today's allowance: 60 - 55 leaves 5 minutes, and 400
  // + 100 uses up the 500 kbytes.
  EXPECT_EQ(host_.timeLeft(), 5);
  EXPECT_EQ(kbytesToday(), 500);
  std::vector<BankbookRecord> records = bankbook();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].type(), bankbookSessionStart);
  EXPECT_EQ(records[1].type(), bankbookDepositTime);
  EXPECT_EQ(records[1].amount(), 55);
  EXPECT_EQ(records[2].type(), bankbookDepositKbytes);
  EXPECT_EQ(records[2].amount(), 100);
}

TEST_F(BankMenu, DepositModeDeclinedOrWithNothingToDeposit) {
  run({"DEPOSIT"}, "N\r");
  EXPECT_EQ(account().timeBalance(), 0);
  // Declining leaves no trace, not even the session start that a visit to the menu records.
  EXPECT_TRUE(bankbook().empty());

  host_.clearOutput();
  // The 5 minutes are exactly what the bank holds back and all 500 kbytes are used, so both offers
  // come to zero and nothing is asked.
  host_.setTimeLeft(5);
  setKbytesToday(500);
  run({"DEPOSIT"}, "");
  EXPECT_TRUE(output().empty()); // not even the banner
}

TEST_F(BankMenu, TwoWordsStartTheMenu) {
  // A mode word has no effect when a second word stands beside it; the bank opens its menu, and Q
  // is needed to end the run.
  run({"CHECK", "DEPOSIT"}, "Q");
  EXPECT_NE(output().find("Select ([?] = Help)"), std::string::npos);
}

} // namespace
