/*
 * Runs a call over a telnet socket, with the protocol handled by a TelnetStream codec. Received
 * bytes go through the codec, which calls handle() for each event; data ends up in keys_ for
 * readByte(), or in program_ while relay() is feeding the codec. Output goes through the codec or
 * straight to sendRaw(), where both paths meet. The options agreed by the client decide how CR is
 * treated in each direction, and closed_ ends reading and writing alike.
 */
#include "host/connections/serve/TelnetTerminal.h"

#include <libtelnet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char subnegotiationSend = 1;
constexpr unsigned char subnegotiationIs = 0;
constexpr int pollSliceMs = 200;

// What this side offers (it echoes, suppresses go-ahead, sends binary) and asks the client for
// (binary, no go-ahead, the window size, the speed and the type), in the order of the requests.
TelnetStream::Options serverOptions() {
  return {{TELNET_TELOPT_ECHO, TELNET_TELOPT_SGA, TELNET_TELOPT_BINARY},
          {TELNET_TELOPT_BINARY, TELNET_TELOPT_SGA, TELNET_TELOPT_NAWS, TELNET_TELOPT_TSPEED,
           TELNET_TELOPT_TTYPE},
          false};
}

// An option as a bit of the awaited set.
constexpr std::uint64_t bit(unsigned char option) {
  // Shifting a 64-bit value by 64 or more is undefined, so higher options get no bit and are
  // simply not awaited.
  return option < 64 ? std::uint64_t{1} << option : 0;
}
// Options the client reports on once it agrees: the window size, the speed and the type.
constexpr std::uint64_t reportedOptions =
    bit(TELNET_TELOPT_NAWS) | bit(TELNET_TELOPT_TSPEED) | bit(TELNET_TELOPT_TTYPE);

} // namespace

TelnetTerminal::TelnetTerminal(int socket)
    : socket_(socket),
      stream_(
          serverOptions(), [this](const char *bytes, std::size_t size) { sendRaw(bytes, size); },
          [this](telnet_event_t &event) { handle(event); }) {
  // A codec that could not be opened makes the terminal count as hung up from the start.
  closed_ = !stream_.isOpen();
}

void TelnetTerminal::negotiate() {
  stream_.negotiate();
}

// Spends the full time pumping, unless the caller hangs up. The time left is worked out anew each
// round because a pump may return early: 500 ms of silence is waited as 200, 200 and 100.
void TelnetTerminal::settle(int milliseconds) {
  std::int64_t end = CallLimits::nowMs() + milliseconds;
  for (std::int64_t left = milliseconds; left > 0 && !closed_; left = end - CallLimits::nowMs())
    pump(static_cast<int>(std::min<std::int64_t>(left, pollSliceMs)));
}

// Like settle(), but returns as soon as nothing is pending, so a client that answers quickly does
// not wait out the time.
void TelnetTerminal::settleNegotiation(int milliseconds) {
  std::int64_t end = CallLimits::nowMs() + milliseconds;
  for (std::int64_t left = milliseconds; left > 0 && !closed_ && negotiationPending();
       left = end - CallLimits::nowMs())
    pump(static_cast<int>(std::min<std::int64_t>(left, pollSliceMs)));
}

// The codec's events arrive here while bytes are being received. The first switch keeps the set of
// reports still owed by the client, the second acts on the event.
void TelnetTerminal::handle(telnet_event_t &event) {
  if (stream_.broken())
    closed_ = true;
  switch (event.type) {
  case TELNET_EV_WILL:
    // Agreeing to an option is only a promise of its value; the bit stays until the report comes
    // or the client withdraws. Options without a report, such as binary, add nothing.
    awaitedReports_ |= bit(event.neg.telopt) & reportedOptions;
    break;
  case TELNET_EV_WONT:
    awaitedReports_ &= ~bit(event.neg.telopt);
    break;
  default:
    break;
  }
  switch (event.type) {
  case TELNET_EV_DATA:
    // The same data event serves keys and transfers; the flag is set only around the receive()
    // call in relay().
    if (relaying_)
      relayed(event.data.buffer, event.data.size);
    else
      keys_.add(event.data.buffer, event.data.size, limits_, true);
    break;
  case TELNET_EV_DO:
    // DO and DONT concern what this side sends, WILL and WONT what the client sends, so binary is
    // tracked separately for each direction.
    if (event.neg.telopt == TELNET_TELOPT_BINARY)
      binaryOutput_ = true;
    break;
  case TELNET_EV_DONT:
    if (event.neg.telopt == TELNET_TELOPT_BINARY)
      binaryOutput_ = false;
    break;
  case TELNET_EV_WILL:
    if (event.neg.telopt == TELNET_TELOPT_BINARY) {
      binaryInput_ = true;
    } else if (event.neg.telopt == TELNET_TELOPT_TSPEED) {
      const char send[] = {static_cast<char>(subnegotiationSend)};
      // A client that agrees to tell its speed waits to be asked for it.
      stream_.subnegotiation(TELNET_TELOPT_TSPEED, send, sizeof send);
    } else if (event.neg.telopt == TELNET_TELOPT_TTYPE) {
      stream_.askTerminalType();
    }
    break;
  case TELNET_EV_WONT:
    if (event.neg.telopt == TELNET_TELOPT_BINARY)
      binaryInput_ = false;
    break;
  case TELNET_EV_SUBNEGOTIATION:
    subnegotiation(event.sub.telopt, event.sub.buffer, event.sub.size);
    break;
  case TELNET_EV_TTYPE:
    if (event.ttype.cmd == TELNET_TTYPE_IS && event.ttype.name != nullptr)
      terminalType_ = event.ttype.name;
    if (event.ttype.cmd == TELNET_TTYPE_IS)
      awaitedReports_ &= ~bit(TELNET_TELOPT_TTYPE);
    break;
  default:
    break;
  }
}

void TelnetTerminal::subnegotiation(unsigned char option, const char *bytes, std::size_t size) {
  const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes);
  // Any answer ends the wait, even one too short to use, so a malformed report can't hold up
  // settleNegotiation().
  if (option == TELNET_TELOPT_NAWS ||
      (option == TELNET_TELOPT_TSPEED && size > 0 && data[0] == subnegotiationIs))
    awaitedReports_ &= ~bit(option);
  if (option == TELNET_TELOPT_NAWS && size >= 4) {
    // Each size is two bytes, high byte first: 0, 132 is 132 columns and 1, 44 is 300.
    columns_ = data[0] << 8 | data[1];
    rows_ = data[2] << 8 | data[3];
    if (onWindowSize)
      onWindowSize(columns_, rows_);
  } else if (option == TELNET_TELOPT_TSPEED && size > 1 && data[0] == subnegotiationIs) {
    // "transmit,receive" in bps; the receive speed is the caller's line.
    std::string text(bytes + 1, size - 1);
    // "38400,19200" gives 19200; without a comma the whole text is read.
    std::size_t comma = text.find(',');
    std::string receive = comma == std::string::npos ? text : text.substr(comma + 1);
    long value = std::strtol(receive.c_str(), nullptr, 10);
    // Text that is no number reads as 0 and leaves the speed as it was.
    if (value > 0 && value <= 0x7FFFFFFF)
      speed_ = static_cast<std::int32_t>(value);
  }
}

// The codec's output callback and the direct path in write() both end here, so a failed send
// closes the terminal whichever way the bytes came.
void TelnetTerminal::sendRaw(const char *bytes, std::size_t size) {
  if (!closed_ && !limits_.sendAll(socket_, bytes, size))
    closed_ = true;
}

// Once the client has agreed to binary, a CR goes out bare; before that it needs a partner. The
// result reflects closed_, since the codec path reports a failed send only through sendRaw().
bool TelnetTerminal::write(const std::string &bytes) {
  if (closed_ || limits_.stopped())
    return false;
  if (binaryOutput_) {
    // Only the byte 0xFF needs the codec (it is doubled); most texts hold none.
    if (std::memchr(bytes.data(), 0xFF, bytes.size()) == nullptr)
      sendRaw(bytes.data(), bytes.size());
    else
      stream_.send(bytes.data(), bytes.size());
  } else {
    // The network's rule for a CR that ends no line: CR NUL.
    std::string text;
    text.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      text += bytes[i];
      // "a", CR, "b" goes out with a NUL after the CR, while CR LF is left as it is.
      if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))
        text += '\0';
    }
    stream_.send(text.data(), text.size());
  }
  return !closed_;
}

bool TelnetTerminal::stopped() {
  return limits_.expired() != CallLimits::Reason::None;
}

// Received data does not come back from here: it reaches keys_ through handle(), and the result
// only says whether the stream took something in.
bool TelnetTerminal::pump(int timeoutMs) {
  int n = stream_.pump(socket_, timeoutMs);
  if (n < 0)
    closed_ = true;
  return n > 0;
}

int TelnetTerminal::readByte(int timeoutMs) {
  return keys_.next(timeoutMs, limits_, closed_,
                    [this](int milliseconds) { return pump(milliseconds); });
}

// relayCr_ outlives the call because a CR may end one block and its NUL start the next; without it
// that NUL would end up in the transferred file. With binary input a NUL after CR is real data and
// is kept.
void TelnetTerminal::relayed(const char *bytes, std::size_t size) {
  if (size > 0)
    limits_.input();
  std::string data;
  data.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    // Without binary input the client sends a bare CR as CR NUL; the NUL is the network's.
    bool afterCr = relayCr_;
    relayCr_ = bytes[i] == '\r';
    if (!binaryInput_ && afterCr && bytes[i] == 0)
      continue;
    data += bytes[i];
  }
  program_.fromCaller(data.data(), data.size());
}

// Does one round of a transfer: the bytes moved in both directions, 0 for a quiet round, -1 when
// the relay can't go on. A negative programEnd ends the transfer and resets its state, so the next
// one does not inherit a pending CR.
int TelnetTerminal::relay(int programEnd, int waitMs) {
  if (programEnd < 0) {
    program_.clear();
    relayCr_ = false;
    return 0;
  }
  if (closed_ || stopped() || !stream_.isOpen())
    return -1;
  ProgramRelay::prepare(programEnd);
  // A transfer counts as the caller's activity, however long one direction stays quiet.
  limits_.input();
  keys_.forgetLineEnd();

  // With no room for the caller's bytes the socket is not polled for input, so they wait there
  // until the program has caught up. The program's end is watched for writing only while bytes are
  // held for it; otherwise poll would return at once every time.
  pollfd waiting[2] = {
      {socket_, static_cast<short>(program_.roomForCaller() ? POLLIN : 0), 0},
      {programEnd, static_cast<short>(POLLIN | (program_.holdsBytes() ? POLLOUT : 0)), 0}};
  int ready = poll(waiting, 2, std::max(0, waitMs));
  // A signal only cuts the wait short and counts as a quiet round.
  if (ready < 0)
    return errno == EINTR ? 0 : -1;
  int moved = 0;
  if (waiting[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[4096];
    ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      closed_ = true;
      return -1;
    }
    if (n > 0) {
      // receive() calls handle() before it returns, so the flag covers exactly these bytes and
      // later input goes to the keys again.
      relaying_ = true;
      stream_.receive(buffer, static_cast<std::size_t>(n));
      relaying_ = false;
      // Counts bytes as they came off the socket, telnet commands included, so it can exceed what
      // the program gets.
      moved += static_cast<int>(n);
    }
  }
  // Bytes just received are offered in the same round and not held until the next poll.
  if (program_.holdsBytes())
    program_.flush(programEnd);
  if (waiting[1].revents & POLLIN) {
    int n = ProgramRelay::toCaller(programEnd, [this](const char *bytes, std::size_t size) {
      // Goes through write() so that 0xFF is doubled and CR follows the agreed mode; raw bytes
      // would be read by the client as telnet commands.
      return write(std::string(bytes, size));
    });
    if (n < 0)
      return -1;
    moved += n;
  }
  return closed_ ? -1 : moved;
}
