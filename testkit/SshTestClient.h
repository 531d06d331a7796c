#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "testkit/TempFolder.h"

// The OpenSSH client (`ssh -tt`) as a scripted caller for tests: the password comes from an
// askpass script (SSH_ASKPASS_REQUIRE=force), the host key is taken without a known-hosts file,
// and the client's standard input and output are a socket pair held here. It answers the
// server's cursor position query as an ANSI terminal does and collects what the server shows.
// Every wait is bounded by its time-out; the client is killed when the object goes.
class SshTestClient {
public:
  SshTestClient() = default;
  ~SshTestClient();
  SshTestClient(const SshTestClient &) = delete;
  SshTestClient &operator=(const SshTestClient &) = delete;

  // Starts ssh to 127.0.0.1:port as user with password; false when it cannot be started.
  bool connect(int port, const std::string &user, const std::string &password);
  bool send(const std::string &keys);
  // Waits until text has arrived after the cursor (ANSI control sequences left out of the
  // search); moves the cursor behind it. False on a time-out or when ssh has ended first.
  bool expect(const std::string &text, int timeoutMs = 10000);
  // Waits until ssh ends; its exit code, or -1 on a time-out.
  int waitForExit(int timeoutMs = 10000);
  // Runs a program (rz on the caller's side) on the line until it ends: what the server sends
  // goes to its standard input, what it writes goes to the server. Its exit code, -1 on failure.
  int runOnTheLine(const std::vector<std::string> &words, const std::string &folder,
                   int timeoutMs = 60000);

  const std::string &text() const { return text_; }
  std::string unread() const { return text_.substr(cursor_); }

private:
  bool pump(int timeoutMs);
  void received(const char *bytes, std::size_t size);

  TempFolder folder_{"tvx-ssh"}; // the askpass script
  pid_t child_ = -1;
  int socket_ = -1;
  bool ended_ = false;
  std::string received_;
  std::string text_;
  int escapeState_ = 0;
  std::size_t cursor_ = 0;
  std::size_t scanned_ = 0;
};
