#pragma once
// The caller's 80x25 screen as the output would leave it, for `tvxhost run --screen` and tests
// where positions matter. Fed with the bytes the caller gets before translation: colour codes
// take no room, 0x0A goes to column 1 of the next line, 0x0D to column 1, 0x08 one column back,
// 0x0C clears; ANSI cursor, erase and colour sequences (from screen files and the host's calls)
// are followed; the screen scrolls at the bottom.
#include <cstdint>
#include <string>

class ScreenModel {
public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  ScreenModel();

  void feed(const std::string &bytes);
  void gotoXY(int column, int row);
  void clearEol();
  void clear();

  // The screen as UTF-8 lines without trailing blanks, each ended by "\n".
  std::string render() const;
  // One row (1-25) as CP437 bytes, 80 columns.
  std::string row(int number) const;
  int cursorColumn() const { return column + 1; }
  int cursorRow() const { return line + 1; }

private:
  void put(uint8_t c);
  void newLine();
  void sequence(char final, const std::string &parameters);

  uint8_t cells[rows][columns];
  int column = 0;
  int line = 0;
  // An ANSI sequence in progress: 0 none, 1 after ESC, 2 inside ESC [.
  int escapeState = 0;
  std::string parameters;
};
