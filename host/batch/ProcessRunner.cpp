/*
 * Starts a program with fork and execve, then loops until it has ended or been killed. The
 * argument and environment arrays are built before the fork, so that the child has little more to
 * do than system calls. One pipe carries stderr and, unless it is redirected, stdout; the parent
 * drains it in turns with checks for the exit, the deadline and the stop condition. After the loop
 * the terminal is taken back, leftover output is read and the exit status is decoded.
 */
#include "host/batch/ProcessRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr size_t outputLimit = 64 * 1024;

// Whether fd is a terminal that is this process's controlling terminal.
bool isControllingTerminal(int fd) {
  return fd >= 0 && isatty(fd) != 0 && tcgetsid(fd) == getsid(0);
}

// Gives the terminal to a process group; SIGTTOU is held off, since a background group may do so
// only then.
void giveTerminal(int fd, pid_t group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(fd, group);
  // Restores the mask found on entry instead of just unblocking; the child also runs this, and its
  // signal mask survives execve.
  sigprocmask(SIG_SETMASK, &old, nullptr);
}
// Waits up to milliseconds for the child to end, returning as soon as it has; false when the
// kernel offers no process descriptor to wait on.
bool waitForExit(pid_t child, int milliseconds) {
  int descriptor = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (descriptor < 0)
    return false;
  pollfd entry = {descriptor, POLLIN, 0};
  // The descriptor turns readable when the child ends, but this does not reap it; waitpid still
  // has to.
  poll(&entry, 1, milliseconds);
  close(descriptor);
  return true;
}
} // namespace

std::string ProcessRunner::findTool(const std::string &name) {
  // A slash would let a name such as "../x" reach outside the fixed folders.
  if (name.empty() || name.find('/') != std::string::npos)
    return std::string();
  std::string folders = toolFolders;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos)
      end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    // After the last folder this is one past the size, which ends the loop.
    start = end + 1;
  }
  return std::string();
}

ProcessRunner::Result ProcessRunner::run(const std::vector<std::string> &argv,
                                         const Options &options) {
  Result result;
  if (argv.empty())
    return result;
  std::string program = findTool(argv[0]);
  if (program.empty()) {
    result.output = argv[0] + ": program not found";
    return result;
  }
  std::vector<std::string> environment = {std::string("PATH=") + toolFolders,
                                          "HOME=" + options.workingFolder,
                                          "TMPDIR=" + options.workingFolder, "LANG=C"};
  environment.insert(environment.end(), options.extraEnvironment.begin(),
                     options.extraEnvironment.end());
  std::vector<char *> arguments;
  // The pointers borrow the text of argv and environment, so neither may change before execve.
  for (const std::string &word : argv)
    arguments.push_back(const_cast<char *>(word.c_str()));
  arguments.push_back(nullptr);
  std::vector<char *> variables;
  for (const std::string &entry : environment)
    variables.push_back(const_cast<char *>(entry.c_str()));
  variables.push_back(nullptr);

  int pipeEnds[2];
  // Close-on-exec keeps these descriptors out of the program; the copies dup2 makes lack the flag
  // and stay open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    result.output = "cannot make a pipe";
    return result;
  }
  bool onTerminal = options.foreground && isControllingTerminal(options.inputDescriptor);
  pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    result.output = "cannot start a process";
    return result;
  }
  if (child == 0) {
    if (onTerminal) {
      // Child and parent both set the group and the terminal, since either may run first; the
      // program must not start before it is in the foreground.
      setpgid(0, 0);
      giveTerminal(options.inputDescriptor, getpid());
    } else {
      // This also makes the child a group leader, which the kill of -child below relies on.
      setsid();
    }
    int input = options.inputDescriptor >= 0 ? options.inputDescriptor
                                             : open("/dev/null", O_RDONLY | O_CLOEXEC);
    int output = options.outputDescriptor >= 0 ? options.outputDescriptor : pipeEnds[1];
    // A failure from here on shows up as exit code 126 or 127 with started still true.
    if (input < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(pipeEnds[1], 2) < 0)
      _exit(126);
    if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0)
      _exit(126);
    if (options.fileSizeLimit > 0) {
      // Survives execve and applies to each file by itself, not to their sum.
      struct rlimit size = {options.fileSizeLimit, options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &size);
    }
    execve(program.c_str(), arguments.data(), variables.data());
    _exit(127);
  }
  if (onTerminal) {
    setpgid(child, child);
    giveTerminal(options.inputDescriptor, child);
  }
  // While the parent held a write end, read would never report the end of the output.
  close(pipeEnds[1]);
  result.started = true;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  bool open = true;
  int status = 0;
  bool exited = false;
  while (!exited) {
    if (open) {
      pollfd entry = {pipeEnds[0], POLLIN, 0};
      if (poll(&entry, 1, 100) > 0) {
        char buffer[4096];
        ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0) {
          // Output past the limit is read and dropped, so that the program does not block on a
          // full pipe. With 65000 bytes stored, a read of 4096 keeps 536.
          size_t room = outputLimit - std::min(outputLimit, result.output.size());
          result.output.append(buffer, std::min(room, static_cast<size_t>(count)));
        } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
          // The program may close its output and run on; the loop then only waits for its exit.
          open = false;
        }
      }
    } else if (!waitForExit(child, 20)) {
      usleep(20000);
    }
    pid_t done = waitpid(child, &status, WNOHANG);
    // Looked at before the deadline, so a program that has already ended is not reported as timed
    // out.
    if (done == child) {
      exited = true;
    } else if (options.timeoutSeconds > 0 && std::chrono::steady_clock::now() > deadline) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL); // before the child has made its group
      waitpid(child, &status, 0);
      result.timedOut = true;
      exited = true;
    } else if (options.stopWhen && options.stopWhen()) {
      kill(-child, SIGKILL);
      kill(child, SIGKILL); // before the child has made its group
      waitpid(child, &status, 0);
      result.stopped = true;
      exited = true;
    }
  }
  if (onTerminal)
    giveTerminal(options.inputDescriptor, getpgrp());
  // Whatever the program wrote just before it ended.
  if (open) {
    char buffer[4096];
    ssize_t count;
    // A process left behind by the program may still hold the write end, and a blocking read would
    // then hang.
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0 &&
           result.output.size() < outputLimit)
      result.output.append(buffer, static_cast<size_t>(count));
  }
  close(pipeEnds[0]);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}
