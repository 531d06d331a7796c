/*
 * Accepts telnet, SSH and web callers in one polling loop and forks a process for each call that
 * gets a node. A new socket goes from accept or acceptWeb through admit, which checks bans and the
 * limit per address, to place, which claims a node and forks; with no node free the caller waits
 * briefly in waiting_. reap frees the nodes of ended processes, and placeWaiting then tries the
 * queue again. listen must succeed before run, and run ends by stopping all children. The node
 * table, the queue and the address map belong to the server process alone, while the guard's
 * counts are shared with the nodes.
 */
#include "host/connections/serve/ServeServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#ifdef TVX_HAVE_SSH
#include <libssh/libssh.h>
#include <libssh/server.h>
#endif

#include "common/HostConfig.h"
#include "host/connections/serve/CallLimits.h"
#include "host/connections/serve/ServeLog.h"
#include "host/connections/serve/ServeNode.h"
#include "host/connections/web/WebFrame.h"
#include "host/connections/web/WebGateway.h"
#include "host/core/BbsFolder.h"
#include "host/core/HostFiles.h"
#include "host/core/NodeFolder.h"
#include "host/core/SshHostKey.h"
#include "host/terminal/Cp437.h"

namespace {

constexpr int acceptWaitMs = 200;
constexpr int queueWaitMs = 20;
constexpr int backlog = 64;
// A caller who finds every node busy waits this long for one that is just ending.
constexpr int freeNodeWaitMs = 500;
constexpr std::size_t queueLimit = 16;
// Refused calls from one address are noted in the log at most this often.
constexpr std::int64_t refusalNoteMs = 60000;

LogOnGuard::Settings guardSettings(const ServeSettings &settings) {
  LogOnGuard::Settings guard;
  guard.firstDelayMs = settings.failDelayMs;
  guard.banAfter = settings.banAfter;
  guard.banSeconds = settings.banSeconds;
  return guard;
}

// The caller's address without port ("::ffff:1.2.3.4" as 1.2.3.4) and with it, for the log.
void peerOf(const sockaddr_storage &peer, socklen_t length, std::string &address,
            std::string &text) {
  char host[NI_MAXHOST] = {};
  char port[NI_MAXSERV] = {};
  // The numeric flags keep the lookup local; resolving a name here could hold up the whole server
  // loop.
  if (getnameinfo(reinterpret_cast<const sockaddr *>(&peer), length, host, sizeof host, port,
                  sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    // Filled, not assigned from a literal: GCC 12 misjudges that copy as overlapping (Release).
    address.assign(1, '?');
    text.assign(1, '?');
    return;
  }
  address = host;
  // Cutting the seven characters of the prefix makes an IPv4 caller count as the same address on
  // an IPv4 and on an IPv6 listener. The dot test leaves other addresses with that prefix whole.
  if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos)
    address = address.substr(7);
  text = ServeSettings::joinAddress(address, std::atoi(port));
}

} // namespace

// The other members read settings_, not the parameter, which has been moved from by then;
// settings_ must therefore be declared before them.
ServeServer::ServeServer(ServeSettings settings)
    : settings_(std::move(settings)), nodes_(settings_.nodes), guard_(guardSettings(settings_)),
      logPath_(HostFiles::pathIn(BbsFolder(settings_.directory).directory(), ServeLog::fileName)) {}

ServeServer::~ServeServer() {
  for (int listener : {listener_, sshListener_, webGateway_})
    if (listener >= 0)
      close(listener);
  for (Waiting &caller : waiting_)
    close(caller.socket);
  stopWeb();
#ifdef TVX_HAVE_SSH
  if (sshBind_ != nullptr)
    ssh_bind_free(sshBind_);
#endif
}

std::string ServeServer::busyText(int nodes) {
  return "\r\nAll " + std::to_string(nodes) + (nodes == 1 ? " line is" : " lines are") +
         " busy. Please call again later.\r\n";
}

void ServeServer::log(int node, bool error, const std::string &text) {
  ServeLog::write(logPath_, node, error, text);
}

// Opens a listening socket on a numeric address. listener receives the descriptor and bound the
// port actually in use; on failure error holds a text for the operator.
bool ServeServer::listenOn(const std::string &address, int port, int &listener, int &bound,
                           std::string &error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo *found = nullptr;
  std::string where = ServeSettings::joinAddress(address, port);
  if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
      found == nullptr) {
    error = "not an IPv4 or IPv6 address: " + address;
    return false;
  }
  listener = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  // The chain stops at the first step that fails. SO_REUSEADDR lets a restarted server bind while
  // old connections of the port are still in TIME_WAIT.
  bool ok = listener >= 0 && setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
            bind(listener, found->ai_addr, found->ai_addrlen) == 0 &&
            ::listen(listener, backlog) == 0;
  freeaddrinfo(found);
  if (!ok) {
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    return false;
  }
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  // With port 0 the system picks a free port, so the real number has to be read back from the
  // socket.
  getsockname(listener, reinterpret_cast<sockaddr *>(&local), &length);
  bound = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 &>(local).sin6_port
                                            : reinterpret_cast<sockaddr_in &>(local).sin_port);
  return true;
}

bool ServeServer::listen(std::string &error) {
  if (settings_.telnet) {
    if (!listenOn(settings_.address, settings_.port, listener_, port_, error))
      return false;
    log(0, false,
        "listening on " + ServeSettings::joinAddress(settings_.address, port_) + " with " +
            std::to_string(settings_.nodes) + " nodes");
  }
  if (settings_.ssh && !listenSsh(error))
    return false;
  // The web gateway comes last because it forks: its process can then close the telnet and SSH
  // listeners that are already open.
  if (settings_.web && !startWeb(error))
    return false;
  // A missing guard table is only logged; the server still takes calls.
  if (!guard_.isReady())
    log(0, true, "no shared memory for the count of failed log-ons: log-ons are not slowed");
  return true;
}

bool ServeServer::listenSsh(std::string &error) {
#ifdef TVX_HAVE_SSH
  std::string keyPath = BbsFolder(settings_.directory).path(SshHostKey::fileName);
  bool made = false;
  if (!SshHostKey::ensure(keyPath, made, error))
    return false;
  if (made)
    log(0, false, "made the SSH host key " + keyPath + " " + SshHostKey::fingerprint(keyPath));
  ssh_init();
  ssh_key key = nullptr;
  if (ssh_pki_import_privkey_file(keyPath.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK) {
    error = "cannot read the SSH host key " + keyPath;
    return false;
  }
  sshBind_ = ssh_bind_new();
  // Once the option is set, the bind object owns the key and ssh_bind_free releases it. Only when
  // setting it fails must the key be freed here.
  if (sshBind_ == nullptr ||
      ssh_bind_options_set(sshBind_, SSH_BIND_OPTIONS_IMPORT_KEY, key) != SSH_OK) {
    ssh_key_free(key);
    error = "cannot use the SSH host key " + keyPath;
    return false;
  }
  if (!listenOn(settings_.sshAddress, settings_.sshPort, sshListener_, sshPort_, error))
    return false;
  log(0, false,
      "listening for SSH on " + ServeSettings::joinAddress(settings_.sshAddress, sshPort_) +
          " with " + std::to_string(settings_.nodes) + " nodes, host key " +
          SshHostKey::fingerprint(keyPath));
  return true;
#else
  error = "this build has no SSH (it needs libssh-dev)";
  return false;
#endif
}

void ServeServer::refuse(const Waiting &caller, const std::string &text, const std::string &why) {
  // One try to say why, never a wait: the socket's buffer takes a short text at once.
  if (!text.empty() && caller.kind != Kind::Ssh) {
    // Web callers sit behind a browser page and need the text in a frame. SSH callers get none,
    // since plain text would break into the protocol's opening exchange.
    std::string bytes = caller.kind == Kind::Web ? WebFrame::encode(WebFrame::output, text) : text;
    ::send(caller.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  shutdown(caller.socket, SHUT_RDWR);
  close(caller.socket);
  Refusals &noted = refusals_[caller.address];
  std::int64_t now = CallLimits::nowMs();
  // A lastNoteMs of 0 means nothing was noted yet. If a call is noted at 0 s and others are
  // refused at 10 s and 30 s, since reaches 2, and a refusal at 70 s is logged with "(and 2 more
  // since the last note)".
  if (noted.lastNoteMs != 0 && now - noted.lastNoteMs < refusalNoteMs) {
    ++noted.since;
    return;
  }
  std::string more =
      noted.since > 0 ? " (and " + std::to_string(noted.since) + " more since the last note)" : "";
  noted = Refusals{now, 0};
  log(0, false, "call from " + caller.peer + " turned away: " + why + more);
}

// Counts both running calls and queued callers, so an address cannot pass its limit by filling the
// queue.
int ServeServer::callsFrom(const std::string &address) const {
  int count = 0;
  for (const auto &[process, from] : addresses_)
    count += from == address ? 1 : 0;
  for (const Waiting &caller : waiting_)
    count += caller.address == address ? 1 : 0;
  return count;
}

void ServeServer::accept(int listener, Kind kind) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  // SOCK_CLOEXEC keeps the caller's socket out of programs that a node starts later.
  int socket = ::accept4(listener, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
  if (socket < 0)
    return;
  Waiting caller{socket, kind, "", "", CallLimits::nowMs() + freeNodeWaitMs};
  peerOf(peer, length, caller.address, caller.peer);
  // Keys are answered with small writes; none of them may wait for the caller's acknowledgement.
  int on = 1;
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  admit(std::move(caller));
}

// Takes ownership of the caller's socket: it is either refused, which closes it, or handed to
// place. The checks run once on arrival, and queued callers do not pass through here again.
void ServeServer::admit(Waiting caller) {
  if (guard_.bannedForMs(caller.address) > 0) {
    refuse(caller, "\r\nToo many failed log-ons from your address. Please call again later.\r\n",
           "address banned after failed log-ons");
    return;
  }
  // The limit per address is tested only while the table has a free node; with all of them taken
  // the caller queues or hears that the lines are busy.
  if (settings_.perAddress > 0 && nodes_.busy() < nodes_.size() &&
      callsFrom(caller.address) >= settings_.perAddress) {
    refuse(caller,
           "\r\nThere are " + std::to_string(settings_.perAddress) +
               " calls from your address already. Please call again later.\r\n",
           std::to_string(settings_.perAddress) + " calls at once from this address");
    return;
  }
  place(std::move(caller), true);
}

void ServeServer::place(Waiting caller, bool mayWait) {
  // A number is free when no node of this server has it and no other process holds its folder's
  // lock (a node left by an earlier server that is still ending, a call of tvxhost local or door).
  BbsFolder bbs(settings_.directory);
  // Node 0 is only a placeholder until the callback moves the successful claim in; the claim must
  // outlive acquire, because the child enters it after the fork.
  NodeFolder claimed(bbs, 0);
  std::map<int, std::string> skipped;
  // The slot is held by -1 until the child's process number is known. Each way out of this
  // function in the server replaces or releases it.
  int node = nodes_.acquire(-1, [&](int number) {
    NodeFolder candidate(bbs, number);
    std::string why;
    if (!candidate.claim(NodeFolder::Use::alone, why)) {
      skipped[number] = why;
      return false;
    }
    claimed = std::move(candidate);
    return true;
  });
  // While a caller may still wait, the reasons for skipped nodes are not logged, since the retries
  // every few milliseconds would repeat them.
  bool waits = node == 0 && mayWait && waiting_.size() < queueLimit;
  if (!waits)
    for (const auto &[number, why] : skipped)
      if (node == 0 || number < node)
        log(number, false, why + "; passed over");
  if (node == 0) {
    if (waits) {
      waiting_.push_back(std::move(caller));
      return;
    }
    refuse(caller, busyText(settings_.nodes), "all nodes busy");
    return;
  }
  // Taken before the fork, so the child can tell whether its parent is still this server.
  pid_t server = getpid();
  pid_t child = fork();
  if (child == 0) {
    // A node that kept these open would hold the ports in use after the server itself has ended.
    for (int listener : {listener_, sshListener_, webGateway_})
      if (listener >= 0)
        close(listener);
    for (Waiting &other : waiting_)
      if (other.socket != caller.socket)
        close(other.socket);
    ServeNode::watchSignals();
    // The node ends with its server: the server's death comes as SIGTERM, which ends the call as
    // a hang-up does (the caller's record is stored). A server gone before this line counts too.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != server)
      ServeNode::stopRequested = 1;
    std::string why;
    if (!claimed.enter(why)) {
      log(node, true, why);
      _exit(1);
    }
    ServeNode serving(settings_, node, caller.socket, caller.peer, caller.address, &guard_);
    int result = caller.kind == Kind::Ssh   ? serving.runSsh(sshBind_)
                 : caller.kind == Kind::Web ? serving.runWeb()
                                            : serving.run();
    shutdown(caller.socket, SHUT_RDWR);
    close(caller.socket);
    // _exit leaves without running exit handlers or flushing stdio buffers copied from the server,
    // and the child never gets back into the server's loop.
    _exit(result);
  }
  // The child has its own copy of the descriptor; without this close the server would gather one
  // for each call.
  close(caller.socket);
  if (child < 0) {
    nodes_.release(-1);
    log(node, true, std::string("cannot start a node process: ") + std::strerror(errno));
    return;
  }
  // The node process shares the locked file and keeps the node; the server needs no copy.
  claimed.close();
  // From here reap can find the node by the process number, and callsFrom counts the call through
  // addresses_.
  nodes_.assign(node, child);
  addresses_[child] = caller.address;
}

void ServeServer::placeWaiting() {
  std::int64_t now = CallLimits::nowMs();
  // The queue is swapped out first because place may push a caller back onto waiting_ during the
  // loop. Callers are handled in order of arrival, and those who go on waiting keep that order.
  std::vector<Waiting> queue;
  queue.swap(waiting_);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (nodes_.busy() < nodes_.size()) {
      // A number another process holds may keep it waiting until its time is up.
      bool mayWait = queue[i].untilMs > now;
      place(std::move(queue[i]), mayWait);
    } else if (queue[i].untilMs <= now) {
      refuse(queue[i], busyText(settings_.nodes), "all nodes busy");
    } else {
      waiting_.push_back(std::move(queue[i]));
    }
  }
}

// Without wait it collects all children that have ended and returns at once. With wait it blocks
// for a single child, so that stopNodes can check busy again after each one.
void ServeServer::reap(bool wait) {
  for (;;) {
    int status = 0;
    pid_t child = waitpid(-1, &status, wait ? 0 : WNOHANG);
    if (child <= 0)
      return;
    // The gateway holds no node, so it is handled before the table is touched. Clearing
    // webProcess_ keeps stopWeb from signalling a number the system may have reused.
    if (child == webProcess_) {
      webProcess_ = 0;
      log(0, true,
          "the web gateway ended " +
              (WIFSIGNALED(status) ? "by signal " + std::to_string(WTERMSIG(status))
                                   : "with code " + std::to_string(WEXITSTATUS(status))) +
              ": no more web callers");
      if (wait)
        return;
      continue;
    }
    int node = nodes_.release(child);
    addresses_.erase(child);
    if (WIFSIGNALED(status))
      log(node, true,
          "node process " + std::to_string(child) + " ended by signal " +
              std::to_string(WTERMSIG(status)));
    else
      log(node, false, "node process ended with code " + std::to_string(WEXITSTATUS(status)));
    if (wait)
      return;
  }
}

// Queued callers are turned away first, then the nodes get SIGTERM and up to stopWaitSeconds to
// store their callers' records. Those still running are killed, and the last loop blocks until
// each has been collected.
void ServeServer::stopNodes() {
  for (Waiting &caller : waiting_)
    refuse(caller, busyText(settings_.nodes), "the server stops");
  waiting_.clear();
  // No slot may still hold -1 here, because kill with -1 signals every process the server is
  // allowed to reach.
  for (pid_t child : nodes_.processes())
    kill(child, SIGTERM);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(stopWaitSeconds);
  while (nodes_.busy() > 0 && std::chrono::steady_clock::now() < end) {
    reap(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (pid_t child : nodes_.processes())
    kill(child, SIGKILL);
  while (nodes_.busy() > 0)
    reap(true);
  stopWeb();
}

int ServeServer::run(const volatile std::sig_atomic_t &stop) {
  while (stop == 0) {
    pollfd waiting[3];
    nfds_t count = 0;
    Kind kinds[3];
    if (listener_ >= 0) {
      waiting[count] = {listener_, POLLIN, 0};
      kinds[count++] = Kind::Telnet;
    }
    if (sshListener_ >= 0) {
      waiting[count] = {sshListener_, POLLIN, 0};
      kinds[count++] = Kind::Ssh;
    }
    if (webGateway_ >= 0) {
      waiting[count] = {webGateway_, POLLIN, 0};
      kinds[count++] = Kind::Web;
    }
    // A queued caller shortens the wait from 200 ms to 20 ms, so a node that comes free is given
    // out quickly.
    int ready = poll(waiting, count, waiting_.empty() ? acceptWaitMs : queueWaitMs);
    // Ended nodes are freed first and offered to the queue next, so waiting callers come before
    // those accepted below.
    reap(false);
    placeWaiting();
    for (const std::string &address : guard_.endedBans()) {
      // Dropping the note counter means that the next refusal of this address is logged at once.
      refusals_.erase(address);
      log(0, false, "ban of address " + address + " ended");
    }
    // stop is tested again so that no new call starts after a stop signal arrived during the poll.
    // Each listener gives at most one caller per turn, and the rest stay in its backlog.
    if (ready > 0 && stop == 0)
      for (nfds_t i = 0; i < count; ++i)
        if (waiting[i].revents & (POLLIN | POLLHUP)) {
          if (kinds[i] == Kind::Web)
            acceptWeb();
          else
            accept(waiting[i].fd, kinds[i]);
        }
  }
  stopNodes();
  log(0, false, "stopped");
  return 0;
}

bool ServeServer::startWeb(std::string &error) {
  int listener = -1;
  if (!listenOn(settings_.webAddress, settings_.webPort, listener, webPort_, error))
    return false;
  int ends[2];
  // SOCK_SEQPACKET keeps message boundaries, so each message from the gateway arrives as a unit.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    close(listener);
    error = std::string("cannot make a socket for the web gateway: ") + std::strerror(errno);
    return false;
  }
  // The page's title is the BBS's name.
  HostConfig config(BbsFolder(settings_.directory).directory().c_str());
  std::string title = config.load() ? std::string(config.bbsName().text()) : std::string();
  title = cp437TextToUtf8(title);
  pid_t server = getpid();
  pid_t child = fork();
  if (child == 0) {
    // The gateway keeps only the web listener and its own end of the pair.
    for (int socket : {listener_, sshListener_, ends[0]})
      if (socket >= 0)
        close(socket);
    ServeNode::watchSignals();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != server)
      _exit(0);
    WebGateway::Settings web;
    web.listener = listener;
    web.serverSocket = ends[1];
    web.title = title.empty() ? std::string("Talvenix BBS") : title;
    web.log = [this](bool failed, const std::string &text) { log(0, failed, text); };
    _exit(WebGateway::run(web, ServeNode::stopRequested));
  }
  // The server must give up its copy of the gateway's end as well, or the end of the gateway would
  // never show as a hang-up on ends[0].
  close(listener);
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    error = std::string("cannot start the web gateway: ") + std::strerror(errno);
    return false;
  }
  webProcess_ = child;
  webGateway_ = ends[0];
  log(0, false,
      "listening for web browsers on " +
          ServeSettings::joinAddress(settings_.webAddress, webPort_) + " with " +
          std::to_string(settings_.nodes) + " nodes");
  return true;
}

void ServeServer::acceptWeb() {
  std::string address;
  bool gone = false;
  int socket = WebGateway::takeOver(webGateway_, address, gone);
  // Setting the descriptor to -1 takes the gateway out of the poll, while telnet and SSH go on.
  // The ended process itself is collected by reap.
  if (gone) {
    close(webGateway_);
    webGateway_ = -1;
    return;
  }
  if (socket < 0)
    return;
  Waiting caller{socket, Kind::Web, "", "", CallLimits::nowMs() + freeNodeWaitMs};
  sockaddr_storage peer{};
  // address holds the raw bytes of the socket address, not text; the copy is cut to the size of
  // the structure.
  std::memcpy(&peer, address.data(), std::min(address.size(), sizeof peer));
  peerOf(peer, static_cast<socklen_t>(address.size()), caller.address, caller.peer);
  admit(std::move(caller));
}

// May be called twice, by stopNodes and by the destructor: the second call finds webProcess_ at 0
// and returns.
void ServeServer::stopWeb() {
  if (webProcess_ <= 0)
    return;
  kill(webProcess_, SIGTERM);
  int status = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(stopWaitSeconds);
  // waitpid gives 0 while the gateway still runs; its process number or an error ends the loop.
  // After the time limit SIGKILL makes the blocking wait short.
  while (waitpid(webProcess_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(webProcess_, SIGKILL);
      waitpid(webProcess_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  webProcess_ = 0;
}
