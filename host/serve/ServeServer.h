#pragma once

#include <csignal>
#include <string>

#include "host/serve/NodeTable.h"
#include "host/serve/ServeSettings.h"

// The listening side of `tvxhost serve`: accepts telnet callers, gives each the lowest free node
// and a process of its own (ServeNode), and tells callers past the last node that the lines are
// busy. It reaps ended nodes and logs how each ended; a node that dies by a signal is logged as
// an error and its number is free again at once. On stop the nodes are asked to end their calls
// (SIGTERM, which they handle as a hang-up) and are waited for.
class ServeServer {
public:
  static constexpr int stopWaitSeconds = 15;

  explicit ServeServer(ServeSettings settings);
  ~ServeServer();
  ServeServer(const ServeServer &) = delete;
  ServeServer &operator=(const ServeServer &) = delete;

  // Binds and listens; false with a message in error.
  bool listen(std::string &error);
  // The port listened on (the chosen one when the settings asked for 0).
  int port() const { return port_; }
  // Serves until stop becomes non-zero; then ends the nodes. The exit code.
  int run(const volatile std::sig_atomic_t &stop);

  // The text a caller gets when every node is busy.
  static std::string busyText(int nodes);

private:
  void accept();
  void reap(bool wait);
  void stopNodes();
  void log(int node, bool error, const std::string &text);

  ServeSettings settings_;
  NodeTable nodes_;
  std::string logPath_;
  int listener_ = -1;
  int port_ = 0;
};
