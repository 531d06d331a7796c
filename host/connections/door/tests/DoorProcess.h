#pragma once
// A door call in a child process for the tests: the door program on a pty (standard I/O) or with
// one end of a socket pair, its standard error in a file of its own so that a test can tell that
// nothing went there. Every wait is bounded.
#include <string>
#include <sys/types.h>
#include <vector>

class DoorProcess {
public:
  enum class Link { Pty, Socket };

  // Starts the door program with words (after "door"). For Socket, the child's end of the pair
  // is descriptor socketFd in the child (put into the words or the drop file by the test).
  DoorProcess(Link link, const std::vector<std::string> &words, const std::string &stderrPath);
  ~DoorProcess();
  DoorProcess(const DoorProcess &) = delete;
  DoorProcess &operator=(const DoorProcess &) = delete;

  static constexpr int socketFd = 9;

  bool started() const { return pid > 0; }
  void send(const std::string &bytes);
  // Reads until the output holds text (after from); false after timeoutMs.
  bool waitFor(const std::string &text, int timeoutMs = 5000, size_t from = 0);
  // Closes our end of the connection: the caller's carrier is gone.
  void hangUp();
  void signal(int number);
  // The exit code, or -1 when the child did not end within timeoutMs (it is killed then).
  int exitCode(int timeoutMs = 5000);

  const std::string &output() const { return received; }
  // Our end of the caller's line (pty master or socket), for a program on the caller's side.
  int line() const { return fd; }
  // The pty's slave side as the parent keeps it, to look at its settings afterwards; -1: none.
  int ptySlave() const { return slave; }

private:
  void readAvailable(int timeoutMs);

  pid_t pid = -1;
  int fd = -1; // pty master or our socket end
  int slave = -1;
  std::string received;
  int status = -1;
  bool reaped = false;
};
