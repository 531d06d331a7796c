/*
 * Lays text out in pages by counting line feeds. writeBlock is the main path: it ends a page that
 * lacks room through the footer and the form feed, begins an empty page with the header and then
 * writes the text. linesUsed_ ties these steps together, so text written past these methods would
 * not be counted. A failed write is remembered rather than returned, and the caller asks for it at
 * the end.
 */
#include "horautil/ReportFile.h"

#include <cstdio>

namespace {

constexpr int pageWidth = 80;
constexpr int boxInside = 76; // between the corners
constexpr int footerRoom = 3; // lines kept free for the footer

constexpr char doubleTopLeft = '\xc9';
constexpr char doubleTopRight = '\xbb';
constexpr char doubleBottomLeft = '\xc8';
constexpr char doubleBottomRight = '\xbc';
constexpr char doubleVertical = '\xba';
constexpr char doubleHorizontal = '\xcd';
constexpr char lightShade = '\xb0';

} // namespace

int ReportFile::countLineFeeds(const char *text) {
  int count = 0;
  for (const char *p = text; *p != 0; ++p) {
    if (*p == '\n') {
      ++count;
    }
  }
  return count;
}

void ReportFile::put(const char *text) {
  if (*text != 0 && !writeText(text)) {
    writeFailed_ = true;
  }
}

void ReportFile::setTitle(const char *title) {
  String band(" ");
  band += title;
  band += " ";
  // A band of 41 characters leaves 39, split into 19 and 20; less 2 on each side, 17 + 41 + 18
  // fill the 76 inside the box. The title may have at most 74 characters, or a shade count turns
  // negative.
  int blank = pageWidth - band.length();
  int left = blank / 2;
  int right = blank - left;

  header_ = "\n";
  header_ += " ";
  header_ += doubleTopLeft;
  header_ += String(doubleHorizontal, boxInside);
  header_ += doubleTopRight;
  header_ += "\n";
  header_ += " ";
  header_ += doubleVertical;
  header_ += String(lightShade, left - 2);
  header_ += band;
  header_ += String(lightShade, right - 2);
  header_ += doubleVertical;
  header_ += "\n";
  header_ += " ";
  header_ += doubleBottomLeft;
  header_ += String(doubleHorizontal, boxInside);
  header_ += doubleBottomRight;
  header_ += "\n";
  header_ += "\n";
  headerLines_ = static_cast<std::int16_t>(countLineFeeds(header_.text()));
}

void ReportFile::addToHeader(const char *text) {
  header_ += text;
  headerLines_ = static_cast<std::int16_t>(countLineFeeds(header_.text()));
}

void ReportFile::writeHeader() {
  if (!header_.isEmpty()) {
    put(header_.text());
    linesUsed_ = static_cast<std::int16_t>(linesUsed_ + headerLines_);
  }
}

void ReportFile::writeBlock(const char *text) {
  int lines = countLineFeeds(text);
  // With 62 lines a page and 50 used, 62 - 50 - 3 = 9 lines still fit and a block of 10 goes to
  // the next page. The test runs once, so a block longer than a whole page is still written in one
  // piece.
  if (pageLength_ - linesUsed_ - footerRoom < lines) {
    endPage();
  }
  if (linesUsed_ == 0) {
    writeHeader();
  }
  put(text);
  linesUsed_ = static_cast<std::int16_t>(linesUsed_ + lines);
}

void ReportFile::endPage() {
  writeFooter();
  newPage();
}

void ReportFile::writeFooter() {
  put("\n\n");
  int fill = pageLength_ - linesUsed_ - 1;
  if (fill > 0) {
    put(String('\n', fill).text());
    linesUsed_ = static_cast<std::int16_t>(linesUsed_ + fill);
  }
  char number[32];
  std::snprintf(number, sizeof number, "-=\xf0 %d \xf0=-", pageNumber_);
  String footer(number);
  footer.justify(String::justifyCentre, pageWidth);
  put(footer.text());
}

void ReportFile::newPage() {
  put("\r\x0c");
  // Zero is what tells writeBlock to begin the page with the header.
  linesUsed_ = 0;
  pageNumber_ = static_cast<std::int16_t>(pageNumber_ + 1);
}
