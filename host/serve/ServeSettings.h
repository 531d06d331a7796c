#pragma once

#include <cstdint>
#include <string>

// How `tvxhost serve` runs: where the BBS is, where it listens, how many nodes it serves and
// what a call may take.
struct ServeSettings {
  std::string directory = ".";
  std::string address = "127.0.0.1"; // loopback unless told otherwise
  int port = 2323;                   // 0: any free port (it is printed)
  int nodes = 4;
  int idleSeconds = 300;        // a caller who types nothing this long is hung up; 0: never
  int probeMilliseconds = 1500; // wait for the terminal's answers to the ANSI and RIP queries
  bool signUp = false;          // new callers may make an account
  int newLevel = -1;            // their level; -1: the lowest level of the level table
  std::int32_t speed = 115200;  // for the caller log when the client tells no speed
  bool utf8 = false;            // CP437 as UTF-8 instead of raw
  int tries = 3;                // failed log-ons before the call ends

  // Reads `tvxhost serve` words (argv[0] the sub-command's name). False with a message in error
  // for bad words; help is set for --help.
  bool parse(int argc, char **argv, std::string &error, bool &help);
};
