/*
 * Drives the report command from its option words to the finished file and checks what it shows on
 * screen, what it gives as errors and what it writes. Typically a test puts a bankbook and a user
 * file into the fixture's folder, runs the command through one helper, and compares the captured
 * output and the report text with strings built from shared page pieces. Dates count back from the
 * fixture's fixed day, 15 March 2024, so ages and printed dates do not depend on the real clock.
 * Captured output builds up until it is cleared, which matters where a test runs the command more
 * than once.
 */
#include "horautil/ReportCommand.h"

#include <sys/stat.h>

#include "horautil/tests/UtilityFixture.h"

namespace {

class ReportCommandTest : public UtilityTest {
protected:
  // The words are the command's own options, without a program name or mode and without a closing
  // null pointer. Taking them by value gives the command writable characters, and the pointers
  // stay valid until this method returns.
  bool report(std::vector<std::string> words) {
    std::vector<char *> options;
    for (auto &word : words) {
      options.push_back(word.data());
    }
    UtilityContext utility = context();
    return writeReport(utility, static_cast<int>(options.size()), options.data());
  }
  // The report file as text, carriage returns before line feeds removed.
  std::string reportText(const std::string &name) const {
    std::vector<std::uint8_t> bytes = readFile(path(name));
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // A carriage return before any other byte stays, so the page end "\r\x0c" can still be
      // searched for and counted.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        continue;
      }
      text += static_cast<char>(bytes[i]);
    }
    return text;
  }
  // The search moves on by one character, not by the length of the piece, so overlapping matches
  // count too: "aa" is found twice in "aaa".
  static int count(const std::string &text, const std::string &piece) {
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + 1)) {
      ++n;
    }
    return n;
  }
};

std::string repeat(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

// The page number centred in 80 columns, with an odd blank going to the right: for "1" the text
// has 9 characters, which leaves 71 blanks, 35 before it and 36 after. It has no line feed of its
// own, so it adds nothing to a count of lines.
std::string footer(const char *number) {
  std::string text = std::string("-=\xf0 ") + number + " \xf0=-";
  std::size_t blank = 80 - text.size();
  return repeat(' ', static_cast<int>(blank / 2)) + text +
         repeat(' ', static_cast<int>(blank - blank / 2));
}

const std::string rule = "   " + repeat('\xc4', 74) + "\n";
// The 18 spaces put the mark under the first letter of the user name in a heading such as "   14
// Mar (09:05) Anna Berg".
const std::string indent = "   " + repeat(' ', 15) + "\xfe ";

TEST_F(ReportCommandTest, SmallReportByteForByte) {
  const Date yesterday = daysAgo(1);
  writeBankbook({bankbookRecord("Anna Berg", yesterday, 0, 0, "", Time(9, 5, 0)),
                 bankbookRecord("Anna Berg", yesterday, 10, 30),
                 bankbookRecord("Bert Carlsson", yesterday, 14, 5, "Anna Berg")});
  // Carl has no time but 7 Kbyte, so one balance above zero is enough for a table row. His empty
  // dates leave the LastUsed column blank. Bert has neither balance and must not appear.
  std::vector<std::uint8_t> carl = userRecord("Carl Dahl", 0, 7);
  setDates(carl, Date(), Date(), Date());
  writeUsers({userRecord("Anna Berg", 30, 0), userRecord("Bert Carlsson", 0, 0), carl});

  EXPECT_TRUE(report({"rep"}));
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(output(), titleText("Generate Report") +
                          "\xfe Creating report and writing to Rep.Rpt...\n"
                          "\xfe 3 bankbook records to process... \xfb\n"
                          "\xfe 3 user records to process... \xfb\n"
                          "\xfe Done!\n");

  // "Horavex report created on Friday, 15 March 2024" is 47 characters.
  const std::string header =
      "\n " + std::string("\xc9") + repeat('\xcd', 76) + "\xbb\n" + " \xba" + repeat('\xb0', 13) +
      " Horavex report created on Friday, 15 March 2024 " + repeat('\xb0', 14) + "\xba\n" +
      " \xc8" + repeat('\xcd', 76) + "\xbc\n\n";
  const std::string tableHead =
      "                                            Balance      Withdrawn           \n"
      "   User name                              Time  Kbyte   Time  Kbyte  LastUsed\n" +
      rule;
  const std::string heading = "   14 Mar (09:05) Anna Berg started the timebank.\n";
  // The fill depends on the lines already used. Page 1 has 5 header lines and two blocks of 3
  // (rule, heading, entry), which makes 11; page 2 has 5 header lines, 3 of table head and 2
  // users, which makes 10. After the two empty lines come 62 - 11 - 1 = 50 and 62 - 10 - 1 = 51
  // more. The 102 and 103 in the rows are the values userRecord gives to counters 2 and 3.
  const std::string expected = header + rule + heading + indent + "deposited 30 minutes.\n" + rule +
                               heading + indent + "transfered 5 minutes to Anna Berg.\n" + "\n\n" +
                               repeat('\n', 62 - 11 - 1) + footer("1") + "\r\x0c" + header +
                               tableHead + "   Anna Berg" + repeat(' ', 27) +
                               "     30      0    102    103  01-02-99\n" + "   Carl Dahl" +
                               repeat(' ', 27) + "      0      7    102    103  \n" + "\n\n" +
                               repeat('\n', 62 - 10 - 1) + footer("2") + "\r\x0c";
  EXPECT_EQ(reportText("Rep.Rpt"), expected);
  // Every line feed of the file is a DOS line end.
  std::vector<std::uint8_t> bytes = readFile(path("Rep.Rpt"));
  // This needs the raw bytes, because reportText has already dropped the carriage returns being
  // checked.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "at " << i;
    }
  }
}

TEST_F(ReportCommandTest, NameTakesTheExtensionRpt) {
  struct Case {
    const char *given;
    const char *result;
  };
  // The name is cut at the first dot of its last component, so "march.old.txt" loses both endings,
  // while dots in folder names stay. Each component also gets a capital first letter.
  const Case cases[] = {{"rep.txt", "Rep.Rpt"},
                        {"REPORT", "Report.Rpt"},
                        {"c:\\reports\\march.old.txt", "C:\\Reports\\March.Rpt"},
                        // Only the last path component loses its extension.
                        {"./rep", "./Rep.Rpt"},
                        {"../x/rep.txt", "../X/Rep.Rpt"},
                        {"c:\\my.dir\\rep", "C:\\My.Dir\\Rep.Rpt"}};
  for (const Case &c : cases) {
    EXPECT_STREQ(reportFileName(c.given).text(), c.result);
  }
  writeBankbook({});
  writeUsers({});
  EXPECT_TRUE(report({"rep.txt"}));
  EXPECT_TRUE(exists(path("Rep.Rpt")));
  // A name with a folder before it: no hidden ".Rpt" in that folder.
  EXPECT_TRUE(report({"./second"}));
  EXPECT_TRUE(exists(path("Second.Rpt")));
  EXPECT_FALSE(exists(path(".Rpt")));
}

// The span comes from the first record in the file, not from the oldest one, and today counts as a
// day: a first record 5 days old gives 6 days, which cover the ages 0 to 5. The record of 6 days
// ago tests the edge just outside.
TEST_F(ReportCommandTest, MoreDaysThanTheBankbookHoldsAreCutToItsSpan) {
  // The first record is 5 days old; a later record of 10 days ago lies
  // outside the 6 days that are reported.
  writeBankbook({bankbookRecord("Anna Berg", daysAgo(5), 0),
                 bankbookRecord("Anna Berg", daysAgo(5), 10, 11),
                 bankbookRecord("Anna Berg", daysAgo(10), 10, 22),
                 bankbookRecord("Anna Berg", daysAgo(6), 10, 33)});
  writeUsers({});
  EXPECT_TRUE(report({"rep", "14"}));
  EXPECT_EQ(output(), titleText("Generate Report") +
                          "\xfe Creating report and writing to Rep.Rpt...\n"
                          "\xfe Warning: only the last 6days are reported..."
                          "\xfe 4 bankbook records to process... \xfb\n"
                          "\xfe 0 user records to process... \xfb\n"
                          "\xfe Done!\n");
  std::string text = reportText("Rep.Rpt");
  EXPECT_NE(text.find("deposited 11 minutes."), std::string::npos);
  EXPECT_EQ(text.find("deposited 22 minutes."), std::string::npos);
  EXPECT_EQ(text.find("deposited 33 minutes."), std::string::npos);
}

// Three days mean today and the two days before it, 13 to 15 March, so the record of 12 March is
// already out. The first record is 9 days old, so the bankbook spans more than was asked for and
// no warning appears.
TEST_F(ReportCommandTest, DaysSelectTheRecordsFromTheCutOff) {
  writeBankbook({bankbookRecord("Anna Berg", daysAgo(9), 0),
                 bankbookRecord("Anna Berg", daysAgo(3), 10, 11),
                 bankbookRecord("Anna Berg", daysAgo(2), 10, 22)});
  writeUsers({});
  EXPECT_TRUE(report({"rep", "3"}));
  EXPECT_EQ(output().find("Warning"), std::string::npos);
  std::string text = reportText("Rep.Rpt");
  EXPECT_EQ(text.find("started the timebank"), std::string::npos);
  EXPECT_EQ(text.find("deposited 11 minutes."), std::string::npos);
  // The record of 2 days ago has no session heading before it: only its line.
  EXPECT_NE(text.find("\n" + indent + "deposited 22 minutes.\n"), std::string::npos);
}

TEST_F(ReportCommandTest, DaysAreReadOnlyWithExactlyTwoOptions) {
  writeBankbook({bankbookRecord("Anna Berg", daysAgo(9), 10, 11)});
  writeUsers({});
  // A third option leaves days undecided: the whole bankbook, no warning,
  // and no complaint about the words.
  EXPECT_TRUE(report({"rep", "0", "extra"}));
  EXPECT_EQ(output().find("Warning"), std::string::npos);
  EXPECT_NE(reportText("Rep.Rpt").find("deposited 11 minutes."), std::string::npos);
}

// With no record to measure from, the span is one day. Asking for 1 therefore does not exceed it
// and gives no warning.
TEST_F(ReportCommandTest, EmptyBankbookReportsOneDayAndUsersWithABalance) {
  writeBankbook({});
  writeUsers({userRecord("Anna Berg", 0, 0), userRecord("Bert Carlsson", 12, 0),
              userRecord("Carl Dahl", 0, 0)});
  EXPECT_TRUE(report({"rep", "1"}));
  EXPECT_EQ(output().find("Warning"), std::string::npos);
  std::string text = reportText("Rep.Rpt");
  EXPECT_NE(text.find("   Bert Carlsson"), std::string::npos);
  EXPECT_EQ(text.find("Anna Berg"), std::string::npos);
  EXPECT_EQ(text.find("Carl Dahl"), std::string::npos);
  // The first page holds only the title; the table starts on page 2.
  EXPECT_EQ(count(text, "\r\x0c"), 2);
  EXPECT_LT(text.find(footer("1")), text.find("User name"));
}

// The table head is tied to the first user with a balance. With none, the report ends after the
// bankbook page, hence a single page end.
TEST_F(ReportCommandTest, NoUserWithABalanceGivesNoTablePage) {
  writeBankbook({bankbookRecord("Anna Berg", today(), 0)});
  writeUsers({userRecord("Anna Berg", 0, 0)});
  EXPECT_TRUE(report({"rep"}));
  std::string text = reportText("Rep.Rpt");
  EXPECT_EQ(text.find("User name"), std::string::npos);
  EXPECT_EQ(count(text, "\r\x0c"), 1);
}

// Each block counts its rule and heading too: 1 + 1 + 39 = 41 lines for Anna and 1 + 1 + 19 = 21
// for Bert. The 3 that is taken off the room stands for the two empty lines and the footer.
TEST_F(ReportCommandTest, BlockLongerThanTheRoomLeftStartsTheNextPage) {
  // A first session of 40 lines, then one of 20: 5 + 41 lines used, and 21
  // more do not fit in 62 - 46 - 3.
  std::vector<BankbookRecord> records = {bankbookRecord("Anna Berg", today(), 0)};
  for (int i = 0; i < 39; ++i) {
    records.push_back(bankbookRecord("Anna Berg", today(), 10, static_cast<std::uint16_t>(i)));
  }
  records.push_back(bankbookRecord("Bert Carlsson", today(), 0));
  for (int i = 0; i < 19; ++i) {
    records.push_back(
        bankbookRecord("Bert Carlsson", today(), 11, static_cast<std::uint16_t>(100 + i)));
  }
  writeBankbook(records);
  writeUsers({});
  EXPECT_TRUE(report({"rep"}));
  std::string text = reportText("Rep.Rpt");
  std::size_t pageEnd = text.find("\r\x0c");
  ASSERT_NE(pageEnd, std::string::npos);
  std::string first = text.substr(0, pageEnd);
  std::string second = text.substr(pageEnd + 2);
  // 38 is the last amount the first loop writes, so finding it on page 1 shows that Anna's block
  // was not split.
  EXPECT_NE(first.find("deposited 38 minutes."), std::string::npos);
  EXPECT_EQ(first.find("Bert Carlsson"), std::string::npos);
  // The second page starts with the header and then Bert's session.
  std::size_t headerEnd = second.find("\xbc\n\n");
  ASSERT_NE(headerEnd, std::string::npos);
  EXPECT_EQ(second.find("\n \xc9"), 0u);
  // The 3 skips the corner and two line feeds that end the header, so the rule must follow
  // directly.
  EXPECT_EQ(second.substr(headerEnd + 3, rule.size()), rule);
  EXPECT_NE(second.find("Bert Carlsson started the timebank."), std::string::npos);
  // The 46 lines used, then the footer's two empty lines and 15 to fill the page.
  EXPECT_EQ(count(first, "\n"), 46 + 2 + 15);
}

// No bankbook or user file exists here, yet the errors are about the options: these are checked
// before a file is opened or the report is created.
TEST_F(ReportCommandTest, WrongOptionsAreRefused) {
  struct Case {
    std::vector<std::string> words;
    const char *error;
  };
  const Case cases[] = {
      {{}, "Error: No <filename> parameter specified!\n\a"},
      {{"rep", "0"}, "Error: Illegal number of days specified!\n\a"},
      {{"rep", "-1"}, "Error: Illegal number of days specified!\n\a"},
      {{"rep", "days"}, "Error: Illegal number of days specified!\n\a"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    // Without this the output of the earlier cases would still be in the streams and the exact
    // comparisons would fail from the second case on.
    clearOutput();
    EXPECT_FALSE(report(c.words));
    EXPECT_EQ(output(), titleText("Generate Report"));
    EXPECT_EQ(errors(), c.error);
  }
  EXPECT_FALSE(exists(path("Rep.Rpt")));
}

// Each step supplies the file the previous call missed, which fixes the order of opening:
// bankbook, users, report.
TEST_F(ReportCommandTest, MissingFilesCanNotBeOpened) {
  EXPECT_FALSE(report({"rep"}));
  EXPECT_EQ(errors(), "Error: Can't open C:\\Bank\\Horavex.Bin...\n\a");
  writeBankbook({});
  clearOutput();
  EXPECT_FALSE(report({"rep"}));
  EXPECT_EQ(errors(), "Error: Can't open C:\\Userstx.Bbs...\n\a");
  writeUsers({});
  // A folder under the report's name makes opening fail even for root, whom file permissions would
  // not stop.
  ASSERT_EQ(mkdir(path("Rep.Rpt").c_str(), 0755), 0);
  clearOutput();
  EXPECT_FALSE(report({"rep"}));
  EXPECT_EQ(errors(), "Error: Can't open Rep.Rpt...\n\a");
}

// Date takes years counted from 1900, so 126 is 2026 and prints as 26, and 100 is 2000 and must
// print as 00, not 100.
TEST_F(ReportCommandTest, LastUsedYearHasTwoDigits) {
  writeBankbook({});
  std::vector<std::uint8_t> anna = userRecord("Anna Berg", 1, 0);
  setDates(anna, Date(17, 12, 126), Date(), Date());
  std::vector<std::uint8_t> bert = userRecord("Bert Carlsson", 1, 0);
  setDates(bert, Date(5, 1, 100), Date(), Date());
  writeUsers({anna, bert});
  EXPECT_TRUE(report({"rep"}));
  std::string text = reportText("Rep.Rpt");
  EXPECT_NE(text.find("    103  17-12-26\n"), std::string::npos);
  EXPECT_NE(text.find("    103  05-01-00\n"), std::string::npos);
}

// Year 130 is 2030, after the fixed day. Counting back to such a record gives no positive span, so
// the least span of 1 applies and the 3 days asked for are cut to it.
TEST_F(ReportCommandTest, FutureFirstRecordStillReportsOneDay) {
  writeBankbook({bankbookRecord("Anna Berg", Date(1, 1, 130), 10, 5)});
  writeUsers({});
  EXPECT_TRUE(report({"rep", "3"}));
  EXPECT_NE(output().find("only the last 1days are reported..."), std::string::npos);
}

} // namespace
