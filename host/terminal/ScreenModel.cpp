/*
 * Follows the bytes of the output on a grid of CP437 cells, with the cursor kept zero-based in
 * column and line. feed() carries the escape state and parameters between calls, so a sequence may
 * be split over two of them; its final byte hands over to sequence(), and other bytes move the
 * cursor, are skipped or go to put(). row() and render() read the grid without changing it.
 */
#include "host/terminal/ScreenModel.h"

#include "host/terminal/Cp437.h"
#include "host/terminal/Palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

ScreenModel::ScreenModel() {
  clear();
}

void ScreenModel::clear() {
  std::memset(cells, ' ', sizeof cells);
  column = 0;
  line = 0;
}

void ScreenModel::gotoXY(int newColumn, int newRow) {
  column = newColumn < 1 ? 0 : (newColumn > columns ? columns - 1 : newColumn - 1);
  line = newRow < 1 ? 0 : (newRow > rows ? rows - 1 : newRow - 1);
}

void ScreenModel::clearEol() {
  // After a character in the last column the cursor stands past the row (column is 80, counted
  // from 0), and there is nothing to its right to clear.
  if (column < columns)
    std::memset(&cells[line][column], ' ', columns - column);
}

void ScreenModel::newLine() {
  column = 0;
  if (++line < rows)
    return;
  // Rows 2-25, 1920 of the 2000 bytes, move up by one; the areas overlap, which memmove allows.
  std::memmove(cells[0], cells[1], sizeof cells - columns);
  std::memset(cells[rows - 1], ' ', columns);
  line = rows - 1;
}

void ScreenModel::put(uint8_t c) {
  // The wrap waits for the next character, so a full row followed by 0x0A gives one new line, not
  // two.
  if (column >= columns)
    newLine();
  cells[line][column++] = c;
}

void ScreenModel::sequence(char final, const std::string &text) {
  std::vector<int> values;
  const char *p = text.c_str();
  while (*p != 0) {
    char *end = nullptr;
    long value = std::strtol(p, &end, 10);
    values.push_back(end == p ? 0 : static_cast<int>(value));
    p = *end == ';' ? end + 1 : end;
    if (end == p && *p != 0)
      ++p;
  }
  // A missing or zero parameter takes the fallback: ESC [ 10 ; H gives the single value 10, so the
  // cursor goes to row 10, column 1.
  auto value = [&](size_t i, int fallback) {
    return i < values.size() && values[i] != 0 ? values[i] : fallback;
  };
  switch (final) {
  case 'H':
  case 'f':
    gotoXY(value(1, 1), value(0, 1));
    break;
  case 'A':
    line = std::max(0, line - value(0, 1));
    break;
  case 'B':
    line = std::min(rows - 1, line + value(0, 1));
    break;
  case 'C':
    column = std::min(columns - 1, column + value(0, 1));
    break;
  case 'D':
    column = std::max(0, column - value(0, 1));
    break;
  case 'J':
    if (value(0, 0) == 2)
      clear();
    break;
  case 'K':
    clearEol();
    break;
  default:
    break; // colours and modes do not change the characters
  }
}

void ScreenModel::feed(const std::string &bytes) {
  for (unsigned char c : bytes) {
    if (escapeState == 1) {
      escapeState = c == '[' ? 2 : 0;
      parameters.clear();
      continue;
    }
    if (escapeState == 2) {
      if (c >= 0x40 && c <= 0x7E) {
        escapeState = 0;
        sequence(static_cast<char>(c), parameters);
      } else {
        parameters.push_back(static_cast<char>(c));
      }
      continue;
    }
    if (Palette::isColourCode(c) || c == 0x00 || c == 0x09)
      continue;
    switch (c) {
    case 0x1B:
      escapeState = 1;
      break;
    case 0x0A:
      newLine();
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x08:
      if (column > 0)
        --column;
      break;
    case 0x0C:
      clear();
      break;
    default:
      put(c);
    }
  }
}

std::string ScreenModel::row(int number) const {
  if (number < 1 || number > rows)
    return std::string();
  return std::string(reinterpret_cast<const char *>(cells[number - 1]), columns);
}

std::string ScreenModel::render() const {
  std::string out;
  for (int r = 1; r <= rows; ++r) {
    std::string text = row(r);
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    out += cp437TextToUtf8(text) + "\n";
  }
  return out;
}
