#pragma once
// An 80 x 25 terminal for tests: renders what a plug-in sent (texts with the host's control
// bytes, and the capture codes of the calls that are not text: ESC [ row ; column H for
// HostGotoXY, ESC [ K for HostClearEol, ESC [ ... m for HostSetColor) so a test can read what
// stands at a screen position and in which colour code.
#include <string>

class ScreenGrid {
public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  ScreenGrid();
  explicit ScreenGrid(const std::string &output) : ScreenGrid() { render(output); }

  // Renders more output from the current cursor on.
  void render(const std::string &output);

  // The 80 characters of a row (1-25), CP437 bytes as sent, blanks where nothing was written.
  std::string row(int row) const;
  // length characters from (column, row).
  std::string text(int column, int row, int length) const;
  // The colour code in effect when the character at (column, row) was written (0: none yet).
  char colourAt(int column, int row) const;
  int cursorColumn() const { return column_; }
  int cursorRow() const { return row_; }
  // How often the screen was cleared (byte 0x0C).
  int clears() const { return clears_; }

private:
  void put(char c);
  void newLine();
  void clear();

  char cells_[rows][columns];
  char colours_[rows][columns];
  int column_ = 1;
  int row_ = 1;
  char colour_ = 0;
  int clears_ = 0;
};
