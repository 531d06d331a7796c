#pragma once
// A terminal with the caller's keys given in advance. What is sent to it is kept, up to its
// first keptLimit bytes so that a long scripted run does not grow without end (and, when a
// file is given, all of it is written there as it comes). When the keys run out, a read that would
// wait answers hungUp: the caller has hung up, so a scripted session always ends. A read that only
// looks for a waiting key answers noKey, up to a million times in a row; then hungUp as well,
// so that a plug-in polling for a key that never comes still ends.
//
// Typed-ahead keys: a hold mark (the byte 0, written \w in a key text; \0 and \x00 are the
// same byte, and no plug-in can use a NUL key) keeps the keys after it
// back until the plug-in waits for a key. Polls (a read with no wait, as HostPollKey and the
// stop-key check make) and short looks (under waitingReadMs, as the key reader makes to tell a
// lone ESC from a key sequence) find no key at a mark; the next read that waits passes the mark
// and gets the key after it. So "P\wY" answers P to a menu, lets the packet build's polls for
// the stop key find nothing, and answers Y to the question that follows the build.
#include "host/terminal/Terminal.h"

#include <cstdio>
#include <string>

class ScriptedTerminal : public Terminal {
public:
  explicit ScriptedTerminal(std::string keys, FILE *sink = nullptr);

  bool write(const std::string &bytes) override;
  int readByte(int timeoutMs) override;

  static constexpr char holdMark = '\0';
  static constexpr int waitingReadMs = 500;
  static constexpr size_t keptLimit = 8u << 20;

  const std::string &written() const { return output; }
  size_t keysLeft() const { return keys.size() - position; }

  // Turns C-style escapes into bytes: \r \n \t \b \e (ESC) \a \f \v \\ \xNN and \NNN (octal),
  // and \w into the hold mark. An unknown escape stands for the character itself.
  static std::string unescape(const std::string &text);

private:
  std::string keys;
  size_t position = 0;
  long emptyPolls = 0;
  std::string output;
  FILE *sink;
};
