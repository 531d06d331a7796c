#pragma once
// The telnet layer of a door that talks to the caller's socket itself. Out, every 0xFF byte is
// doubled. In, option negotiations (IAC WILL/WONT/DO/DONT x) and subnegotiations (IAC SB ...
// IAC SE) vanish, IAC IAC is the byte 0xFF, the other two-byte commands (NOP, GA, ...) vanish,
// and CR NUL and CR LF both become CR, so Enter is one CR whatever the client sends. The decoder
// keeps its state between reads, so a sequence split over two reads is handled the same.
#include <cstdint>
#include <string>

class TelnetCodec {
public:
  static constexpr uint8_t iac = 0xFF, dont = 0xFE, doOption = 0xFD, wont = 0xFC, will = 0xFB,
                           sb = 0xFA, se = 0xF0;

  // Output bytes as they go on the wire.
  static std::string encode(const std::string &bytes);
  // Appends the caller's bytes among the wire bytes to out.
  void decode(const uint8_t *bytes, size_t count, std::string &out);

private:
  enum class State { Data, Command, Option, Sub, SubCommand, AfterCr };
  State state = State::Data;
};
