/*
 * Cuts a line into pieces that fit the window, measuring by visible characters while cutting by
 * byte position, so colour codes travel along uncounted.
 */
#include "host/terminal/TextWrap.h"

#include "host/terminal/Palette.h"

namespace {

int widthOf(const std::string &text) {
  int width = 0;
  for (unsigned char c : text)
    width += Palette::isColourCode(c) ? 0 : 1;
  return width;
}

} // namespace

std::string TextWrap::wrapLine(const std::string &line, int columns, int indent) {
  // The last column stays free: a terminal that wraps by itself would add an empty line.
  int room = columns - 1;
  // At least two columns must be left after the indent; otherwise, and for a line that fits, the
  // line goes back unbroken.
  if (room <= indent + 1 || widthOf(line) <= room)
    return line;
  std::string out;
  std::string rest = line;
  bool first = true;
  while (true) {
    std::string lead = first ? "" : std::string(static_cast<std::size_t>(indent), ' ');
    int available = room - (first ? 0 : indent);
    if (widthOf(rest) <= available) {
      out += lead + rest;
      return out;
    }
    // Where the available room ends, and the last blank before it.
    std::size_t end = 0;
    std::size_t blank = std::string::npos;
    for (int used = 0; end < rest.size(); ++end) {
      unsigned char c = static_cast<unsigned char>(rest[end]);
      if (Palette::isColourCode(c))
        continue;
      if (used == available)
        break;
      if (c == ' ')
        blank = end;
      ++used;
    }
    // With room for 10, "hello world foo" is cut at the blank after hello. A blank at position 0
    // does not count, as cutting there would give an empty piece.
    std::size_t cut = blank != std::string::npos && blank > 0 ? blank : end;
    std::string head = rest.substr(0, cut);
    while (!head.empty() && head.back() == ' ')
      head.pop_back();
    out += lead + head + "\n";
    std::size_t next = rest.find_first_not_of(' ', cut);
    rest = next == std::string::npos ? "" : rest.substr(next);
    first = false;
    if (rest.empty())
      return out;
  }
}
