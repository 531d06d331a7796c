#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/DemoBoard.h"

// The telnet server as a child process for tests: the kit's demo board, the server started on it
// on a free loopback port, and stopped (SIGTERM, then SIGKILL after a bounded wait) when the
// object goes. The program is the build's `tvxhost serve`.
class ServerProcess {
public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  // The words that start the server: {"…/tvxhost", "serve"}.
  static std::vector<std::string> serverCommand();

  // Makes the demo board; false with a message in error.
  bool makeBbs(std::string &error);
  const std::string &bbsDirectory() const { return bbs_; }
  std::string path(const std::string &name) const { return bbs_ + "/" + name; }
  // The demo board the server runs on (after makeBbs).
  const DemoBoard &board() const { return *board_; }

  // The telnet address the server is started on (default 127.0.0.1, on a free port).
  void setListenAddress(const std::string &address) { listenAddress_ = address; }
  // Starts the server on the BBS with the extra words; waits until it listens.
  bool start(const std::vector<std::string> &words, std::string &error);
  // Stops it; true when it ended by itself within the wait, with exit code 0.
  bool stop();
  // Kills it with SIGKILL, as a crash would, and waits for it; start may run it again.
  void killNow();
  int port() const { return port_; }
  // The SSH port, when the words had --ssh 127.0.0.1:0.
  int sshPort() const { return sshPort_; }
  // The web port, when the words had --web 127.0.0.1:0.
  int webPort() const { return webPort_; }
  pid_t pid() const { return pid_; }

  // The host log of the BBS.
  std::string log() const;
  // Waits until the host log holds text (bounded).
  bool waitForLog(const std::string &text, int timeoutMs = 10000) const;

private:
  std::unique_ptr<DemoBoard> board_;
  std::string bbs_;
  pid_t pid_ = -1;
  int port_ = 0;
  int sshPort_ = 0;
  int webPort_ = 0;
  std::string listenAddress_ = "127.0.0.1";
};
