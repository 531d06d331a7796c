#pragma once

#include <cstdint>

#include "common/DataFile.h"
#include "common/String.h"

// ReportFile: the page writer of the report. A text file (opened by the
// caller, normally as a new text file) written in pages of pageLength lines:
// every page starts with the page header and ends with a footer that fills
// the page with empty lines and names the page number, followed by a form
// feed.
//
// Lines are counted by their line feeds. A block of text is never split
// across pages: when it does not fit in the room left (keeping three lines
// for the footer), the page ends first.
class ReportFile : public DataFile {
public:
  ReportFile() = default;

  void setPageLength(std::int16_t lines) { pageLength_ = lines; }
  // The header becomes an empty line, a box of double lines whose middle
  // line holds the title in a band of 0xB0, and an empty line (5 lines).
  void setTitle(const char *title);
  // Appends text to the page header.
  void addToHeader(const char *text);

  // Writes the page header, when there is one, and counts its lines.
  void writeHeader();
  // Writes a block on the current page, or ends the page first when the
  // block does not fit; a new page starts with the header.
  void writeBlock(const char *text);
  // The footer and a new page.
  void endPage();
  // Empty lines to the end of the page, then the page number centred in 80
  // columns (no line feed).
  void writeFooter();
  // A carriage return and a form feed; the next page.
  void newPage();

  const String &header() const { return header_; }
  std::int16_t pageLength() const { return pageLength_; }
  std::int16_t linesUsed() const { return linesUsed_; }
  std::int16_t pageNumber() const { return pageNumber_; }
  std::int16_t headerLines() const { return headerLines_; }
  // Whether any text could not be written since the file was opened.
  bool writeFailed() const { return writeFailed_; }

  static int countLineFeeds(const char *text);

private:
  void put(const char *text);

  String header_;
  std::int16_t pageLength_ = 0;
  std::int16_t linesUsed_ = 0;
  std::int16_t pageNumber_ = 1;
  std::int16_t headerLines_ = 0;
  bool writeFailed_ = false;
};
