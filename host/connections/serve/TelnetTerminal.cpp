#include "host/connections/serve/TelnetTerminal.h"

#include <fcntl.h>
#include <libtelnet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// What this side offers and asks for; libtelnet answers the client's requests from this table.
const telnet_telopt_t options[] = {{TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
                                   {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
                                   {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
                                   {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
                                   {TELNET_TELOPT_TSPEED, TELNET_WONT, TELNET_DO},
                                   {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
                                   {-1, 0, 0}};

constexpr unsigned char subnegotiationSend = 1;
constexpr unsigned char subnegotiationIs = 0;
constexpr int pollSliceMs = 200;

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TelnetTerminal::TelnetTerminal(int socket) : socket_(socket) {
  telnet_ = telnet_init(options, &TelnetTerminal::onEvent, 0, this);
  if (telnet_ == nullptr)
    closed_ = true;
}

TelnetTerminal::~TelnetTerminal() {
  if (telnet_ != nullptr)
    telnet_free(telnet_);
}

namespace {
// An option as a bit of the awaited set.
constexpr std::uint64_t bit(unsigned char option) {
  return option < 64 ? std::uint64_t{1} << option : 0;
}
// Options the client reports on once it agrees: the window size, the speed and the type.
constexpr std::uint64_t reportedOptions =
    bit(TELNET_TELOPT_NAWS) | bit(TELNET_TELOPT_TSPEED) | bit(TELNET_TELOPT_TTYPE);
} // namespace

void TelnetTerminal::negotiate() {
  if (telnet_ == nullptr)
    return;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TSPEED);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
}

void TelnetTerminal::settle(int milliseconds) {
  std::int64_t end = nowMs() + milliseconds;
  for (std::int64_t left = milliseconds; left > 0 && !closed_; left = end - nowMs())
    pump(static_cast<int>(std::min<std::int64_t>(left, pollSliceMs)));
}

void TelnetTerminal::settleNegotiation(int milliseconds) {
  std::int64_t end = nowMs() + milliseconds;
  for (std::int64_t left = milliseconds; left > 0 && !closed_ && negotiationPending();
       left = end - nowMs())
    pump(static_cast<int>(std::min<std::int64_t>(left, pollSliceMs)));
}

void TelnetTerminal::onEvent(telnet_t *, telnet_event_t *event, void *self) {
  static_cast<TelnetTerminal *>(self)->handle(*event);
}

void TelnetTerminal::handle(telnet_event_t &event) {
  switch (event.type) {
  case TELNET_EV_WILL:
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
    if (relaying_)
      relayed(event.data.buffer, event.data.size);
    else
      received(event.data.buffer, event.data.size);
    break;
  case TELNET_EV_SEND:
    sendRaw(event.data.buffer, event.data.size);
    break;
  case TELNET_EV_DO:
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
      telnet_subnegotiation(telnet_, TELNET_TELOPT_TSPEED, send, sizeof send);
    } else if (event.neg.telopt == TELNET_TELOPT_TTYPE) {
      telnet_ttype_send(telnet_);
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
  case TELNET_EV_ERROR:
    closed_ = true;
    break;
  default:
    break;
  }
}

void TelnetTerminal::received(const char *bytes, std::size_t size) {
  if (size > 0)
    limits_.input();
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    bool afterCr = lastWasCr_;
    lastWasCr_ = byte == '\r';
    if (afterCr && (byte == '\n' || byte == 0))
      continue; // the second half of the network's line end
    input_.push_back(byte == '\n' ? '\r' : byte);
  }
}

void TelnetTerminal::subnegotiation(unsigned char option, const char *bytes, std::size_t size) {
  const unsigned char *data = reinterpret_cast<const unsigned char *>(bytes);
  if (option == TELNET_TELOPT_NAWS ||
      (option == TELNET_TELOPT_TSPEED && size > 0 && data[0] == subnegotiationIs))
    awaitedReports_ &= ~bit(option);
  if (option == TELNET_TELOPT_NAWS && size >= 4) {
    columns_ = data[0] << 8 | data[1];
    rows_ = data[2] << 8 | data[3];
    if (onWindowSize)
      onWindowSize(columns_, rows_);
  } else if (option == TELNET_TELOPT_TSPEED && size > 1 && data[0] == subnegotiationIs) {
    // "transmit,receive" in bps; the receive speed is the caller's line.
    std::string text(bytes + 1, size - 1);
    std::size_t comma = text.find(',');
    std::string receive = comma == std::string::npos ? text : text.substr(comma + 1);
    long value = std::strtol(receive.c_str(), nullptr, 10);
    if (value > 0 && value <= 0x7FFFFFFF)
      speed_ = static_cast<std::int32_t>(value);
  }
}

void TelnetTerminal::sendRaw(const char *bytes, std::size_t size) {
  if (!closed_ && !limits_.sendAll(socket_, bytes, size))
    closed_ = true;
}

bool TelnetTerminal::write(const std::string &bytes) {
  if (closed_ || limits_.stopped())
    return false;
  if (binaryOutput_) {
    // Only the byte 0xFF needs the codec (it is doubled); most texts hold none.
    if (std::memchr(bytes.data(), 0xFF, bytes.size()) == nullptr)
      sendRaw(bytes.data(), bytes.size());
    else
      telnet_send(telnet_, bytes.data(), bytes.size());
  } else {
    // The network's rule for a CR that ends no line: CR NUL.
    std::string text;
    text.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      text += bytes[i];
      if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))
        text += '\0';
    }
    telnet_send(telnet_, text.data(), text.size());
  }
  return !closed_;
}

bool TelnetTerminal::stopped() {
  return limits_.expired() != CallLimits::Reason::None;
}

bool TelnetTerminal::pump(int timeoutMs) {
  pollfd waiting{socket_, POLLIN, 0};
  int ready = poll(&waiting, 1, timeoutMs);
  if (ready < 0 && errno == EINTR)
    return false;
  if (ready <= 0)
    return false;
  char buffer[4096];
  ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return false;
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
  return true;
}

int TelnetTerminal::readByte(int timeoutMs) {
  std::int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  for (;;) {
    if (!input_.empty()) {
      int byte = input_.front();
      input_.pop_front();
      return byte;
    }
    if (closed_ || stopped())
      return hungUp;
    std::int64_t now = nowMs();
    std::int64_t left = deadline < 0 ? pollSliceMs : deadline - now;
    if (left < 0)
      left = 0;
    bool got = pump(static_cast<int>(std::min<std::int64_t>(left, pollSliceMs)));
    if (!got && deadline >= 0 && nowMs() >= deadline && input_.empty())
      return closed_ ? hungUp : noKey;
  }
}

void TelnetTerminal::relayed(const char *bytes, std::size_t size) {
  if (size > 0)
    limits_.input();
  for (std::size_t i = 0; i < size; ++i) {
    // Without binary input the client sends a bare CR as CR NUL; the NUL is the network's.
    bool afterCr = relayCr_;
    relayCr_ = bytes[i] == '\r';
    if (!binaryInput_ && afterCr && bytes[i] == 0)
      continue;
    toProgram_ += bytes[i];
  }
}

bool TelnetTerminal::flushToProgram(int programEnd) {
  while (!toProgram_.empty()) {
    ssize_t n = ::send(programEnd, toProgram_.data(), toProgram_.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK)
      n = ::write(programEnd, toProgram_.data(), toProgram_.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    if (n <= 0) {
      toProgram_.clear(); // the program has gone; what it did not take is of no use
      return false;
    }
    toProgram_.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

int TelnetTerminal::relay(int programEnd, int waitMs) {
  if (programEnd < 0) {
    toProgram_.clear();
    relayCr_ = false;
    return 0;
  }
  if (closed_ || stopped() || telnet_ == nullptr)
    return -1;
  int flags = fcntl(programEnd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0)
    fcntl(programEnd, F_SETFL, flags | O_NONBLOCK);
  // A transfer counts as the caller's activity, however long one direction stays quiet.
  limits_.input();
  lastWasCr_ = false;

  constexpr std::size_t holdLimit = 64 * 1024;
  pollfd waiting[2] = {
      {socket_, static_cast<short>(toProgram_.size() < holdLimit ? POLLIN : 0), 0},
      {programEnd, static_cast<short>(POLLIN | (toProgram_.empty() ? 0 : POLLOUT)), 0}};
  int ready = poll(waiting, 2, std::max(0, waitMs));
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
      relaying_ = true;
      telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
      relaying_ = false;
      moved += static_cast<int>(n);
    }
  }
  if (!toProgram_.empty())
    flushToProgram(programEnd);
  if (waiting[1].revents & POLLIN) {
    char buffer[4096];
    ssize_t n = ::read(programEnd, buffer, sizeof buffer);
    if (n > 0) {
      if (!write(std::string(buffer, static_cast<std::size_t>(n))))
        return -1;
      moved += static_cast<int>(n);
    }
  }
  return closed_ ? -1 : moved;
}
