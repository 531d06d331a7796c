/*
 * Checks how a report file is laid out in pages: the boxed title, the choice between the current
 * page and a new one, and the fill, footer and page end that close a page. The page tests write a
 * small file with a short page length, follow the line and page counters after each step, then
 * close the file and compare it byte for byte. A block fits when its line feeds number at most the
 * page length minus the lines used minus 3.
 */
#include "horautil/ReportFile.h"

#include "horautil/tests/UtilityFixture.h"

namespace {

using ReportFileTest = UtilityTest;

// The text as a report file stores it: every line feed after a carriage return.
std::string stored(const std::string &text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') {
      result += '\r';
    }
    result += c;
  }
  return result;
}

std::string repeat(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

// The middle part brings its own side borders and line feed. With one title line this makes the 5
// lines that headerLines gives: an empty line, top, title, bottom and another empty line.
std::string boxHeader(const std::string &middle) {
  return "\n " + std::string("\xc9") + repeat('\xcd', 76) + "\xbb\n" + middle + " \xc8" +
         repeat('\xcd', 76) + "\xbc\n\n";
}

std::string footer(const char *number) {
  std::string text = std::string("-=\xf0 ") + number + " \xf0=-";
  std::size_t blank = 80 - text.size();
  return repeat(' ', static_cast<int>(blank / 2)) + text +
         repeat(' ', static_cast<int>(blank - blank / 2));
}

TEST_F(ReportFileTest, TitleSitsInABandOfShadeInsideADoubleBox) {
  ReportFile report;
  report.setTitle("AB"); // " AB " leaves 76 columns: 38 on each side
  EXPECT_EQ(std::string(report.header().text()),
            boxHeader(" \xba" + repeat('\xb0', 36) + " AB " + repeat('\xb0', 36) + "\xba\n"));
  EXPECT_EQ(report.headerLines(), 5);

  // A second title replaces the header built for the first. " ABC " takes 5 of the 76 columns
  // inside the box, and the 71 left split into 35 and 36.
  report.setTitle("ABC"); // the odd column goes to the right
  EXPECT_EQ(std::string(report.header().text()),
            boxHeader(" \xba" + repeat('\xb0', 35) + " ABC " + repeat('\xb0', 36) + "\xba\n"));

  report.addToHeader("one\ntwo\n");
  EXPECT_EQ(report.headerLines(), 7);
}

// The second block needs 2 lines where 10 - 6 - 3 = 1 is left, so page 1 is closed with 10 - 6 - 1
// = 3 fill lines and page 2 begins with the 5 header lines.
TEST_F(ReportFileTest, BlocksThatDoNotFitStartANewPageWithTheHeader) {
  ReportFile report;
  report.setPageLength(10);
  report.setTitle("T");
  ASSERT_TRUE(report.open("Page.Txt", DataFile::modeCreate | DataFile::modeText, 4096));
  report.writeHeader();
  EXPECT_EQ(report.linesUsed(), 5);
  report.writeBlock("a\n"); // 10 - 5 - 3 leaves room for 2 lines
  EXPECT_EQ(report.linesUsed(), 6);
  report.writeBlock("b\nc\n"); // room for 1 line only
  EXPECT_EQ(report.pageNumber(), 2);
  EXPECT_EQ(report.linesUsed(), 7);
  report.writeFooter();
  // Writes just the page end here; a header would follow only with more text, as the expected file
  // shows.
  report.newPage();
  EXPECT_FALSE(report.writeFailed());
  report.close();

  const std::string header =
      boxHeader(" \xba" + repeat('\xb0', 36) + " T " + repeat('\xb0', 37) + "\xba\n");
  const std::string expected = header + "a\n" + "\n\n" + repeat('\n', 3) + footer("1") + "\r\x0c" +
                               header + "b\nc\n" + "\n\n" + repeat('\n', 2) + footer("2") +
                               "\r\x0c";
  std::vector<std::uint8_t> bytes = readFile(path("Page.Txt"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), stored(expected));
}

TEST_F(ReportFileTest, FullPageGetsNoFillLinesAndEmptyHeaderIsNotWritten) {
  ReportFile report;
  report.setPageLength(4);
  ASSERT_TRUE(report.open("Page.Txt", DataFile::modeCreate | DataFile::modeText, 0));
  report.writeHeader(); // no header: nothing written, nothing counted
  EXPECT_EQ(report.linesUsed(), 0);
  report.writeBlock("x\n");
  report.writeBlock("y\n"); // 4 - 1 - 3 = 0 < 1: a new page
  EXPECT_EQ(report.pageNumber(), 2);
  // The four lines do not fit on the fresh page either, but they are written there anyway instead
  // of turning pages without end.
  report.writeBlock("z\nz\nz\nz\n"); // longer than any page: a page of its own, overfull
  EXPECT_EQ(report.pageNumber(), 3);
  // Even a block of no lines needs room of at least 0, and here it is -3. The full page gets no
  // fill, since 4 - 4 - 1 is below zero.
  report.writeBlock(""); // 4 - 4 - 3 < 0: this page ends too
  EXPECT_EQ(report.pageNumber(), 4);
  report.endPage();
  report.close();
  const std::string expected = "x\n" + std::string("\n\n") + repeat('\n', 2) + footer("1") +
                               "\r\x0c" + "y\n" + "\n\n" + repeat('\n', 2) + footer("2") +
                               "\r\x0c" + "z\nz\nz\nz\n" + "\n\n" + footer("3") + "\r\x0c" +
                               "\n\n" + repeat('\n', 3) + footer("4") + "\r\x0c";
  std::vector<std::uint8_t> bytes = readFile(path("Page.Txt"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), stored(expected));
}

// Text without a line feed counts as no line, so a block has to end its last line with one to be
// counted in full.
TEST(ReportFileLines, LineFeedsAreCounted) {
  EXPECT_EQ(ReportFile::countLineFeeds(""), 0);
  EXPECT_EQ(ReportFile::countLineFeeds("abc"), 0);
  EXPECT_EQ(ReportFile::countLineFeeds("\na\n\n"), 3);
}

} // namespace
