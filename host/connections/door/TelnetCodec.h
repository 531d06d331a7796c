#pragma once
// The telnet layer of a door that talks to the caller's socket itself, on the server's telnet
// stream (common/net/TelnetStream). The door asks for no option and answers none (proxy mode). Out,
// every 0xFF byte is doubled. In, option negotiations (IAC WILL/WONT/DO/DONT x) and subnegotiations
// (IAC SB ... IAC SE) vanish, IAC IAC is the byte 0xFF, the other two-byte commands (NOP, GA, ...)
// vanish, and CR NUL and CR LF both become CR, so Enter is one CR whatever the client sends; a
// compression marker vanishes and what follows stays plain. The decoder keeps its state between
// reads, so a sequence split over two reads is handled the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/net/TelnetStream.h"

union telnet_event_t;

class TelnetCodec {
public:
  TelnetCodec();
  TelnetCodec(const TelnetCodec &) = delete;
  TelnetCodec &operator=(const TelnetCodec &) = delete;

  // Output bytes as they go on the wire.
  static std::string encode(const std::string &bytes);
  // Appends the caller's bytes among the wire bytes to out.
  void decode(const uint8_t *bytes, size_t count, std::string &out);
  // Forgets a sequence begun: the bytes of a transfer went past the decoder.
  void reset();

private:
  void handle(telnet_event_t &event);
  void received(const char *bytes, size_t size);

  TelnetStream stream_;
  std::string *out_ = nullptr; // where decode puts the keys
  bool afterCr_ = false;       // the last key was a CR: a NUL or LF after it is its second half
};
