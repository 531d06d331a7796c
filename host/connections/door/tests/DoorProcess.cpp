/*
 * Runs the door program in a forked child on a pty or one end of a socket pair, and lets a test
 * type to it and watch its output. Output is gathered only while waitFor or exitCode runs, since
 * both call readAvailable in short slices. Once reaped is set the pid is no longer ours, so signal
 * and the destructor leave it alone.
 */
#include "host/connections/door/tests/DoorProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::chrono::steady_clock::time_point after(int ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}
} // namespace

DoorProcess::DoorProcess(Link link, const std::vector<std::string> &words,
                         const std::string &stderrPath) {
  int childEnd = -1;
  if (link == Link::Pty) {
    if (openpty(&fd, &slave, nullptr, nullptr, nullptr) != 0)
      return;
  } else {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
      return;
    fd = pair[0];
    childEnd = pair[1];
  }
  std::vector<std::string> all = {TVX_DOOR_RUNNER, "door"};
  all.insert(all.end(), words.begin(), words.end());
  pid = fork();
  if (pid == 0) {
    int errorFd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (link == Link::Pty) {
      // A new session has no controlling terminal, so TIOCSCTTY can give it the pty; closing the
      // master then reaches the child as SIGHUP.
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
    } else {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(childEnd, socketFd);
    }
    dup2(errorFd, 2);
    // The child's copies of our own end must go too, or hangUp in the parent would not end the
    // connection. Descriptor 9 is spared for Socket only.
    for (int other = 3; other < 256; ++other)
      if (other != socketFd || link != Link::Socket)
        close(other);
    std::vector<char *> argv;
    for (std::string &word : all)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and buffers copied from the test process.
    _exit(127);
  }
  if (childEnd >= 0)
    close(childEnd);
}

DoorProcess::~DoorProcess() {
  if (pid > 0 && !reaped) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (fd >= 0)
    close(fd);
  if (slave >= 0)
    close(slave);
}

void DoorProcess::send(const std::string &bytes) {
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    // MSG_NOSIGNAL makes a vanished peer an error instead of SIGPIPE. A pty master is no socket,
    // so ENOTSOCK leads to plain write.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK)
      n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0)
      return;
    done += static_cast<size_t>(n);
  }
}

void DoorProcess::readAvailable(int timeoutMs) {
  if (fd < 0)
    return;
  struct pollfd ready {
    fd, POLLIN, 0
  };
  if (poll(&ready, 1, timeoutMs) <= 0)
    return;
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0)
    received.append(buffer, static_cast<size_t>(n));
  else if (n == 0 || errno != EAGAIN)
    poll(nullptr, 0, 20); // the other side is gone; do not spin
}

bool DoorProcess::waitFor(const std::string &text, int timeoutMs, size_t from) {
  auto deadline = after(timeoutMs);
  // Text that has already arrived counts at once, without another read.
  while (received.find(text, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    readAvailable(50);
  }
  return true;
}

void DoorProcess::hangUp() {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

void DoorProcess::signal(int number) {
  if (pid > 0 && !reaped)
    kill(pid, number);
}

int DoorProcess::exitCode(int timeoutMs) {
  auto deadline = after(timeoutMs);
  while (!reaped) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      reaped = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      reaped = true;
      return -1;
    }
    readAvailable(20); // keep the pty drained so the child never blocks on output
  }
  // A child ended by a signal gives -1 too, the same as one that ran out of time.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
