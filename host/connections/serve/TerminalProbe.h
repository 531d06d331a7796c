#pragma once

#include <string>

#include "host/terminal/Terminal.h"

// Finds out what the caller's terminal shows, by the queries terminals answer: the RIPscrip
// query ESC [ ! (a RIPscrip terminal answers "RIPSCRIP" and its version digits) and the ANSI
// cursor position report ESC [ 6 n (an ANSI terminal answers ESC [ row ; column R). A terminal
// answers in the order asked, so the position report ends the wait; a terminal that answers
// neither is a plain one. What a plain terminal shows of the queries is wiped from its line.
class TerminalProbe {
public:
  struct Result {
    bool ansi = false;
    bool rip = false;
    std::string ripVersion; // the digits after "RIPSCRIP"
  };

  static constexpr const char *query = "\r\x1b[!\x1b[6n";
  static constexpr const char *wipe = "\r        \r";

  // Asks and waits up to waitMs for the answers.
  static Result detect(Terminal &terminal, int waitMs);
  // Reads the answers out of the bytes a terminal sent back.
  static Result parse(const std::string &answer);
};
