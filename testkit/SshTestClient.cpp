/*
 * Drives an ssh child process through one end of a socket pair. connect forks the child and keeps
 * the parent's end; pump reads from it and passes the bytes to received, which stores them raw,
 * builds the escape-free text and answers cursor queries through send. expect and waitForExit loop
 * over pump, so output is taken in only while a call is running. connect comes first, since the
 * rest depends on socket_ and child_.
 */
#include "testkit/SshTestClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A write may take only part of the bytes, so it goes on from done; on false, some of them may
// already have been sent.
bool writeAll(int fd, const char *bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The password as a shell script prints it: quoted, single quotes escaped.
std::string quoted(const std::string &text) {
  std::string out = "'";
  // The quote is closed, an escaped one added and the quoting reopened: a'b becomes 'a'\''b'.
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

} // namespace

// waitForExit sets child_ to -1 once it has reaped ssh, so only a child not yet waited for is
// killed here.
SshTestClient::~SshTestClient() {
  if (socket_ >= 0)
    close(socket_);
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
}

bool SshTestClient::connect(int port, const std::string &user, const std::string &password) {
  // Without a folder the script's path would be /askpass, in the root.
  if (folder_.path().empty())
    return false;
  std::string askpass = folder_.file("askpass");
  {
    // The block closes the stream, so the script is complete on disk before ssh runs it.
    std::ofstream script(askpass);
    script << "#!/bin/sh\nprintf '%s\\n' " << quoted(password) << "\n";
  }
  // Executable because ssh runs it, and for the owner alone because it holds the password in plain
  // text.
  chmod(askpass.c_str(), 0700);
  int ends[2];
  // Both ends close on exec, but copies made by dup2 do not inherit that flag, so ssh keeps only
  // its descriptors 0 and 1.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return false;
  std::string portText = std::to_string(port);
  child_ = fork();
  if (child_ == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    dup2(ends[1], 0);
    dup2(ends[1], 1);
    dup2(quiet, 2);
    setsid(); // no terminal of the test's: the password comes from askpass
    setenv("SSH_ASKPASS", askpass.c_str(), 1);
    setenv("SSH_ASKPASS_REQUIRE", "force", 1);
    setenv("DISPLAY", ":0", 1);
    // -e none lets a tilde in the keys through, -F /dev/null shuts out the user's own settings,
    // and a single prompt makes a wrong password end ssh instead of asking again.
    execlp("ssh", "ssh", "-tt", "-e", "none", "-p", portText.c_str(), "-o",
           "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
           "GlobalKnownHostsFile=/dev/null", "-o", "PubkeyAuthentication=no", "-o",
           "PreferredAuthentications=password", "-o", "NumberOfPasswordPrompts=1", "-o",
           "LogLevel=ERROR", "-F", "/dev/null", "-l", user.c_str(), "127.0.0.1",
           static_cast<char *>(nullptr));
    _exit(127);
  }
  // With this copy left open, the parent would never read end-of-file after ssh ends.
  close(ends[1]);
  socket_ = ends[0];
  // Only a failed fork gives false; a failed exec shows later as an ended line and exit code 127.
  return child_ > 0;
}

bool SshTestClient::send(const std::string &keys) {
  return socket_ >= 0 && writeAll(socket_, keys.data(), keys.size());
}

void SshTestClient::received(const char *bytes, std::size_t size) {
  received_.append(bytes, size);
  for (std::size_t i = 0; i < size; ++i) {
    char c = bytes[i];
    // The state is a member, so a sequence cut between two reads is still left out: ESC [ 3 1 m H
    // i adds only Hi.
    if (escapeState_ == 0) {
      if (c == '\x1b')
        escapeState_ = 1;
      else
        text_ += c;
    } else if (escapeState_ == 1) {
      escapeState_ = c == '[' ? 2 : 0;
    } else if ((c >= '@' && c <= '~') && c != '[') {
      escapeState_ = 0;
    }
  }
  // An ANSI terminal answers the cursor position query.
  static const std::string query = "\x1b[6n";
  for (std::size_t at = received_.find(query, scanned_); at != std::string::npos;
       at = received_.find(query, at + 1))
    send("\x1b[1;1R");
  // The last three bytes are searched again: after 10 bytes scanned_ is 7, which finds a query cut
  // in two but not one that ended at byte 10 and was answered.
  if (received_.size() >= query.size())
    scanned_ = received_.size() - query.size() + 1;
}

bool SshTestClient::pump(int timeoutMs) {
  if (socket_ < 0 || ended_)
    return false;
  pollfd waiting{socket_, POLLIN, 0};
  if (poll(&waiting, 1, timeoutMs) <= 0)
    return false;
  char buffer[4096];
  ssize_t n = ::read(socket_, buffer, sizeof buffer);
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  received(buffer, static_cast<std::size_t>(n));
  return true;
}

bool SshTestClient::expect(const std::string &text, int timeoutMs) {
  long long end = nowMs() + timeoutMs;
  for (;;) {
    // The search precedes the deadline check, so text already collected is found even with no time
    // left.
    std::size_t at = text_.find(text, cursor_);
    if (at != std::string::npos) {
      cursor_ = at + text.size();
      return true;
    }
    long long left = end - nowMs();
    if (left <= 0 || ended_)
      return false;
    pump(static_cast<int>(std::min(left, 200LL)));
  }
}

int SshTestClient::waitForExit(int timeoutMs) {
  long long end = nowMs() + timeoutMs;
  while (nowMs() < end) {
    // Reading goes on during the wait, so ssh cannot block on a full socket and fail to end.
    pump(50);
    int status = 0;
    if (child_ > 0 && waitpid(child_, &status, WNOHANG) == child_) {
      child_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  return -1;
}

int SshTestClient::runOnTheLine(const std::vector<std::string> &words, const std::string &folder,
                                int timeoutMs) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return -1;
  pid_t program = fork();
  if (program == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    if (dup2(ends[1], 0) < 0 || dup2(ends[1], 1) < 0 || dup2(quiet, 2) < 0 ||
        chdir(folder.c_str()) != 0)
      _exit(126);
    std::vector<char *> argv;
    for (const std::string &word : words)
      argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(ends[1]);
  int line = ends[0];
  long long end = nowMs() + timeoutMs;
  int status = 0;
  bool exited = false;
  // The server's bytes bypass received here: they enter neither text_ nor the query search.
  while (!exited && nowMs() < end && !ended_) {
    pollfd waiting[2] = {{socket_, POLLIN, 0}, {line, POLLIN, 0}};
    poll(waiting, 2, 100);
    char buffer[8192];
    if (waiting[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = ::read(socket_, buffer, sizeof buffer);
      if (n <= 0)
        ended_ = true;
      else
        writeAll(line, buffer, static_cast<std::size_t>(n));
    }
    if (waiting[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = ::read(line, buffer, sizeof buffer);
      if (n > 0)
        send(std::string(buffer, static_cast<std::size_t>(n)));
    }
    exited = waitpid(program, &status, WNOHANG) == program;
  }
  // What the program wrote last still goes to the server; what comes next is for the screen.
  for (;;) {
    char buffer[8192];
    ssize_t n = ::recv(line, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0)
      break;
    send(std::string(buffer, static_cast<std::size_t>(n)));
  }
  close(line);
  // Reached with the program still running on a time-out or when ssh has ended; the result is then
  // -1.
  if (!exited) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
  }
  cursor_ = text_.size();
  return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
