/*
 * A small WebSocket client on the loopback address, enough for a test to play a browser tab.
 * connect() sends the upgrade request and returns the answer's head, leaving bytes behind it in
 * buffer_. From then on pump() reads what arrives, cuts whole frames from buffer_ and gathers
 * screen text in output_. expectOutput() and waitForClose() call pump() until they have their
 * result or run out of time. get() stands apart: it makes one plain HTTP request on a socket of
 * its own.
 */
#include "tests/web/WebSocketClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>

namespace {

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int connectTo(int port) {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socket >= 0 &&
      ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

bool sendAll(int socket, const std::string &bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the server into a false result instead of a SIGPIPE that would end the test
    // program.
    ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

WebSocketClient::~WebSocketClient() {
  hangUp();
}

// Closes without a close frame, so the server sees a dropped line. The -1 makes a second call,
// such as the destructor's, do nothing.
void WebSocketClient::hangUp() {
  if (socket_ >= 0)
    close(socket_);
  socket_ = -1;
}

std::string WebSocketClient::get(int port, const std::string &path) {
  int socket = connectTo(port);
  std::string answer;
  if (socket < 0 || !sendAll(socket, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                         std::to_string(port) + "\r\nConnection: close\r\n\r\n")) {
    if (socket >= 0)
      close(socket);
    return answer;
  }
  long long end = nowMs() + 10000;
  // The request asks for Connection: close, so the end of the answer is the server closing; after
  // 10 seconds whatever has come is returned.
  while (nowMs() < end) {
    pollfd waiting{socket, POLLIN, 0};
    if (poll(&waiting, 1, 200) <= 0)
      continue;
    char buffer[65536];
    ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n <= 0)
      break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(socket);
  return answer;
}

std::string WebSocketClient::connect(int port, const std::string &origin) {
  socket_ = connectTo(port);
  if (socket_ < 0)
    return std::string();
  // An empty origin leaves the header out altogether.
  std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Protocol: tvx\r\n" +
                        (origin.empty() ? std::string() : "Origin: " + origin + "\r\n") + "\r\n";
  if (!sendAll(socket_, request))
    return std::string();
  long long end = nowMs() + 10000;
  std::size_t headEnd;
  while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos && nowMs() < end) {
    pollfd waiting{socket_, POLLIN, 0};
    if (poll(&waiting, 1, 200) <= 0)
      continue;
    char buffer[4096];
    ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed_ = true;
      break;
    }
    buffer_.append(buffer, static_cast<std::size_t>(n));
  }
  // No whole head in time: the caller gets what there is, perhaps nothing.
  if (headEnd == std::string::npos)
    return buffer_;
  std::string head = buffer_.substr(0, headEnd);
  // The server's first frames may have come in the same read as the head; they stay in buffer_ for
  // pump().
  buffer_.erase(0, headEnd + 4);
  return head;
}

bool WebSocketClient::send(char kind, const std::string &payload) {
  // A client's frames are masked.
  std::string message = kind + payload;
  // 0x82 marks a final frame of binary data. The kind character is the first byte of the message
  // and counts in its length.
  std::string frame(1, static_cast<char>(0x82));
  std::uint64_t size = message.size();
  // The high bit says that a mask follows. 'k' with "caller\r" is 8 bytes and gives 0x88; 300
  // bytes give 0xFE, 0x01, 0x2C, the length high byte first.
  if (size < 126) {
    frame += static_cast<char>(0x80 | size);
  } else if (size < 65536) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>(size >> 8);
    frame += static_cast<char>(size & 0xFF);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8)
      frame += static_cast<char>((size >> shift) & 0xFF);
  }
  // The fixed seed gives the same masks on every run; being static, the generator is shared by all
  // clients in the process.
  static std::mt19937 random(7);
  char mask[4];
  for (char &byte : mask)
    byte = static_cast<char>(random() & 0xFF);
  frame.append(mask, 4);
  for (std::size_t i = 0; i < message.size(); ++i)
    frame += static_cast<char>(message[i] ^ mask[i % 4]);
  return socket_ >= 0 && sendAll(socket_, frame);
}

bool WebSocketClient::pump(int timeoutMs) {
  if (socket_ < 0 || closed_)
    return false;
  pollfd waiting{socket_, POLLIN, 0};
  if (poll(&waiting, 1, timeoutMs) > 0) {
    char buffer[65536];
    ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n <= 0)
      closed_ = true;
    else
      buffer_.append(buffer, static_cast<std::size_t>(n));
  }
  // The server's frames: unmasked, each a whole message.
  for (;;) {
    // A read can end inside a frame. Each check that finds too few bytes leaves buffer_ untouched,
    // so the next call starts again at the same frame.
    if (buffer_.size() < 2)
      break;
    auto byte = [this](std::size_t at) { return static_cast<unsigned char>(buffer_[at]); };
    int opcode = byte(0) & 0x0F;
    std::uint64_t size = byte(1) & 0x7F;
    std::size_t head = 2;
    if (size == 126) {
      if (buffer_.size() < 4)
        break;
      // The bytes 0x01 and 0x2C give 256 + 44 = 300.
      size = (std::uint64_t{byte(2)} << 8) | byte(3);
      head = 4;
    } else if (size == 127) {
      if (buffer_.size() < 10)
        break;
      size = 0;
      for (int i = 0; i < 8; ++i)
        size = (size << 8) | byte(2 + static_cast<std::size_t>(i));
      head = 10;
    }
    if (buffer_.size() < head + size)
      break;
    std::string payload = buffer_.substr(head, size);
    buffer_.erase(0, head + size);
    // Opcode 8 is the server's close frame; text gathered before it stays in output_.
    if (opcode == 8) {
      closed_ = true;
      break;
    }
    // Only binary messages of kind 'o' are screen output, kept without that first byte; other
    // messages are dropped.
    if (opcode == 2 && !payload.empty() && payload[0] == 'o')
      output_ += payload.substr(1);
  }
  return !closed_;
}

bool WebSocketClient::expectOutput(const std::string &text, int timeoutMs) {
  long long end = nowMs() + timeoutMs;
  // The whole output so far is searched and nothing is used up, so text that came before the call
  // matches too.
  while (output_.find(text) == std::string::npos) {
    // The last pump() may have brought the text together with the close, so it is searched once
    // more before giving up.
    if (nowMs() > end || !pump(100))
      return output_.find(text) != std::string::npos;
  }
  return true;
}

bool WebSocketClient::waitForClose(int timeoutMs) {
  long long end = nowMs() + timeoutMs;
  // pump() is false for a missing socket as well, so a client that never connected counts as
  // closed.
  while (nowMs() < end)
    if (!pump(100))
      return true;
  return false;
}
