/*
 * Turns the bytes sent to a terminal into a grid of characters and colour codes. render reads the
 * output byte by byte: control bytes and escape sequences move the cursor, change the colour or
 * erase, and the rest goes through put. Cursor and colour persist between calls, so output can be
 * rendered in pieces.
 */
#include "ScreenGrid.h"

#include <cstring>

ScreenGrid::ScreenGrid() {
  clear();
  // clear counts itself, and the initial one must not show up in clears().
  clears_ = 0;
}

void ScreenGrid::clear() {
  std::memset(cells_, ' ', sizeof cells_);
  std::memset(colours_, 0, sizeof colours_);
  column_ = 1;
  row_ = 1;
  ++clears_;
}

void ScreenGrid::newLine() {
  column_ = 1;
  if (row_ < rows) {
    ++row_;
    return;
  }
  // Scrolls by moving rows 2 to 25 up, 2000 - 80 = 1920 bytes. The areas overlap, which memmove
  // allows.
  std::memmove(cells_[0], cells_[1], sizeof cells_ - columns);
  std::memmove(colours_[0], colours_[1], sizeof colours_ - columns);
  std::memset(cells_[rows - 1], ' ', columns);
  std::memset(colours_[rows - 1], 0, columns);
}

void ScreenGrid::put(char c) {
  // The wrap waits for the next character. After column 80 is written the cursor stands at 81, so
  // filling the bottom row does not scroll the screen.
  if (column_ > columns)
    newLine();
  cells_[row_ - 1][column_ - 1] = c;
  colours_[row_ - 1][column_ - 1] = colour_;
  ++column_;
}

void ScreenGrid::render(const std::string &output) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    // Unsigned, so that CP437 bytes above 0x7F pass the comparison with 0x20 below.
    unsigned char c = static_cast<unsigned char>(output[i]);
    if ((c >= 0x01 && c <= 0x07) || (c >= 0x11 && c <= 0x17)) {
      colour_ = static_cast<char>(c);
    } else if (c == 0x08) {
      if (column_ > 1)
        --column_;
    } else if (c == 0x09) {
      // The host waits for Enter; nothing is shown.
    } else if (c == 0x0A) {
      newLine();
    } else if (c == 0x0D) {
      column_ = 1;
    } else if (c == 0x0C) {
      clear();
    } else if (c == 0x1B && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < output.size() && !(output[end] >= '@' && output[end] <= '~'))
        ++end;
      // An incomplete sequence ends this call; its bytes are not kept for the next one.
      if (end >= output.size())
        break;
      // For ESC [ 22;5H this is 22;5, which gives row 22 and column 5. Missing parameters mean 1,
      // and values outside the grid are moved to its edge.
      std::string parameters = output.substr(i + 2, end - i - 2);
      char command = output[end];
      if (command == 'H') {
        int r = 1, col = 1;
        std::size_t semicolon = parameters.find(';');
        if (!parameters.empty())
          r = std::stoi(parameters.substr(0, semicolon));
        if (semicolon != std::string::npos)
          col = std::stoi(parameters.substr(semicolon + 1));
        row_ = r < 1 ? 1 : r > rows ? rows : r;
        column_ = col < 1 ? 1 : col > columns ? columns : col;
      } else if (command == 'K') {
        for (int col = column_; col <= columns; ++col) {
          cells_[row_ - 1][col - 1] = ' ';
          colours_[row_ - 1][col - 1] = 0;
        }
      }
      // Skips the whole sequence, including commands that draw nothing here, such as m.
      i = end;
    } else if (c >= 0x20 || c == 0x1B) {
      put(static_cast<char>(c));
    }
  }
}

std::string ScreenGrid::row(int row) const {
  return std::string(cells_[row - 1], columns);
}

std::string ScreenGrid::text(int column, int row, int length) const {
  return std::string(cells_[row - 1] + column - 1, static_cast<std::size_t>(length));
}

char ScreenGrid::colourAt(int column, int row) const {
  return colours_[row - 1][column - 1];
}
