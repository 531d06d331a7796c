/*
 * Runs tvxhost as a server on a demo board, learns its ports from what it prints and ends it with
 * a signal. makeBbs() comes before start(), which hands the board's folder to the server and asks
 * for port 0, so that the system picks a free one. A positive pid_ means there is a child to end;
 * stop() and killNow() reap it and set pid_ to -1, which makes further calls harmless.
 */
#include "testkit/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

long long nowMs() {
  using namespace std::chrono;
  // The steady clock keeps the timeouts right when the system time is changed.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

ServerProcess::~ServerProcess() {
  stop();
}

std::vector<std::string> ServerProcess::serverCommand() {
  return {hostProgram(), "serve"};
}

bool ServerProcess::makeBbs(std::string &error) {
  board_ = std::make_unique<DemoBoard>();
  if (!board_->create()) {
    error = "tvxhost init failed";
    return false;
  }
  bbs_ = board_->folder();
  return true;
}

bool ServerProcess::start(const std::vector<std::string> &words, std::string &error) {
  std::vector<std::string> command = serverCommand();
  bool six = listenAddress_.find(':') != std::string::npos;
  std::string listen = six ? "[" + listenAddress_ + "]:0" : listenAddress_ + ":0";
  command.insert(command.end(), {"--dir", bbs_, "--listen", listen});
  command.insert(command.end(), words.begin(), words.end());
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    error = "no pipe";
    return false;
  }
  ProgramStart how;
  how.outputDescriptor = pipeEnds[1];
  pid_ = startProgram(command, how);
  // With the test's copy of the write end closed, read reports the end when the server dies,
  // instead of waiting out the deadline.
  close(pipeEnds[1]);
  std::string text;
  long long end = nowMs() + 10000;
  // Cuts off the final 0 but keeps the colon, so the real port follows the marker directly.
  const std::string marker = "listening on " + listen.substr(0, listen.size() - 1);
  const std::string sshMarker = "listening for SSH on 127.0.0.1:";
  const std::string webMarker = "listening for web browsers on http://127.0.0.1:";
  bool wantSsh = std::find(words.begin(), words.end(), "--ssh") != words.end();
  bool wantWeb = std::find(words.begin(), words.end(), "--web") != words.end();
  // A line counts only once its newline has arrived, because one read may end in the middle of the
  // port's digits.
  auto has = [&text](const std::string &line) {
    std::size_t at = text.find(line);
    return at != std::string::npos && text.find('\n', at) != std::string::npos;
  };
  auto announced = [&] {
    return has(marker) && (!wantSsh || has(sshMarker)) && (!wantWeb || has(webMarker));
  };
  while (!announced() && nowMs() < end) {
    pollfd waiting{pipeEnds[0], POLLIN, 0};
    if (poll(&waiting, 1, 200) <= 0)
      continue;
    char buffer[512];
    ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  std::size_t at = text.find(marker);
  // stop() also reaps a server that has already ended by itself.
  if (at == std::string::npos) {
    error = "the server did not start: " + text;
    stop();
    return false;
  }
  port_ = std::atoi(text.c_str() + at + marker.size());
  std::size_t sshAt = text.find(sshMarker);
  sshPort_ = sshAt == std::string::npos ? 0 : std::atoi(text.c_str() + sshAt + sshMarker.size());
  std::size_t webAt = text.find(webMarker);
  webPort_ = webAt == std::string::npos ? 0 : std::atoi(text.c_str() + webAt + webMarker.size());
  // pid_ stays set on this return and the next, so the server is still there for stop() or the
  // destructor to end.
  if (wantWeb && webPort_ <= 0) {
    error = "the server did not listen for web browsers: " + text;
    return false;
  }
  if (wantSsh && sshPort_ <= 0) {
    error = "the server did not listen for SSH: " + text;
    return false;
  }
  return port_ > 0;
}

// Asks with SIGTERM and looks every 50 ms for up to 30 seconds before it kills. True means exit
// code 0, or that there was nothing to stop.
bool ServerProcess::stop() {
  if (pid_ <= 0)
    return true;
  kill(pid_, SIGTERM);
  int status = 0;
  long long end = nowMs() + 30000;
  pid_t done = 0;
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && nowMs() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Worked out before the kill below, whose waitpid overwrites status.
  bool clean = done == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  // Forgotten once reaped, since the system may give the same id to another process.
  pid_ = -1;
  return clean;
}

void ServerProcess::killNow() {
  if (pid_ <= 0)
    return;
  kill(pid_, SIGKILL);
  // Waits for the end, so the process is gone when this returns.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string ServerProcess::log() const {
  // Before makeBbs() there is no board, and the log reads as empty.
  return board_ != nullptr ? board_->hostLog() : "";
}

bool ServerProcess::waitForLog(const std::string &text, int timeoutMs) const {
  return board_ != nullptr && board_->waitForLog(text, timeoutMs);
}
