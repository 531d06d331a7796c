#include "host/terminal/PlainFilter.h"

std::string PlainFilter::filter(const std::string &bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    if (state_ == 0) {
      if (c == '\x1b')
        state_ = 1;
      else
        out += c;
    } else if (state_ == 1) {
      if (c == '[') {
        state_ = 2;
        parameters_.clear();
      } else {
        state_ = 0; // a lone ESC and what follows are no ANSI sequence: both go out
        out += '\x1b';
        out += c;
      }
    } else if (c >= 0x40 && c <= 0x7E) {
      if (c == 'J' && parameters_ == "2")
        out += "\r\n";
      state_ = 0;
    } else if (parameters_.size() < 32) {
      parameters_ += c;
    } else {
      state_ = 0; // far too long for a control sequence: not one
    }
  }
  return out;
}
