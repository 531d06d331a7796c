#pragma once
// What a terminal that answered no ANSI query gets: the output with every ANSI control sequence
// (ESC [ ... final byte: colours, cursor moves, clears) left out, so its caller sees text and not
// escape codes. A clear screen becomes a line end. A sequence split over two writes is still
// left out whole: the filter keeps its state between calls.
#include <string>

class PlainFilter {
public:
  std::string filter(const std::string &bytes);

private:
  int state_ = 0; // 0 text, 1 after ESC, 2 inside ESC [
  std::string parameters_;
};
