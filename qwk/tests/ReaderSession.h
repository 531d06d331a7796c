#pragma once
// Helpers of the tests that drive a real offline reader: programs on the PATH, shell quoting,
// the output of a command, and a curses program in a detached tmux session of its own, driven
// by keys and read back with capture-pane.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "testkit/Program.h"

inline std::string quoted(const std::string &text) {
  return "'" + text + "'";
}

inline std::string runOutput(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  pclose(pipe);
  return output;
}

// One reader in a tmux server of its own.
class Tmux {
public:
  explicit Tmux(std::string socket) : socket_(std::move(socket)) {}
  ~Tmux() { std::system((base() + " kill-server >/dev/null 2>&1").c_str()); }
  bool start(const std::string &command) {
    return std::system((base() + " new-session -d -x 120 -y 50 " + quoted(command)).c_str()) == 0;
  }
  void keys(const std::string &keys, bool literal = false) {
    std::system((base() + " send-keys -t 0 " + (literal ? "-l " : "") + keys).c_str());
  }
  std::string screen() { return runOutput(base() + " capture-pane -p -t 0 2>/dev/null"); }
  // Polls the screen until it shows text; false after about 15 seconds.
  bool waitFor(const std::string &text) {
    for (int i = 0; i < 150; ++i) {
      if (screen().find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool running() { return std::system((base() + " has-session -t 0 2>/dev/null").c_str()) == 0; }

private:
  std::string base() const { return "tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
};
