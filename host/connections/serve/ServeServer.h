#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/connections/serve/LogOnGuard.h"
#include "host/connections/serve/NodeTable.h"
#include "host/connections/serve/ServeSettings.h"

// The listening side of `tvxhost serve`: accepts telnet (and SSH) callers, gives each the lowest
// free node and a process of its own (ServeNode) that works in the node's folder (NodeFolder),
// and tells callers past the last node that the lines are busy. A number whose folder lock another
// process holds (a node of an earlier server that is still ending, a console call) is not free;
// node processes end with the server (SIGTERM when it dies). It reaps ended nodes and logs how each
// ended; a node that dies by a signal is logged as an error and its number is free again at once.
// On stop the nodes are asked to end their calls (SIGTERM, which they handle as a hang-up) and are
// waited for.
//
// No caller can stall it: a caller from a banned address, or from an address that holds its
// limit of calls at once, is refused without a wait (one try to send the reason, then the
// connection is closed), and a caller who finds every node busy waits a moment in a short queue
// for a node that is just ending, while the server goes on accepting.
struct ssh_bind_struct;

class ServeServer {
public:
  static constexpr int stopWaitSeconds = 15;

  explicit ServeServer(ServeSettings settings);
  ~ServeServer();
  ServeServer(const ServeServer &) = delete;
  ServeServer &operator=(const ServeServer &) = delete;

  // Binds and listens; false with a message in error.
  bool listen(std::string &error);
  // The ports listened on (the chosen ones when the settings asked for 0); 0 when not listening.
  int port() const { return port_; }
  int sshPort() const { return sshPort_; }
  int webPort() const { return webPort_; }
  // Serves until stop becomes non-zero; then ends the nodes. The exit code.
  int run(const volatile std::sig_atomic_t &stop);

  // The text a caller gets when every node is busy.
  static std::string busyText(int nodes);

private:
  enum class Kind { Telnet, Ssh, Web };
  struct Waiting {
    int socket;
    Kind kind;
    std::string peer, address;
    std::int64_t untilMs;
  };

  bool listenOn(const std::string &address, int port, int &listener, int &bound,
                std::string &error);
  void accept(int listener, Kind kind);
  // Lets a caller in past the guards: a banned address or one over its limit is refused.
  void admit(Waiting caller);
  // The web gateway (host/web/WebGateway.h), a process of its own that hands over its callers.
  bool startWeb(std::string &error);
  void acceptWeb();
  void stopWeb();
  // Starts a node for the caller, or queues him for a moment when every node is busy.
  void place(Waiting caller, bool mayWait);
  void placeWaiting();
  void refuse(const Waiting &caller, const std::string &text, const std::string &why);
  int callsFrom(const std::string &address) const;
  bool listenSsh(std::string &error);
  void reap(bool wait);
  void stopNodes();
  void log(int node, bool error, const std::string &text);

  ServeSettings settings_;
  NodeTable nodes_;
  LogOnGuard guard_;
  std::string logPath_;
  int listener_ = -1;
  int sshListener_ = -1;
  ssh_bind_struct *sshBind_ = nullptr; // the host key, for the SSH nodes
  int port_ = 0;
  int sshPort_ = 0;
  int webPort_ = 0;
  int webGateway_ = -1;                    // the socket the gateway hands its callers over on
  pid_t webProcess_ = 0;                   // the gateway's process
  std::map<pid_t, std::string> addresses_; // the address each node process serves
  std::vector<Waiting> waiting_;
  struct Refusals {
    std::int64_t lastNoteMs = 0;
    int since = 0;
  };
  std::map<std::string, Refusals> refusals_; // to keep floods of refused calls out of the log
};
