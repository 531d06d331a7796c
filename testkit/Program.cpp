/*
 * Runs programs as children in two ways: directly through fork and exec in startProgram(), or
 * through a shell and a pipe in runShell(). The first way returns a process id, which
 * waitForExit() later turns into an exit code and reaps; the helpers that return output combine
 * the two steps. Both ways report -1 for a program that did not end by exit, for example one
 * killed by a signal.
 */
#include "testkit/Program.h"

#include "testkit/TempFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

std::string buildDirectory() {
  const char *build = std::getenv("TVX_BUILD_DIR");
  return build != nullptr ? build : ".";
}

std::string hostProgram() {
  return buildDirectory() + "/host/tvxhost";
}

std::string modulePath(const std::string &name) {
  return buildDirectory() + "/modules/" + name + ".so";
}

pid_t startProgram(const std::vector<std::string> &words, const ProgramStart &how) {
  if (words.empty())
    return -1;
  // Everything the child needs is ready before the fork: a test with threads may start it, and
  // the child then calls nothing but system calls.
  std::vector<char *> argv;
  for (const std::string &word : words)
    argv.push_back(const_cast<char *>(word.c_str()));
  // execv finds the end of the list by this null pointer. The others point into words, which has
  // to stay unchanged until the fork.
  argv.push_back(nullptr);
  const char *output = how.outputFile.empty() ? "/dev/null" : how.outputFile.c_str();
  const char *folder = how.folder.empty() ? nullptr : how.folder.c_str();
  pid_t child = ::fork();
  // Taken by the parent with the child's id and also after a failed fork with -1; only the child
  // goes on below.
  if (child != 0)
    return child;
  // The copy that dup2 makes on another number does not inherit close-on-exec, so a pipe end
  // opened with that flag still reaches the program.
  if (how.inputDescriptor >= 0) {
    ::dup2(how.inputDescriptor, 0);
  } else {
    int input = ::open("/dev/null", O_RDONLY);
    if (input >= 0)
      ::dup2(input, 0);
  }
  if (how.outputDescriptor >= 0) {
    ::dup2(how.outputDescriptor, 1);
  } else {
    int file = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0)
      ::dup2(file, 1);
  }
  if (!how.keepErrors) {
    int sink = ::open("/dev/null", O_WRONLY);
    if (sink >= 0)
      ::dup2(sink, 2);
  }
  ::closefrom(3);
  if (folder != nullptr && ::chdir(folder) != 0)
    ::_exit(126);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

int waitForExit(pid_t process) {
  int status = 0;
  // The negative id is refused first, since waitpid would take -1 to mean any child of the test.
  if (process < 0 || ::waitpid(process, &status, 0) != process || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

bool stillRunning(pid_t process) {
  int status = 0;
  // WNOHANG makes waitpid return at once, with 0 for a child that is still running.
  return process > 0 && ::waitpid(process, &status, WNOHANG) == 0;
}

int runProgram(const std::vector<std::string> &words, const ProgramStart &how) {
  return waitForExit(startProgram(words, how));
}

std::string programOutput(const std::vector<std::string> &words, int *exitCode, ProgramStart how) {
  TempFolder scratch("tvx-output");
  how.outputFile = scratch.file("output");
  // A descriptor set by the caller would win over the file, and the output read below would be
  // empty.
  how.outputDescriptor = -1;
  int code = runProgram(words, how);
  if (exitCode != nullptr)
    *exitCode = code;
  return scratch.read("output");
}

RunResult runShell(const std::string &commandLine) {
  RunResult result{-1, ""};
  FILE *pipe = ::popen(commandLine.c_str(), "r");
  if (pipe == nullptr)
    return result;
  char buffer[4096];
  std::size_t n;
  // Read to the end before pclose, or a command with much output could block on a full pipe while
  // the test waits for it.
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, n);
  int status = ::pclose(pipe);
  result.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The name is put between single quotes, so it must not contain one.
bool haveProgram(const std::string &name) {
  std::string line = "command -v '";
  line += name;
  line += "' >/dev/null 2>&1";
  return runShell(line).code == 0;
}

RunResult hostShell(const std::string &words, const std::string &folder) {
  // Appended piece by piece: GCC 12 at -O2 warns (-Wrestrict) on "'" + text + ...
  std::string line;
  // With && the host is not started when the folder cannot be entered; the result then holds the
  // shell's message and code.
  if (!folder.empty()) {
    line += "cd '";
    line += folder;
    line += "' && ";
  }
  line += "'";
  line += hostProgram();
  line += "' ";
  line += words;
  line += " 2>&1";
  return runShell(line);
}

RunResult runWithInput(const std::vector<std::string> &words, const std::string &input,
                       ProgramStart how, int seconds) {
  RunResult result{-1, ""};
  int in[2], out[2];
  // Close-on-exec keeps these ends out of programs other threads may start meanwhile; a stray copy
  // of a write end would hold back the end of file.
  if (::pipe2(in, O_CLOEXEC) != 0)
    return result;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return result;
  }
  how.inputDescriptor = in[0];
  how.outputDescriptor = out[1];
  pid_t child = startProgram(words, how);
  ::close(in[0]);
  ::close(out[1]);
  // The keys fit in the pipe: they are all written before the output is read.
  bool written = ::write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(in[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (written && child > 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{out[0], POLLIN, 0};
    // Waits at most 100 ms at a time, so that a silent program cannot keep the loop from checking
    // the deadline.
    if (::poll(&ready, 1, 100) <= 0)
      continue;
    char block[4096];
    ssize_t got = ::read(out[0], block, sizeof block);
    if (got <= 0)
      break;
    result.output.append(block, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  // Past the deadline the program is killed and its code becomes -1, but the output gathered so
  // far is still returned. One that closed its output in time is simply waited for.
  if (child > 0 && std::chrono::steady_clock::now() >= deadline)
    ::kill(child, SIGKILL);
  result.code = waitForExit(child);
  return result;
}
