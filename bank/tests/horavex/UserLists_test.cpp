// The account list, the user search and selection, and the bankbook viewer, run in process.
#include <gtest/gtest.h>

#include <sstream>

#include "BankFixture.h"
#include "bank/horavex/BankSession.h"
#include "bank/horavex/BankbookViewer.h"
#include "bank/horavex/UserLists.h"

namespace {

// The visible text of output: colour codes removed, the lines after the last screen clear.
std::vector<std::string> visibleLines(const std::string &output) {
  std::string text;
  // Without a screen clear the copy starts at 0; otherwise it starts just past the last one, so
  // text of earlier screens cannot reach the compared lines.
  std::size_t clear = output.rfind('\x0c');
  for (std::size_t i = clear == std::string::npos ? 0 : clear + 1; i < output.size(); ++i) {
    char c = output[i];
    // Only these one-byte codes are dropped. A cursor sequence such as "\x1b[24;1H" stays in the
    // text, so the expected lines have to spell it out.
    if ((c >= 1 && c <= 7) || (c >= 0x11 && c <= 0x17))
      continue;
    text += c;
  }
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// SetUp adds Anna Berg before a test's own users, so she is record 0 and the first user added by a
// test is record 1. Users reach the file through writeUserFiles, which therefore comes after the
// last addUser.
class UserLists : public BankFixture {
protected:
  void SetUp() override {
    BankFixture::SetUp();
    addAnnaBerg();
  }
  // Clears the output after publishing, so what a test reads afterwards belongs to this viewing
  // alone. The check of keysLeft makes a viewer that returns before its last expected question or
  // pause fail.
  void viewBankbook(const std::string &keys) {
    host_.publish();
    host_.clearOutput();
    host_.setKeys(keys);
    BankSession session("C:\\TX\\HORAVEX.SO");
    showBankbook(session);
    EXPECT_EQ(host_.keysLeft(), 0u);
  }
  // Returns the record number of the chosen user, or -1 when nobody was chosen. All keys must be
  // used up, so a key string also states how many questions are asked.
  std::int32_t select(const std::string &keys) {
    host_.publish();
    host_.setKeys(keys);
    BankSession session("C:\\TX\\HORAVEX.SO");
    std::int32_t chosen = selectUser(session);
    EXPECT_EQ(host_.keysLeft(), 0u);
    return chosen;
  }
};

TEST_F(UserLists, AccountListShowsEveryAccountWithABalance) {
  host_.userRecord[0x225] = 2; // the caller reads dates day first
  // Carl has only a withdrawal of today and no balance, which is not enough to be listed: Dora
  // takes row 6, straight after Anna.
  addUser("Carl Dahl", 20, [](AccountFields &a) { a.setTimeWithdrawnToday(9); });
  addUser("Dora Ek", 20, [](AccountFields &a) {
    a.setKbyteBalance(20);
    a.setKbytesWithdrawnToday(4);
    // Years count from 1900, so 126 is 2026 and the list shows its last two digits, 26.
    a.setLastUsedDate(Date(28, 2, 126));
  });
  addUser("Eva Falk", 20, [](AccountFields &a) { a.setTimeBalance(5); });
  writeUserFiles();
  // L opens the list, the first Enter leaves the search text empty, the second answers the pause
  // and Q quits the menu.
  runMenu("L\r\rQ");
  ScreenGrid grid = screenAtLastPause();
  EXPECT_EQ(grid.row(3).substr(0, 75),
            "User name                              Time  Kbyte   Time  Kbyte  DD/MM/YY ");
  EXPECT_EQ(grid.row(4).substr(0, 75), std::string(74, '\xc4') + " ");
  EXPECT_EQ(grid.row(5).substr(0, 77),
            "Anna Berg                                50      0      0      0  05/03/94<*>");
  EXPECT_EQ(grid.colourAt(75, 5), 1);
  // Carl has nothing in the account; Eva's extension record has no date of last use.
  EXPECT_EQ(grid.row(6),
            "Dora Ek                                   0     20      0      4  28/02/26" +
                std::string(6, ' '));
  EXPECT_EQ(grid.row(7), "Eva Falk                                  5      0      0      0  " +
                             std::string(14, ' '));
  EXPECT_EQ(grid.row(8), std::string(80, ' '));
  // Listing must leave the caller's own balance as it was.
  EXPECT_EQ(account().timeBalance(), 50);
}

TEST_F(UserLists, AccountListWithASearchText) {
  addUser("Dora Ek", 20, [](AccountFields &a) { a.setTimeBalance(3); });
  writeUserFiles();
  // Anna has a balance too, so her absence from rows 5 and 6 comes from the search text alone.
  runMenu("LDora\r\rQ");
  ScreenGrid grid = screenAtLastPause();
  EXPECT_EQ(grid.row(5).substr(0, 8), "Dora Ek ");
  EXPECT_EQ(grid.row(6), std::string(80, ' '));
}

// writeUserFiles is not called here, so there is no user file to read. The list still prints its
// headings and still pauses, which takes the second Enter.
TEST_F(UserLists, AccountListWithoutAUserFileShowsTheHeadingsOnly) {
  runMenu("L\r\rQ");
  ScreenGrid grid = screenAtLastPause();
  EXPECT_EQ(grid.row(3).substr(0, 9), "User name");
  EXPECT_EQ(grid.row(5), std::string(80, ' '));
}

TEST_F(UserLists, SelectionPagesFifteenAtATime) {
  for (int i = 1; i <= 16; ++i)
    addUser(("User " + std::to_string(100 + i)).c_str());
  writeUserFiles(); // 17 records with the caller's
  // Page 1, ">" to page 2 (A and B), C does nothing there, "<" back, then B of page 1.
  EXPECT_EQ(select("\r>C<B"), 1);
  std::vector<std::string> sets = waitKeySets();
  // Five keys but four waits: the Enter that ends the search text is not among them. The waits
  // show page 1, page 2, page 2 again after C, and page 1 after "<".
  ASSERT_EQ(sets.size(), 4u);
  ScreenGrid first = screenAtWait(0);
  EXPECT_EQ(first.text(1, 5, 14), "<A> Anna Berg ");
  // Fifteen letters, A to O: Anna and then Users 101 to 114. The two users left over make page 2,
  // whose prompt shrinks to A..B.
  EXPECT_EQ(first.text(1, 19, 14), "<O> User 114  ");
  EXPECT_NE(first.row(22).find("Select <[A..O], [<] prev, [>] next, [Q] Quit> ? "),
            std::string::npos);
  ScreenGrid second = screenAtWait(1);
  EXPECT_EQ(second.text(1, 5, 14), "<A> User 115  ");
  EXPECT_EQ(second.text(1, 6, 14), "<B> User 116  ");
  EXPECT_EQ(second.row(7), std::string(80, ' '));
  EXPECT_NE(second.row(9).find("Select <[A..B]"), std::string::npos);
  // C on page 2 changed nothing: the same page again at the next wait.
  EXPECT_EQ(screenAtWait(2).text(1, 5, 14), "<A> User 115  ");
  EXPECT_EQ(screenAtWait(3).text(1, 5, 14), "<A> Anna Berg ");
}

TEST_F(UserLists, SelectionMarksDebtsAndGivesUp) {
  addUser("Carl Dahl", 20, [](AccountFields &a) { a.setKbytesBorrowed(5); });
  writeUserFiles();
  EXPECT_EQ(select("\rQ"), -1);
  ScreenGrid grid = screenAtWait(0);
  EXPECT_EQ(grid.text(1, 5, 5), "<A> A");
  // A borrower has \xfe where the others have a blank between the letter and the name. The literal
  // is split because "\xfeC" would be read as one longer hex escape.
  EXPECT_EQ(grid.text(1, 6, 5), "<B>\xfe"
                                "C");
  // Column 4 is the mark itself, after "<B>" in columns 1 to 3.
  EXPECT_EQ(grid.colourAt(4, 6), 0x11);
  EXPECT_EQ(select("\r\x1b"), -1);
  EXPECT_EQ(select("Nobody\r"), -1); // nothing matches: no page at all
  // A is the first match on the page, not the first record: the answer is Carl's record number, 1.
  EXPECT_EQ(select("Carl\rA"), 1);
}

TEST_F(UserLists, SearchOffersEveryRecordForAnEmptyText) {
  // A record with an empty name keeps its place in the file: it is record 1 and Carl is record 2.
  // An empty search text counts it as well, giving 3.
  addUser("");
  addUser("Carl Dahl");
  writeUserFiles();
  BankSession session("C:\\TX\\HORAVEX.SO");
  EXPECT_EQ(searchUsers(session, ""), 3);
  EXPECT_EQ(searchUsers(session, "Carl"), 1);
  // The second search replaces the three results of the first instead of adding to them.
  ASSERT_EQ(session.searchResult.count(), 1);
  EXPECT_EQ(static_cast<UserNumberItem *>(session.searchResult.get(0))->number, 2);
}

TEST_F(UserLists, ViewerOfTodayOnlyWhenTheBankbookStartsToday) {
  appendRecord("Anna Berg", 0, bankbookSessionStart, Date(5, 3, 94));
  appendRecord("Anna Berg", 30, bankbookDepositTime, Date(5, 3, 94));
  // The 1 and its Enter answer the question about days; the last Enter answers the closing pause.
  viewBankbook("1\r\r");
  std::vector<std::string> lines = visibleLines(output());
  std::string rule = "   " + std::string(74, '\xc4');
  // The rule stands on the question's line because no line break comes between them in the output,
  // and the typed 1 does not appear there. The deposit follows its own caller's start, so it needs
  // no second heading.
  std::vector<std::string> expected{
      "",
      "List Bankbook records",
      std::string(21, '\xc4'),
      "",
      "View how many days of the bankbooks (0 = quit, maximum = 1)?: " + rule,
      "   05 Mar (14:07) Anna Berg started the timebank.",
      "                  \xfe deposited 30 minutes.",
      "",
      "",
      "\x1b[24;1H" + std::string(26, ' ') + "Press [ENTER]  to continue.",
  };
  EXPECT_EQ(lines, expected);
}

// The heading is the latest session start. It is printed again whenever a record's name differs
// from that of the record before it: once for Carl's deposit after Anna's start, and again for
// Anna's transfer after Carl's deposit.
TEST_F(UserLists, ViewerRepeatsTheLastHeadingForAnotherCallersRecord) {
  appendRecord("Carl Dahl", 0, bankbookSessionStart, Date(2, 3, 94));
  appendRecord("Carl Dahl", 5, bankbookWithdrawTime, Date(2, 3, 94));
  appendRecord("Anna Berg", 0, bankbookSessionStart, Date(5, 3, 94));
  appendRecord("Carl Dahl", 7, bankbookDepositTime, Date(5, 3, 94));
  appendRecord("Anna Berg", 30, bankbookTransferTime, Date(5, 3, 94), "Carl Dahl");
  struct Case {
    const char *keys;
    std::vector<std::string> listed;
  } cases[] = {
      {"1\r\r",
       {"   05 Mar (14:07) Anna Berg started the timebank.",
        "   05 Mar (14:07) Anna Berg started the timebank.",
        "                  \xfe deposited 7 minutes.",
        "   05 Mar (14:07) Anna Berg started the timebank.",
        "                  \xfe transfered 30 minutes to Carl Dahl."}},
      {"9\r\r", // more than the maximum of 4 is accepted
       {"   02 Mar (14:07) Carl Dahl started the timebank.",
        "                  \xfe withdrawn 5 minutes.",
        "   05 Mar (14:07) Anna Berg started the timebank.",
        "   05 Mar (14:07) Anna Berg started the timebank.",
        "                  \xfe deposited 7 minutes.",
        "   05 Mar (14:07) Anna Berg started the timebank.",
        "                  \xfe transfered 30 minutes to Carl Dahl."}},
  };
  for (const Case &c : cases) {
    viewBankbook(c.keys);
    // The maximum counts both end days: from 2 March to 5 March is 4.
    EXPECT_NE(output().find("(0 = quit, maximum = 4)?: "), std::string::npos);
    std::vector<std::string> lines = visibleLines(output().substr(0, output().rfind("Press")));
    std::vector<std::string> listed;
    // Keeps the indented record lines; the question has no indent, and the rule is known by its
    // \xc4.
    for (const std::string &line : lines)
      if (line.rfind("   ", 0) == 0 && line.find('\xc4') == std::string::npos)
        listed.push_back(line);
    EXPECT_EQ(listed, c.listed) << c.keys;
  }
}

// With no record appended the viewer returns before its first question, so it needs no keys and
// leaves the output empty.
TEST_F(UserLists, ViewerWithoutABankbookShowsNothing) {
  BankSession session("C:\\TX\\HORAVEX.SO");
  host_.setKeys("");
  showBankbook(session);
  EXPECT_TRUE(output().empty());
}

} // namespace
