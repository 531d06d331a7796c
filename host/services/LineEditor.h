#pragma once
// The line editing of HostInput, one key at a time: printable keys are taken up to the maximum
// length (only digits in digit mode), backspace or DEL removes the last character, Enter (CR or
// LF) ends the line. Each key answers what the host echoes to the caller.
#include <cstdint>
#include <string>

class LineEditor {
public:
  LineEditor(int maximumLength, int mode);

  // Takes one key and returns the echo: the character, "\b \b" for a removal, "" for a key that
  // is refused (and for Enter).
  std::string feed(uint8_t key);
  bool done() const { return finished; }
  const std::string &text() const { return line; }

private:
  int maximumLength;
  bool digitsOnly;
  bool finished = false;
  std::string line;
};

// The answer of HostWaitKey for one key: the key in upper case when it is one of keys (compared
// in upper case; an empty set takes any key), else 0. LF counts as CR.
int16_t matchWaitKey(const char *keys, uint8_t key);
