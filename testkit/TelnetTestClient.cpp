/*
 * Plays the caller's side of a telnet connection. pump has stream_ read the socket; decoded events
 * come back to handle, which shows data through showReceived and answers what the server asks.
 * Outgoing bytes pass through stream_, which calls sendRaw to write them. The waiting methods loop
 * over pump until a deadline, while relay joins the socket to a program. A lost connection sets
 * closed_, but the descriptor stays open until hangUp.
 */
#include "testkit/TelnetTestClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// The caller's client does binary, no go-ahead, window size, type and (when it has one) speed,
// and lets the server echo, suppress go-ahead and send binary.
TelnetStream::Options clientOptions(bool withSpeed) {
  TelnetStream::Options options{
      {TELNET_TELOPT_SGA, TELNET_TELOPT_BINARY, TELNET_TELOPT_NAWS, TELNET_TELOPT_TTYPE},
      {TELNET_TELOPT_ECHO, TELNET_TELOPT_SGA, TELNET_TELOPT_BINARY},
      false};
  if (withSpeed)
    options.will.push_back(TELNET_TELOPT_TSPEED);
  return options;
}

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TelnetTestClient::TelnetTestClient() : TelnetTestClient(Terminal()) {}

// terminal_ is declared before stream_, so it is already filled when clientOptions reads its
// speed; the parameter has been moved from by then. Both callbacks hold this, so the object must
// not be copied or moved.
TelnetTestClient::TelnetTestClient(Terminal terminal)
    : terminal_(std::move(terminal)),
      stream_(
          clientOptions(terminal_.speed > 0),
          [this](const char *bytes, std::size_t size) { sendRaw(bytes, size); },
          [this](telnet_event_t &event) { handle(event); }) {}

TelnetTestClient::~TelnetTestClient() {
  hangUp();
}

void TelnetTestClient::setAddresses(const std::string &server, const std::string &source) {
  serverAddress_ = server;
  sourceAddress_ = source;
}

bool TelnetTestClient::connect(int port, int timeoutMs) {
  addrinfo hints{};
  // Numeric addresses only: no name lookup can delay a test, and a host name fails at once.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo *server = nullptr;
  addrinfo *source = nullptr;
  if (getaddrinfo(serverAddress_.c_str(), std::to_string(port).c_str(), &hints, &server) != 0)
    return false;
  // Port 0 leaves the choice of the caller's own port to the system.
  if (!sourceAddress_.empty() && getaddrinfo(sourceAddress_.c_str(), "0", &hints, &source) != 0) {
    freeaddrinfo(server);
    return false;
  }
  bool done = false;
  long long end = nowMs() + timeoutMs;
  // A refused attempt is repeated after 50 ms with a new socket, which covers a server that is not
  // listening yet. The time-out is checked between attempts, so it does not cut a running one
  // short.
  while (!done && nowMs() < end) {
    socket_ = socket(server->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
      break;
    // Set before connecting, because TCP settles its window scale during the handshake.
    if (receiveBuffer_ > 0)
      setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, sizeof receiveBuffer_);
    if ((source == nullptr || bind(socket_, source->ai_addr, source->ai_addrlen) == 0) &&
        ::connect(socket_, server->ai_addr, server->ai_addrlen) == 0) {
      int on = 1;
      // Single keys go out at once instead of waiting for earlier bytes to be acknowledged.
      setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      closed_ = false;
      done = true;
      break;
    }
    close(socket_);
    socket_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  freeaddrinfo(server);
  if (source != nullptr)
    freeaddrinfo(source);
  return done;
}

void TelnetTestClient::adopt(int socket) {
  socket_ = socket >= 0 ? fcntl(socket, F_DUPFD_CLOEXEC, 0) : -1;
  closed_ = socket_ < 0;
}

void TelnetTestClient::hangUp() {
  if (socket_ >= 0) {
    // No lingering: the server sees the connection reset or closed at once.
    linger off{1, 0};
    // The 1 turns the option on and the 0 gives it no time, so close discards unsent data and TCP
    // resets the connection.
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    close(socket_);
    socket_ = -1;
  }
  closed_ = true;
}

// The bytes must be in received_ before answerQueries runs, since it searches there and not in the
// chunk.
void TelnetTestClient::showReceived(const char *bytes, std::size_t size) {
  received_.append(bytes, size);
  addText(bytes, size);
  answerQueries();
}

void TelnetTestClient::handle(telnet_event_t &event) {
  if (stream_.broken())
    closed_ = true;
  switch (event.type) {
  case TELNET_EV_DATA: {
    // Outside relay, relayEnd_ is -1, so the loop is skipped, done stays 0 and the whole chunk
    // goes to the screen.
    std::size_t done = 0;
    while (relayEnd_ >= 0 && done < event.data.size) {
      ssize_t n = ::send(relayEnd_, event.data.buffer + done, event.data.size - done, MSG_NOSIGNAL);
      // The program's end may be a pipe, on which send fails with ENOTSOCK; write takes over then.
      if (n < 0 && errno == ENOTSOCK)
        n = ::write(relayEnd_, event.data.buffer + done, event.data.size - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      done += static_cast<std::size_t>(n);
    }
    // What a program that has already ended could not take is the server's next text (the
    // door's answer after the transfer): it goes to the screen, and no SIGPIPE ends the test.
    if (done < event.data.size)
      showReceived(event.data.buffer + done, event.data.size - done);
    break;
  }
  case TELNET_EV_WILL:
    if (event.neg.telopt == TELNET_TELOPT_ECHO)
      serverEchoes_ = true;
    else if (event.neg.telopt == TELNET_TELOPT_BINARY)
      binaryFromServer_ = true;
    break;
  case TELNET_EV_DO:
    if (event.neg.telopt == TELNET_TELOPT_NAWS) {
      // Each size is two bytes, high byte first: 80 columns give 0 and 80, 300 would give 1 and
      // 44.
      const char size[] = {
          static_cast<char>(terminal_.columns >> 8), static_cast<char>(terminal_.columns & 0xFF),
          static_cast<char>(terminal_.rows >> 8), static_cast<char>(terminal_.rows & 0xFF)};
      stream_.subnegotiation(TELNET_TELOPT_NAWS, size, sizeof size);
    }
    break;
  case TELNET_EV_SUBNEGOTIATION:
    // In the terminal speed option 1 asks and 0 answers. A speed of 9600 is sent as a zero byte
    // and "9600,9600", for sending and receiving. The zero is built by count, since a "\0" literal
    // would make an empty string.
    if (event.sub.telopt == TELNET_TELOPT_TSPEED && event.sub.size >= 1 &&
        event.sub.buffer[0] == 1) {
      std::string answer = std::string(1, '\0') + std::to_string(terminal_.speed) + "," +
                           std::to_string(terminal_.speed);
      stream_.subnegotiation(TELNET_TELOPT_TSPEED, answer.data(), answer.size());
    }
    break;
  case TELNET_EV_TTYPE:
    if (event.ttype.cmd == TELNET_TTYPE_SEND)
      stream_.tellTerminalType(terminal_.type.c_str());
    break;
  default:
    break;
  }
}

void TelnetTestClient::answerQueries() {
  static const std::string positionQuery = "\x1b[6n";
  static const std::string ripQuery = "\x1b[!";
  std::size_t from = scanned_;
  for (std::size_t i = from; i < received_.size(); ++i) {
    if (terminal_.rip && received_.compare(i, ripQuery.size(), ripQuery) == 0 &&
        i + ripQuery.size() <= received_.size()) {
      stream_.send("RIPSCRIP015400", 14);
      scanned_ = i + ripQuery.size();
    } else if (terminal_.ansi && received_.compare(i, positionQuery.size(), positionQuery) == 0 &&
               i + positionQuery.size() <= received_.size()) {
      // No cursor is tracked, so the answer is row 1, column 1 whatever has been shown.
      stream_.send("\x1b[1;1R", 6);
      scanned_ = i + positionQuery.size();
    }
  }
  // Keep a possible start of a query that is cut between two reads.
  if (received_.size() > scanned_ + 3)
    scanned_ = received_.size() - 3;
}

// Failure is reported only through closed_. MSG_NOSIGNAL turns a write to a lost peer into an
// error instead of a signal that ends the test.
void TelnetTestClient::sendRaw(const char *bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size && socket_ >= 0 && !closed_) {
    ssize_t n = ::send(socket_, bytes + done, size - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      closed_ = true;
    else
      done += static_cast<std::size_t>(n);
  }
}

bool TelnetTestClient::send(const std::string &keys) {
  if (!connected())
    return false;
  stream_.send(keys.data(), keys.size());
  // Checked again because sendRaw may have found the connection gone during the send.
  return connected();
}

bool TelnetTestClient::pump(int timeoutMs) {
  if (socket_ < 0 || closed_)
    return false;
  int n = stream_.pump(socket_, timeoutMs);
  if (n < 0)
    closed_ = true;
  return n > 0;
}

void TelnetTestClient::addText(const char *bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The bracket is consumed here, before the final-byte test below, whose range 0x40 to 0x7E
    // would include it. The state outlasts the call, so a sequence split between reads is still
    // removed.
    if (escapeState_ == 1) {
      escapeState_ = c == '[' ? 2 : 0;
      continue;
    }
    if (escapeState_ == 2) {
      if (c >= 0x40 && c <= 0x7E)
        escapeState_ = 0;
      continue;
    }
    if (c == 0x1B)
      escapeState_ = 1;
    else
      text_ += static_cast<char>(c);
  }
}

bool TelnetTestClient::expect(const std::string &text, int timeoutMs) {
  return expectOne({text}, timeoutMs) == 0;
}

// The earliest place in the text wins, not the order of the list: with "Name? Password?" unread,
// {"Password", "Name"} gives 1 and the cursor stops behind Name. When two start at the same place,
// the lower index wins.
int TelnetTestClient::expectOne(const std::vector<std::string> &texts, int timeoutMs) {
  long long end = nowMs() + timeoutMs;
  for (;;) {
    int first = -1;
    std::size_t firstAt = std::string::npos;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::size_t found = text_.find(texts[i], cursor_);
      if (found != std::string::npos && (firstAt == std::string::npos || found < firstAt)) {
        first = static_cast<int>(i);
        firstAt = found;
      }
    }
    if (first >= 0) {
      cursor_ = firstAt + texts[static_cast<std::size_t>(first)].size();
      return first;
    }
    // Comes after the search, so text that arrived just before the server closed still counts.
    long long left = end - nowMs();
    if (left <= 0 || socket_ < 0 || closed_)
      return -1;
    pump(static_cast<int>(left < 200 ? left : 200));
  }
}

bool TelnetTestClient::waitForClose(int timeoutMs) {
  long long end = nowMs() + timeoutMs;
  // Incoming data is still collected and answered while waiting; a client without a socket gets
  // true at once.
  while (socket_ >= 0 && !closed_) {
    long long left = end - nowMs();
    if (left <= 0)
      return false;
    pump(static_cast<int>(left < 200 ? left : 200));
  }
  return true;
}

void TelnetTestClient::drain(int milliseconds) {
  long long end = nowMs() + milliseconds;
  // Silence does not end the loop, since a pump that times out only returns false; a lost
  // connection does.
  for (long long left = milliseconds; left > 0 && connected(); left = end - nowMs())
    pump(static_cast<int>(left < 200 ? left : 200));
}

int TelnetTestClient::relay(int programEnd, int waitMs) {
  if (!connected())
    return -1;
  pollfd waiting[2] = {{socket_, POLLIN, 0}, {programEnd, POLLIN, 0}};
  if (poll(waiting, 2, waitMs) <= 0)
    return 0;
  int moved = 0;
  // A hang-up or error also leads to recv, which hands over data still waiting before it reports
  // the end.
  if (waiting[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[8192];
    ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed_ = true;
      return -1;
    }
    // Set only while receive runs, as handle looks at it to choose between program and screen;
    // left set, later pumps would feed the program's descriptor.
    relayEnd_ = programEnd;
    stream_.receive(buffer, static_cast<std::size_t>(n));
    relayEnd_ = -1;
    // Counts raw bytes from the socket, telnet commands included, so it can exceed what the
    // program got.
    moved += static_cast<int>(n);
  }
  if (waiting[1].revents & POLLIN) {
    char buffer[8192];
    ssize_t n = ::read(programEnd, buffer, sizeof buffer);
    // The program closing its end is no failure here; -1 speaks only of the server's connection.
    if (n > 0) {
      stream_.send(buffer, static_cast<std::size_t>(n));
      moved += static_cast<int>(n);
    }
  }
  return connected() ? moved : -1;
}
