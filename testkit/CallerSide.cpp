#include "testkit/CallerSide.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "testkit/Program.h"
#include "testkit/TelnetTestClient.h"

namespace CallerSide {

int runRelayed(const std::string &folder, const std::vector<std::string> &argv,
               const std::function<bool(int)> &relay, const std::function<void(int, int)> &drain) {
  // Everything the child needs is made before the fork: other threads may hold the heap's lock.
  std::vector<char *> words;
  for (const std::string &word : argv)
    words.push_back(const_cast<char *>(word.c_str()));
  words.push_back(nullptr);
  int ends[2];
  if (words.size() < 2 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return -1;
  pid_t child = fork();
  if (child == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    if (dup2(ends[1], 0) < 0 || dup2(ends[1], 1) < 0 || dup2(quiet, 2) < 0 ||
        chdir(folder.c_str()) != 0)
      _exit(126);
    execvp(words[0], words.data());
    _exit(127);
  }
  // The program's end stays open here too: what the other side sends after the program's last
  // read can be taken back from it once the program has ended.
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return -1;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool exited = false;
  while (!exited && std::chrono::steady_clock::now() < deadline) {
    if (!relay(ends[0]))
      break;
    exited = waitpid(child, &status, WNOHANG) == child;
  }
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  drain(ends[0], ends[1]);
  close(ends[1]);
  close(ends[0]);
  return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runOnTheLine(TelnetTestClient &client, const std::string &folder,
                 const std::vector<std::string> &argv) {
  return runRelayed(
      folder, argv, [&](int own) { return client.relay(own, 100) >= 0; },
      [&](int own, int program) {
        // What the program wrote last (its end of the session) still goes to the server, and
        // what the server sent after the program's last read is shown as received.
        for (int round = 0; round < 100 && client.relay(own, 0) > 0; ++round) {
        }
        char left[4096];
        for (ssize_t n; (n = recv(program, left, sizeof left, MSG_DONTWAIT)) > 0;)
          client.showReceived(left, static_cast<std::size_t>(n));
      });
}

std::string commandOutput(const std::string &command) {
  return runShell(command).output;
}

} // namespace CallerSide
