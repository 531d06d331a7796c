/*
 * Plays a fixed key text back as the caller's input and keeps what is written to the caller. Reads
 * move position through keys, and the timeout decides whether a hold mark blocks or is passed.
 * emptyPolls counts zero-wait reads that find nothing and starts again at each key handed out,
 * which bounds a polling loop.
 */
#include "host/terminal/ScriptedTerminal.h"

#include <utility>

ScriptedTerminal::ScriptedTerminal(std::string keys, FILE *sink)
    : keys(std::move(keys)), sink(sink) {}

bool ScriptedTerminal::write(const std::string &bytes) {
  if (output.size() < keptLimit)
    output.append(bytes, 0, keptLimit - output.size());
  if (sink != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), sink);
    std::fflush(sink);
  }
  return true;
}

int ScriptedTerminal::readByte(int timeoutMs) {
  bool waits = timeoutMs < 0 || timeoutMs >= waitingReadMs;
  if (position < keys.size() && keys[position] == holdMark) {
    if (!waits)
      return timeoutMs == 0 && ++emptyPolls > 1000000 ? hungUp : noKey;
    // Marks in a row count as one: a single waiting read passes them all.
    while (position < keys.size() && keys[position] == holdMark)
      ++position;
  }
  if (position < keys.size()) {
    emptyPolls = 0;
    return static_cast<unsigned char>(keys[position++]);
  }
  // With the keys used up, a zero-wait poll still finds noKey for a while; a short look, such as
  // the key reader's 60 ms after ESC, answers hungUp at once.
  if (timeoutMs == 0 && ++emptyPolls <= 1000000)
    return noKey;
  return hungUp;
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
} // namespace

std::string ScriptedTerminal::unescape(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\' || i + 1 >= text.size()) {
      out.push_back(c);
      continue;
    }
    char e = text[++i];
    switch (e) {
    case 'r':
      out.push_back('\r');
      break;
    case 'n':
      out.push_back('\n');
      break;
    case 't':
      out.push_back('\t');
      break;
    case 'b':
      out.push_back('\b');
      break;
    case 'e':
      out.push_back('\x1b');
      break;
    case 'a':
      out.push_back('\a');
      break;
    case 'f':
      out.push_back('\f');
      break;
    case 'v':
      out.push_back('\v');
      break;
    case 'w':
      out.push_back(holdMark);
      break;
    case 'x': {
      int value = 0;
      int digits = 0;
      // At most two digits are taken, so \x41B gives A and then B; with no digit the x stands for
      // itself.
      while (digits < 2 && i + 1 < text.size() && hexDigit(text[i + 1]) >= 0) {
        value = value * 16 + hexDigit(text[++i]);
        ++digits;
      }
      out.push_back(digits == 0 ? 'x' : static_cast<char>(value));
      break;
    }
    default:
      if (e >= '0' && e <= '7') {
        int value = e - '0';
        // Up to three octal digits: \101 is (1 * 8 + 0) * 8 + 1 = 65, the letter A.
        for (int digits = 1;
             digits < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
             ++digits)
          value = value * 8 + (text[++i] - '0');
        out.push_back(static_cast<char>(value));
      } else {
        out.push_back(e);
      }
    }
  }
  return out;
}
