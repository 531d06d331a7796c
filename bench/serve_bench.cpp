// The telnet server as a caller meets it, through `tvxhost serve` on loopback:
//   1. connect to the name prompt with a terminal that answers the probe (goal: at most 30 ms),
//      against the time the terminal's answer takes on a bare loopback socket; and with one
//      that answers nothing (the probe's whole wait, as it must be);
//   2. a 20 MB welcome screen to the caller (goal: at least half the throughput of a bare
//      loopback socket carrying the same bytes to the same reader).
// The caller here is a small raw client: it agrees to binary both ways, refuses every other
// option, answers the cursor position query and reads with large buffers, so that its own cost
// stays far below the server's.
//
//   serve_bench [--repeats N]
// Exit code 0 when every goal holds, 1 when one does not, 2 when a run fails.
#include "bench/BenchKit.h"
#include "testkit/ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::since;

int connectTo(int port) {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

// Reads until `marker` has arrived (or the connection ends or 60 s pass); answers telnet
// requests and, when asked to, the cursor position query. The bytes read, or -1 on a time-out.
long readUntil(int socket, const std::string &marker, bool answerProbe) {
  static std::vector<char> buffer(1 << 20);
  std::string tail; // the last bytes of the chunk before, so a marker cut in two is found
  long total = 0;
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    pollfd waiting{socket, POLLIN, 0};
    if (poll(&waiting, 1, 1000) <= 0)
      continue;
    ssize_t got = recv(socket, buffer.data(), buffer.size(), 0);
    if (got <= 0)
      return -1;
    total += got;
    std::string reply;
    for (char *at = static_cast<char *>(std::memchr(buffer.data(), 0xFF, got)); at != nullptr;
         at = static_cast<char *>(
             std::memchr(at + 1, 0xFF, static_cast<size_t>(buffer.data() + got - at - 1)))) {
      if (at + 2 >= buffer.data() + got)
        break;
      unsigned char command = static_cast<unsigned char>(at[1]), option = at[2];
      bool wanted = option == 0 || option == 3; // binary, suppress go-ahead
      if (command == 253)                       // DO
        reply += {'\xFF', static_cast<char>(wanted ? 251 : 252), static_cast<char>(option)};
      else if (command == 251) // WILL
        reply += {'\xFF', static_cast<char>(wanted ? 253 : 254), static_cast<char>(option)};
    }
    if (answerProbe && memmem(buffer.data(), static_cast<size_t>(got), "\x1b[6n", 4) != nullptr)
      reply += "\x1b[1;1R";
    std::string end =
        tail + std::string(buffer.data() + std::max<ssize_t>(0, got - 4096), buffer.data() + got);
    if (!reply.empty())
      send(socket, reply.data(), reply.size(), MSG_NOSIGNAL);
    if (end.find(marker) != std::string::npos)
      return total;
    tail = end.substr(end.size() > marker.size() ? end.size() - marker.size() : 0);
  }
  return -1;
}

// Seconds from connecting to the name prompt.
double toNamePrompt(int port, bool answers, long *bytes = nullptr) {
  auto start = Clock::now();
  int socket = connectTo(port);
  if (socket < 0)
    return -1;
  long got = readUntil(socket, "Your name: ", answers);
  double taken = since(start);
  close(socket);
  if (bytes != nullptr)
    *bytes = got;
  return got < 0 ? -1 : taken;
}

// Time for the terminal's answer on a bare loopback socket: send the probe, read the answer.
// A socket listening on a free loopback port (its number in port), for one connection.
int loopbackListener(int &port) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
  listen(listener, 1);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

double bareAnswerSeconds() {
  int port = 0;
  int listener = loopbackListener(port);
  std::thread terminal([port] {
    int socket = connectTo(port);
    readUntil(socket, "\x1b[6n", true);
    char byte;
    recv(socket, &byte, 1, 0); // until the other side closes
    close(socket);
  });
  int socket = accept(listener, nullptr, nullptr);
  auto start = Clock::now();
  const char query[] = "\r\x1b[!\x1b[6n";
  send(socket, query, sizeof query - 1, MSG_NOSIGNAL);
  std::string answer;
  char buffer[64];
  while (answer.find('R') == std::string::npos) {
    ssize_t got = recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0)
      break;
    answer.append(buffer, static_cast<size_t>(got));
  }
  double taken = since(start);
  close(socket);
  terminal.join();
  close(listener);
  return taken;
}

// Bytes per second of a bare loopback socket carrying `bytes` to the same reader.
double bareThroughput(const std::string &bytes) {
  int port = 0;
  int listener = loopbackListener(port);
  std::thread sender([&bytes, listener] {
    int socket = accept(listener, nullptr, nullptr);
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    close(socket);
  });
  auto start = Clock::now();
  int socket = connectTo(port);
  long got = readUntil(socket, "Your name: ", false);
  double taken = since(start);
  close(socket);
  sender.join();
  close(listener);
  return got > 0 ? static_cast<double>(got) / taken : 0;
}

// About `size` bytes of an ANSI screen: coloured lines of CP437 frame characters and text, CR LF
// line ends, no 0xFF.
std::string bigScreen(size_t size) {
  std::string line = "\x1b[1;33m\xc9\xcd\xcd\xcd\xbb\x1b[0;36m The quick brown fox jumps over "
                     "the lazy dog \xb0\xb1\xb2\xdb 0123456789 \x1b[37m\r\n";
  std::string text = "\x1b[2J";
  while (text.size() < size)
    text += line;
  return text;
}

} // namespace

int main(int argc, char **argv) {
  bench::Words words(argc, argv);
  if (words.help("usage: serve_bench [--repeats N]\nConnect-to-name-prompt time and screen "
                 "throughput of tvxhost serve on loopback, each against a bare socket.\n"))
    return 0;
  int repeats = words.repeats(10);
  setenv("TVX_BUILD_DIR", TVX_BUILD_DIR, 0);
  ServerProcess server;
  std::string error;
  if (!server.makeBbs(error) || !server.start({"--nodes", "255", "--idle", "60"}, error)) {
    std::fprintf(stderr, "serve_bench: %s\n", error.c_str());
    return 2;
  }

  // 1. Connect to the name prompt.
  double best = 1e9, bare = 1e9;
  for (int i = 0; i < repeats; ++i) {
    double taken = toNamePrompt(server.port(), true);
    if (taken < 0) {
      std::fprintf(stderr, "serve_bench: no name prompt\n");
      return 2;
    }
    best = std::min(best, taken);
    bare = std::min(bare, bareAnswerSeconds());
  }
  double silent = toNamePrompt(server.port(), false);
  bool connectOk = best <= 0.030;
  std::printf("connect to the name prompt: %.1f ms (best of %d), the terminal's answer on a bare "
              "socket %.2f ms: %.1f x; goal <= 30 ms: %s\n",
              best * 1e3, repeats, bare * 1e3, best / bare, connectOk ? "ok" : "MISSED");
  std::printf("a terminal that answers nothing: %.0f ms (the probe's wait, 1500 ms)\n",
              silent * 1e3);

  // 2. A 20 MB welcome screen.
  std::string screen = bigScreen(20u << 20);
  std::string small = bigScreen(1);
  double withSmall = 1e9, withBig = 1e9;
  long bytes = 0;
  for (int i = 0; i < std::max(3, repeats / 3); ++i) {
    for (const char *name : {"Screens/Welcome.ANS", "Screens/Welcome.ASC"})
      std::ofstream(server.path(name), std::ios::binary | std::ios::trunc) << small;
    withSmall = std::min(withSmall, toNamePrompt(server.port(), true));
    for (const char *name : {"Screens/Welcome.ANS", "Screens/Welcome.ASC"})
      std::ofstream(server.path(name), std::ios::binary | std::ios::trunc) << screen;
    double taken = toNamePrompt(server.port(), true, &bytes);
    if (taken < 0) {
      std::fprintf(stderr, "serve_bench: the big screen did not arrive\n");
      return 2;
    }
    withBig = std::min(withBig, taken);
  }
  double served = static_cast<double>(screen.size()) / (withBig - withSmall);
  std::string wire = screen + "Your name: ";
  double raw = 0;
  for (int i = 0; i < std::max(3, repeats / 3); ++i)
    raw = std::max(raw, bareThroughput(wire));
  bool throughputOk = served >= raw / 2;
  std::printf("20 MB screen: %.0f MB/s (%.3f s, %ld bytes on the wire), bare loopback socket "
              "%.0f MB/s: 1/%.1f; goal >= 1/2: %s\n",
              served / 1e6, withBig - withSmall, bytes, raw / 1e6, raw / served,
              throughputOk ? "ok" : "MISSED");
  server.stop();
  return connectOk && throughputOk ? 0 : 1;
}
