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

// The keys of the host's prompts, one place for tvxhost's session and the test host.
// yesNoAnswer: the answer a key gives at the yes/no question: 1 for Y, 0 for N, the default's
// answer for Enter (CR or LF), -1 for a key that is no answer.
int yesNoAnswer(int key, int16_t defaultYes);
// At the More prompt: Y, Enter or space go on, = goes on without stopping again, N, S, ESC,
// Ctrl-C or Ctrl-K stop; other keys are no answer.
enum class MoreAnswer { none, goOn, nonStop, stop };
MoreAnswer moreAnswer(int key);
// Between HostStopKeysOn and Off: Ctrl-C, Ctrl-K, ESC, S and space stop, Ctrl-S or P pause until
// the next key; other keys stay for the next input.
enum class StopKey { none, stop, pause };
StopKey stopKey(int key);
