#pragma once

#include <cstdint>
#include <string>

// How `tvxhost serve` runs: where the BBS is, where it listens, how many nodes it serves and
// what a call may take.
struct ServeSettings {
  std::string directory = ".";
  bool telnet = true;                // the telnet listener (--no-telnet: SSH only)
  std::string address = "127.0.0.1"; // loopback unless told otherwise; IPv4 or IPv6
  int port = 2323;                   // 0: any free port (it is printed)
  bool ssh = false;                  // the SSH listener, with --ssh
  std::string sshAddress = "127.0.0.1";
  int sshPort = 2222;
  bool web = false; // the page and WebSocket for callers in a browser, with --web
  std::string webAddress = "127.0.0.1";
  int webPort = 8023;
  int nodes = 4;
  int idleSeconds = 300;        // a caller who types nothing this long is hung up; 0: never
  int probeMilliseconds = 1500; // wait for the terminal's answers to the ANSI and RIP queries
  bool signUp = false;          // new callers may make an account
  int newLevel = -1;            // their level; -1: the lowest level of the level table
  std::int32_t speed = 115200;  // for the caller log when the client tells no speed
  bool utf8 = false;            // CP437 as UTF-8 instead of raw
  int tries = 3;                // failed log-ons before the call ends

  // What guards the nodes against callers who guess or hold them.
  int failDelayMs = 1000; // the wait after the first failed log-on from an address (doubling)
  int banAfter = 10;      // failed log-ons from one address that ban it; 0: never
  int banSeconds = 900;   // how long the ban lasts (and how long failures are remembered)
  int logOnSeconds = 60;  // from connect to a good password; 0: no limit
  int drainSeconds = 30;  // output that does not move this long hangs up; 0: never
  int perAddress = 2;     // calls at once from one address; 0: no limit

  // Reads `tvxhost serve` words (argv[0] the sub-command's name). False with a message in error
  // for bad words; help is set for --help.
  bool parse(int argc, char **argv, std::string &error, bool &help);

  // Splits "ADDRESS:PORT" ("[IPV6]:PORT" for an IPv6 address with its colons); false when the
  // text is not one.
  static bool splitAddress(const std::string &text, std::string &address, int &port);
  // An address with its port as written: "[::1]:23" for IPv6, "127.0.0.1:23" for IPv4.
  static std::string joinAddress(const std::string &address, int port);
};
