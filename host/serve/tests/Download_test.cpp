// Downloads for telnet callers: the protocol program's bytes go through the node's telnet codec.
// A caller logs on to the demo BBS, builds a mail packet and takes it with rz on the caller's
// side of the connection.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/serve/testing/ServerProcess.h"
#include "host/serve/testing/TelnetTestClient.h"

namespace {

std::string commandOutput(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return output;
  char buffer[512];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  pclose(pipe);
  return output;
}

// rz in folder on one end of a socket pair, the caller's relay on the other, until rz ends
// (bounded). rz's exit code, or -1 when it was stopped.
int receiveWithRz(TelnetTestClient &client, const std::string &folder) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return -1;
  pid_t child = fork();
  if (child == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    if (dup2(ends[1], 0) < 0 || dup2(ends[1], 1) < 0 || dup2(quiet, 2) < 0 ||
        chdir(folder.c_str()) != 0)
      _exit(126);
    execlp("rz", "rz", "--zmodem", "-b", "-q", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool exited = false;
  while (!exited && std::chrono::steady_clock::now() < deadline) {
    if (client.relay(ends[0], 100) < 0)
      break;
    exited = waitpid(child, &status, WNOHANG) == child;
  }
  if (!exited) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  // What rz wrote last (its end of the session) still goes to the server.
  for (int round = 0; round < 100 && client.relay(ends[0], 0) > 0; ++round) {
  }
  close(ends[0]);
  return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TelnetDownload, ACallerTakesAMailPacketWithZmodemThroughTheTelnetConnection) {
  ServerProcess server;
  std::string error;
  ASSERT_TRUE(server.makeBbs(error)) << error;
  ASSERT_TRUE(server.start({"--probe", "500"}, error)) << error;
  char pattern[] = "/tmp/tvx-rz-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string folder = pattern;

  TelnetTestClient client;
  ASSERT_TRUE(client.connect(server.port()));
  ASSERT_TRUE(client.expect("Your name: ") && client.send("Anna Koivu\r") &&
              client.expect("Password:") && client.send("caller\r") &&
              client.expect("Your choice: "));
  ASSERT_TRUE(client.send("M"));
  ASSERT_TRUE(client.expect("Make Your Choice: ", 20000)) << client.unread();
  ASSERT_TRUE(client.send("P"));
  ASSERT_TRUE(client.expect("Download now?", 30000)) << client.unread();
  ASSERT_TRUE(client.send("Y"));
  EXPECT_EQ(receiveWithRz(client, folder), 0) << server.log();
  EXPECT_TRUE(client.expect("Download successful!", 20000)) << client.unread() << server.log();
  EXPECT_TRUE(server.waitForLog("QWK: Packet downloaded")) << server.log();
  ASSERT_TRUE(client.expect("Press [Enter] to continue.")) << client.unread();
  client.send("\r");
  ASSERT_TRUE(client.expect("Make Your Choice: ")) << client.unread();
  client.send("X");
  EXPECT_TRUE(client.expect("Your choice: ")) << client.unread();
  client.send("G");
  EXPECT_TRUE(client.waitForClose());

  std::string packet = folder + "/TVXDEMO.QWK";
  ASSERT_TRUE(std::filesystem::exists(packet)) << server.log();
  std::ifstream in(packet, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find('\xFF'), std::string::npos) << "the packet carries the telnet escape byte";
  std::string listing = commandOutput("unzip -l '" + packet + "'");
  EXPECT_NE(listing.find("MESSAGES.DAT"), std::string::npos) << listing;
  EXPECT_NE(listing.find("CONTROL.DAT"), std::string::npos) << listing;
  EXPECT_EQ(commandOutput("unzip -tq '" + packet + "' >/dev/null 2>&1 && echo ok"), "ok\n");
  EXPECT_TRUE(server.stop());
  std::filesystem::remove_all(folder);
}

} // namespace
