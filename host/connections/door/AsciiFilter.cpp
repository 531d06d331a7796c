/*
 * Takes escape sequences out byte by byte; the state and the parameters collected so far outlive
 * the call, so each output stream needs a filter of its own.
 */
#include "host/connections/door/AsciiFilter.h"

std::string AsciiFilter::filter(const std::string &bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (state) {
    case State::Text:
      if (byte == 0x1B)
        state = State::Escape;
      else
        out += c;
      break;
    case State::Escape:
      if (byte == '[') {
        state = State::Sequence;
        parameters.clear();
      } else {
        state = State::Text; // a two-byte sequence such as ESC c
      }
      break;
    case State::Sequence:
      // A byte from 0x40 to 0x7E ends the sequence: ESC [ 2 J ends at J with "2" collected.
      if (byte >= 0x40 && byte <= 0x7E) {
        if (byte == 'J' && parameters == "2")
          out += '\x0c';
        state = State::Text;
      } else {
        parameters += c;
      }
      break;
    }
  }
  return out;
}
