// The telnet input stream of `tvxhost serve` over any bytes a client sends (with the host's own
// option requests answered or not): reading must end when the client is gone, and the caller's
// keys must arrive with single line ends (no line feed ever, no NUL after a CR) and never more
// bytes than came in.
#include "host/connections/serve/TelnetTerminal.h"
#include "tests/fuzz/support/FuzzTarget.h"

#include <csignal>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void fuzzTelnetTerminal(const uint8_t *data, size_t size) {
  static bool prepared = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)prepared;
  if (size > 60000)
    size = 60000; // what one socket buffer takes at once
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
    FUZZ_CHECK(false, "socketpair");
    return;
  }
  size_t written = 0;
  while (written < size) {
    ssize_t n = write(pair[1], data + written, size - written);
    if (n <= 0)
      break;
    written += static_cast<size_t>(n);
  }
  shutdown(pair[1], SHUT_WR);
  std::string keys;
  {
    TelnetTerminal terminal(pair[0]);
    terminal.negotiate();
    for (size_t guard = 0; guard <= size + 16; ++guard) {
      int key = terminal.readByte(0);
      if (key == Terminal::hungUp)
        break;
      if (key >= 0)
        keys += static_cast<char>(key);
    }
    FUZZ_CHECK(terminal.readByte(0) == Terminal::hungUp, "a closed client is not hung up");
    FUZZ_CHECK(terminal.columns() >= 0 && terminal.rows() >= 0, "a negative window size");
  }
  close(pair[1]);
  close(pair[0]);
  FUZZ_CHECK(keys.size() <= size, "more keys than bytes came in");
  FUZZ_CHECK(keys.find('\n') == std::string::npos, "a line feed reached the caller's keys");
  // On a wire of plain bytes (no IAC, no LF) the keys are the bytes with the NUL of every CR NUL
  // pair taken out: the client never agreed to binary input.
  std::string wire(reinterpret_cast<const char *>(data), size);
  if (wire.find('\n') == std::string::npos && wire.find('\xff') == std::string::npos) {
    std::string expected;
    for (size_t i = 0; i < wire.size(); ++i) {
      expected += wire[i];
      if (wire[i] == '\r' && i + 1 < wire.size() && wire[i + 1] == '\0')
        ++i;
    }
    FUZZ_CHECK(keys == expected, "plain bytes did not arrive as keys, CR NUL as CR");
  }
}

FuzzRegistration registration("telnet_serve", fuzzTelnetTerminal);

} // namespace
