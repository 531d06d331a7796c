// Several nodes of one server at once, each in its own folder: two callers take mail packets at
// the same moment, two callers write messages in the host's editor at the same time, and a server
// that is killed leaves no node behind and, started again, gives callers only free node numbers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "host/connections/serve/tests/ServerFixture.h"
#include "host/core/BbsFolder.h"
#include "host/core/NodeFolder.h"
#include "testkit/CallerSide.h"
#include "testkit/ServerProcess.h"
#include "testkit/TelnetTestClient.h"
#include "testkit/TempFolder.h"

namespace {

constexpr const char *password = "caller";

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string quoted(const std::string &text) {
  return "'" + text + "'";
}

// The lines of a CR LF text file.
std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> result;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos)
      end = text.size();
    result.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return result;
}

// Whether a process has ended (a zombie waiting for its new parent counts as ended).
bool processGone(pid_t process) {
  if (kill(process, 0) != 0)
    return true;
  std::string stat = readFile("/proc/" + std::to_string(process) + "/stat");
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The process number the host log gives for the call on a node.
pid_t nodeProcess(const std::string &log, int node) {
  std::string mark = "node " + std::to_string(node) + " > call from ";
  std::size_t at = log.rfind(mark);
  std::size_t process = at == std::string::npos ? at : log.find("(process ", at);
  return process == std::string::npos ? -1 : std::atoi(log.c_str() + process + 9);
}

// The server's fixture (a demo board, the server started on it) with callers of their own.
class Nodes : public serve_test::ServerTest {
protected:
  // A caller who has logged on and sees the main menu; null when that failed.
  std::unique_ptr<TelnetTestClient> logOn(const std::string &name) {
    auto client = call();
    bool on = ServerTest::logOn(*client, name);
    EXPECT_TRUE(on) << name << ": " << client->unread();
    return on ? std::move(client) : nullptr;
  }

  // The server on two nodes, Anna Koivu logged on at node 1 and Mikko Laine at node 2.
  void annaAndMikkoOnTwoNodes(std::unique_ptr<TelnetTestClient> &anna,
                              std::unique_ptr<TelnetTestClient> &mikko) {
    ASSERT_NO_FATAL_FAILURE(start({"--nodes", "2"}));
    anna = logOn("Anna Koivu");
    ASSERT_TRUE(anna);
    mikko = logOn("Mikko Laine");
    ASSERT_TRUE(mikko);
    ASSERT_TRUE(server_.waitForLog("node 2 > Mikko Laine logged on"));
  }

  // A folder of the caller's own machine.
  std::string callerFolder(const std::string &name) {
    std::string folder = callers_ + "/" + name;
    std::filesystem::create_directories(folder);
    return folder;
  }

  TempFolder callersFolder_{"tvx-nodes"};
  std::string callers_ = callersFolder_.path();
};

// In the mail door with a packet built and not taken yet.
bool buildPacket(TelnetTestClient &client) {
  return client.send("M") && client.expect("Make Your Choice: ", 20000) && client.send("P") &&
         client.expect("Download now?", 30000) && client.send("N") &&
         client.expect("Make Your Choice: ", 20000);
}

TEST_F(Nodes, TwoCallersTakeTheirPacketsAtTheSameMomentAndEachGetsOnlyHisOwnMail) {
  start({"--nodes", "2"});
  auto anna = logOn("Anna Koivu");
  ASSERT_TRUE(anna);
  // Anna's packet waits in her node's work folder while Mikko enters the door and builds his.
  ASSERT_TRUE(buildPacket(*anna)) << anna->unread();
  auto mikko = logOn("Mikko Laine");
  ASSERT_TRUE(mikko);
  ASSERT_TRUE(buildPacket(*mikko)) << mikko->unread();
  ASSERT_TRUE(server_.waitForLog("node 2 > Mikko Laine logged on"));

  // Both press D at once and receive with rz side by side.
  struct Caller {
    TelnetTestClient *client;
    std::string name;
    std::string control;
    std::string own;   // the opening of his private message
    std::string other; // the other caller's
    std::string folder;
    int result = -1;
  };
  std::vector<Caller> callers = {{anna.get(), "Anna", "ANNA KOIVU", "Hello Anna Koivu,",
                                  "Hello Mikko Laine,", callerFolder("anna")},
                                 {mikko.get(), "Mikko", "MIKKO LAINE", "Hello Mikko Laine,",
                                  "Hello Anna Koivu,", callerFolder("mikko")}};
  for (Caller &caller : callers)
    ASSERT_TRUE(caller.client->send("D"));
  std::vector<std::thread> transfers;
  for (Caller &caller : callers)
    transfers.emplace_back([&caller] {
      caller.result =
          CallerSide::runOnTheLine(*caller.client, caller.folder, {"rz", "--zmodem", "-b", "-q"});
    });
  for (std::thread &transfer : transfers)
    transfer.join();

  for (Caller &caller : callers) {
    SCOPED_TRACE(caller.name);
    EXPECT_EQ(caller.result, 0) << server_.log();
    EXPECT_TRUE(caller.client->expect("Download successful!", 20000)) << caller.client->unread();
    ASSERT_TRUE(caller.client->expect("Press [Enter] to continue.")) << caller.client->unread();
    caller.client->send("\r");
    ASSERT_TRUE(caller.client->expect("Make Your Choice: "));
    caller.client->send("X");
    ASSERT_TRUE(caller.client->expect("Your choice: "));
    caller.client->send("G");
    EXPECT_TRUE(caller.client->waitForClose());

    std::string packet = quoted(caller.folder + "/TVXDEMO.QWK");
    std::vector<std::string> control =
        lines(CallerSide::commandOutput("unzip -p " + packet + " CONTROL.DAT"));
    ASSERT_GE(control.size(), 7u);
    EXPECT_EQ(control[6], caller.control);
    std::string messages = CallerSide::commandOutput("unzip -p " + packet + " MESSAGES.DAT");
    EXPECT_NE(messages.find(caller.own), std::string::npos);
    EXPECT_EQ(messages.find(caller.other), std::string::npos);
  }
  std::string log = server_.log();
  EXPECT_NE(log.find("node 1 > QWK: Packet downloaded"), std::string::npos) << log;
  EXPECT_NE(log.find("node 2 > QWK: Packet downloaded"), std::string::npos) << log;
  // Each door removed its own work folder; none was ever made in the BBS folder itself.
  for (const char *folder : {"Nodes/1/QWK_WORK", "Nodes/2/QWK_WORK", "QWK_WORK"})
    EXPECT_FALSE(std::filesystem::exists(server_.path(folder))) << folder;
  EXPECT_TRUE(server_.stop());
}

// In the time bank, a transfer of 5 minutes to the receiver up to the host's editor.
bool transferIntoTheEditor(TelnetTestClient &client, const std::string &receiver,
                           const std::string &subject) {
  if (!(client.send("H") && client.expectOne({"Press [ENTER]", "Select ([?] = Help)"}) >= 0))
    return false;
  if (client.text().rfind("Press [ENTER]") != std::string::npos &&
      !(client.send("\r") && client.expect("Select ([?] = Help)")))
    return false;
  if (!(client.send("T") && client.expect("(T/K)? ") && client.send("T") &&
        client.expect("Enter amount of time to transfer") && client.send("5\r") &&
        client.expect("Enter text to search for in userlist") && client.send(receiver + "\r") &&
        client.expect("Quit> ")))
    return false;
  const std::string &text = client.text();
  std::size_t open = text.rfind('<', text.rfind(receiver));
  if (open == std::string::npos)
    return false;
  return client.send(std::string(1, text[open + 1])) &&
         client.expect("Would you like to write a message to") && client.send("Y") &&
         client.expect("Subject  : ") && client.send(subject + "\r") &&
         client.expect("private message? ") && client.send("N") &&
         client.expect("Write your message");
}

TEST_F(Nodes, TwoNodesWriteInTheEditorAtOnceAndBothMessagesArriveWhole) {
  std::unique_ptr<TelnetTestClient> anna, mikko;
  ASSERT_NO_FATAL_FAILURE(annaAndMikkoOnTwoNodes(anna, mikko));
  ASSERT_TRUE(transferIntoTheEditor(*anna, "Mikko", "From node one")) << anna->unread();
  ASSERT_TRUE(transferIntoTheEditor(*mikko, "Anna", "From node two")) << mikko->unread();
  // Both are in the editor now, each with his own header.
  EXPECT_NE(anna->text().find("To      : Mikko Laine"), std::string::npos);
  EXPECT_NE(mikko->text().find("To      : Anna Koivu"), std::string::npos);

  const std::vector<std::string> annasLines = {"Anna writes the first line,", "then a second one,",
                                               "and a third to close."};
  const std::vector<std::string> mikkosLines = {"Mikko answers on line one", "and on line two",
                                                "and stops at three."};
  for (std::size_t i = 0; i < annasLines.size(); ++i) {
    ASSERT_TRUE(anna->send(annasLines[i] + "\r"));
    ASSERT_TRUE(mikko->send(mikkosLines[i] + "\r"));
  }
  ASSERT_TRUE(anna->send("/S\r"));
  ASSERT_TRUE(mikko->send("/S\r"));
  for (TelnetTestClient *client : {anna.get(), mikko.get()}) {
    EXPECT_TRUE(client->expect("Ok!", 20000)) << client->unread();
    EXPECT_TRUE(client->expect("to continue.")) << client->unread();
    client->send("\r");
  }

  // The editor files are each node's own.
  EXPECT_EQ(lines(readFile(server_.path("Nodes/1/MsgInf"))),
            (std::vector<std::string>{"Anna Koivu", "Mikko Laine", "From node one", "3", "General",
                                      "NO"}));
  std::vector<std::string> second = lines(readFile(server_.path("Nodes/2/MsgInf")));
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(second[0], "Mikko Laine");
  EXPECT_EQ(second[1], "Anna Koivu");
  EXPECT_EQ(second[2], "From node two");
  for (const char *file : {"MsgInf", "MsgTmp"})
    EXPECT_FALSE(std::filesystem::exists(server_.path(file))) << file;

  std::string listed = CallerSide::commandOutput(quoted(hostProgram()) + " messages --dir " +
                                                 quoted(server_.bbsDirectory()) + " 1 --text");
  const struct {
    const char *header;
    const std::vector<std::string> &text;
  } posted[] = {
      {"Anna Koivu                -> Mikko Laine                From node one", annasLines},
      {"Mikko Laine               -> Anna Koivu                 From node two", mikkosLines}};
  for (const auto &message : posted) {
    std::string body;
    for (const std::string &line : message.text)
      body += "        | " + line + "\n";
    std::size_t at = listed.find(message.header);
    ASSERT_NE(at, std::string::npos) << listed;
    EXPECT_EQ(listed.compare(listed.find('\n', at) + 1, body.size(), body), 0) << listed;
  }
  anna->hangUp();
  mikko->hangUp();
  EXPECT_TRUE(server_.stop());
}

// tvxhost local on the BBS at pipes: a console call that holds its node until its input ends.
class ConsoleCall {
public:
  ConsoleCall(const std::string &bbs, int node) {
    // Close-on-exec, so that the server started later holds no copy of the pipes' ends.
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
      return;
    std::vector<std::string> words = {hostProgram(), "local",  "--dir",
                                      bbs,           "--node", std::to_string(node)};
    std::vector<char *> argv;
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(input[0], 0);
      dup2(output[1], 1);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    keys_ = input[1];
    screen_ = output[0];
  }
  ~ConsoleCall() { hangUp(); }
  ConsoleCall(const ConsoleCall &) = delete;
  ConsoleCall &operator=(const ConsoleCall &) = delete;

  // Waits until the call asks for the caller's name: it holds its node by then.
  bool waitForLogOn() {
    std::string shown;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shown.find("Your name: ") == std::string::npos) {
      pollfd waiting{screen_, POLLIN, 0};
      if (std::chrono::steady_clock::now() >= end || screen_ < 0)
        return false;
      if (poll(&waiting, 1, 100) <= 0)
        continue;
      char buffer[4096];
      ssize_t n = read(screen_, buffer, sizeof buffer);
      if (n <= 0)
        return false;
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  // Ends the input (the caller hangs up) and waits for the program; true when it ended.
  bool hangUp() {
    if (keys_ >= 0)
      close(keys_);
    keys_ = -1;
    if (pid_ <= 0)
      return true;
    bool ended = waitUntil([this] { return waitpid(pid_, nullptr, WNOHANG) == pid_; });
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    if (screen_ >= 0)
      close(screen_);
    screen_ = -1;
    return ended;
  }

private:
  pid_t pid_ = -1;
  int keys_ = -1;
  int screen_ = -1;
};

// Whether another process holds the node's lock.
bool nodeHeld(const std::string &bbs, int node) {
  NodeFolder folder(BbsFolder(bbs), node);
  std::string error;
  return !folder.claim(NodeFolder::Use::alone, error) && folder.isBusy();
}

TEST_F(Nodes, AKilledServerLeavesNoNodeBehindAndStartedAgainUsesOnlyFreeNodes) {
  std::unique_ptr<TelnetTestClient> anna, mikko;
  ASSERT_NO_FATAL_FAILURE(annaAndMikkoOnTwoNodes(anna, mikko));
  pid_t nodes[] = {nodeProcess(server_.log(), 1), nodeProcess(server_.log(), 2)};
  ASSERT_GT(nodes[0], 0) << server_.log();
  ASSERT_GT(nodes[1], 0) << server_.log();
  EXPECT_TRUE(nodeHeld(server_.bbsDirectory(), 1));
  EXPECT_TRUE(nodeHeld(server_.bbsDirectory(), 2));

  server_.killNow();
  // The nodes end their calls as by a hang-up: the callers are let go, the records stored.
  EXPECT_TRUE(anna->waitForClose());
  EXPECT_TRUE(mikko->waitForClose());
  for (pid_t node : nodes)
    EXPECT_TRUE(waitUntil([node] { return processGone(node); })) << "node process " << node;
  EXPECT_TRUE(server_.waitForLog("node 1 > Anna Koivu logged off")) << server_.log();
  EXPECT_TRUE(server_.waitForLog("node 2 > Mikko Laine logged off")) << server_.log();
  EXPECT_FALSE(nodeHeld(server_.bbsDirectory(), 1));
  EXPECT_FALSE(nodeHeld(server_.bbsDirectory(), 2));

  // Node 1 is taken by a call at the console when the server starts again.
  ConsoleCall console(server_.bbsDirectory(), 1);
  ASSERT_TRUE(console.waitForLogOn());
  EXPECT_TRUE(nodeHeld(server_.bbsDirectory(), 1));
  start({"--nodes", "2"});
  auto liisa = logOn("Liisa Virta");
  ASSERT_TRUE(liisa);
  EXPECT_TRUE(server_.waitForLog("node 2 > Liisa Virta logged on")) << server_.log();
  EXPECT_TRUE(server_.waitForLog("node 1 is in use by another process")) << server_.log();
  // A console call may not take a node the server's caller has.
  std::string refused = CallerSide::commandOutput(quoted(hostProgram()) + " local --dir " +
                                                  quoted(server_.bbsDirectory()) +
                                                  " --node 2 </dev/null 2>&1; echo exit $?");
  EXPECT_NE(refused.find("tvxhost local: node 2 is in use by another process\nexit 1\n"),
            std::string::npos)
      << refused;
  // Two lines, both in use: the next caller hears they are busy.
  TelnetTestClient olli;
  ASSERT_TRUE(olli.connect(server_.port()));
  EXPECT_TRUE(olli.expect("All 2 lines are busy.")) << olli.unread();
  EXPECT_TRUE(olli.waitForClose());

  // The console call ends; its node is free for the next caller.
  EXPECT_TRUE(console.hangUp());
  auto juha = logOn("Juha Niemi");
  ASSERT_TRUE(juha);
  EXPECT_TRUE(server_.waitForLog("node 1 > Juha Niemi logged on")) << server_.log();
  liisa->hangUp();
  juha->hangUp();
  EXPECT_TRUE(server_.stop());
}

} // namespace
