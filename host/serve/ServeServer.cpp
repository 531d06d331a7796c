/*
 * Accepts telnet callers in one thread and gives each caller who gets a node a child process of
 * his own. run() polls the listening socket in short slices, so that between callers it can reap
 * ended children and notice the stop flag. accept() takes a node under process id -1 before it
 * forks and puts the child's id in its place afterwards; reap() finds the node to free by that id.
 * listen() has to succeed before run(), which polls the socket it opened.
 */
#include "host/serve/ServeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/bbs/BbsFolder.h"
#include "host/loader/HostFiles.h"
#include "host/serve/ServeLog.h"
#include "host/serve/ServeNode.h"

namespace {

// Bounds how long a quiet server takes to notice the stop flag or an ended child.
constexpr int acceptWaitMs = 200;
constexpr int backlog = 64;
// Ten waits of 50 ms hold up the accept loop for about half a second before a caller is turned
// away.
constexpr int freeNodeWaits = 10;
constexpr int freeNodeWaitMs = 50;

std::string peerText(const sockaddr_in &address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

// send() may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL makes a
// closed connection an error return instead of a SIGPIPE in the server process; after an error
// other than EINTR the rest is dropped.
void sendAll(int socket, const std::string &bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    done += static_cast<std::size_t>(n);
  }
}

} // namespace

// nodes_ is built from settings_, which works because the class declares settings_ first.
ServeServer::ServeServer(ServeSettings settings)
    : settings_(std::move(settings)), nodes_(settings_.nodes),
      logPath_(HostFiles::pathIn(BbsFolder(settings_.directory).directory(), ServeLog::fileName)) {}

ServeServer::~ServeServer() {
  if (listener_ >= 0)
    close(listener_);
}

std::string ServeServer::busyText(int nodes) {
  return "\r\nAll " + std::to_string(nodes) + (nodes == 1 ? " line is" : " lines are") +
         " busy. Please call again later.\r\n";
}

void ServeServer::log(int node, bool error, const std::string &text) {
  ServeLog::write(logPath_, node, error, text);
}

bool ServeServer::listen(std::string &error) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(settings_.port));
  if (inet_pton(AF_INET, settings_.address.c_str(), &address.sin_addr) != 1) {
    error = "not an IPv4 address: " + settings_.address;
    return false;
  }
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  if (listener_ < 0 || setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(listener_, backlog) != 0) {
    error = "cannot listen on " + settings_.address + ":" + std::to_string(settings_.port) + ": " +
            std::strerror(errno);
    return false;
  }
  // With port 0 the system picks the port, and getsockname tells which one it was, for the log and
  // port().
  socklen_t length = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
  port_ = ntohs(address.sin_port);
  log(0, false,
      "listening on " + settings_.address + ":" + std::to_string(port_) + " with " +
          std::to_string(settings_.nodes) + " nodes");
  return true;
}

void ServeServer::accept() {
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  int caller = ::accept4(listener_, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
  if (caller < 0)
    return;
  std::string from = peerText(peer);
  // Keys are answered with small writes; none of them may wait for the caller's acknowledgement.
  int on = 1;
  setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // The node is held before the fork because the child needs its number from the start.
  int node = nodes_.acquire(-1);
  // A caller who has just hung up frees the node a moment after his connection closed.
  for (int wait = 0; node == 0 && wait < freeNodeWaits; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(freeNodeWaitMs));
    // A node stays busy until its process is reaped, so sleeping alone would free nothing.
    reap(false);
    node = nodes_.acquire(-1);
  }
  if (node == 0) {
    sendAll(caller, busyText(settings_.nodes));
    shutdown(caller, SHUT_RDWR);
    close(caller);
    log(0, false, "call from " + from + " turned away: all nodes busy");
    return;
  }
  pid_t child = fork();
  if (child == 0) {
    // The inherited copy would keep the listening socket open after the server had closed its own.
    close(listener_);
    ServeNode::watchSignals();
    int result = ServeNode(settings_, node, caller, from).run();
    shutdown(caller, SHUT_RDWR);
    close(caller);
    // _exit skips the destructors and exit handlers that the child copied from the server process.
    _exit(result);
  }
  // Without this close each call would cost the server a descriptor, and a node killed by a signal
  // would leave its caller connected.
  close(caller);
  if (child < 0) {
    // No child exists to be reaped, so the node held under -1 has to be given back here.
    nodes_.release(-1);
    log(node, true, std::string("cannot start a node process: ") + std::strerror(errno));
    return;
  }
  // A child that has already ended stays unreaped until this thread calls reap() again, so its id
  // is in the table in time.
  nodes_.assign(node, child);
}

void ServeServer::reap(bool wait) {
  for (;;) {
    int status = 0;
    pid_t child = waitpid(-1, &status, wait ? 0 : WNOHANG);
    if (child <= 0)
      return;
    int node = nodes_.release(child);
    if (WIFSIGNALED(status))
      log(node, true,
          "node process " + std::to_string(child) + " ended by signal " +
              std::to_string(WTERMSIG(status)));
    else
      log(node, false, "node process ended with code " + std::to_string(WEXITSTATUS(status)));
    // A blocking call collects one child; a non-blocking one drains all that have ended since the
    // last call.
    if (wait)
      return;
  }
}

void ServeServer::stopNodes() {
  for (pid_t child : nodes_.processes())
    kill(child, SIGTERM);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(stopWaitSeconds);
  while (nodes_.busy() > 0 && std::chrono::steady_clock::now() < end) {
    reap(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (pid_t child : nodes_.processes())
    kill(child, SIGKILL);
  // SIGKILL cannot be caught, so these blocking waits need no deadline.
  while (nodes_.busy() > 0)
    reap(true);
}

int ServeServer::run(const volatile std::sig_atomic_t &stop) {
  while (stop == 0) {
    pollfd waiting{listener_, POLLIN, 0};
    int ready = poll(&waiting, 1, acceptWaitMs);
    reap(false);
    // The flag may have been set during the poll; a caller waiting then is not taken.
    if (ready > 0 && stop == 0)
      accept();
  }
  stopNodes();
  log(0, false, "stopped");
  return 0;
}
