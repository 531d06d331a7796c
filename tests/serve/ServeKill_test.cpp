// Node processes of `tvxhost serve` killed with SIGKILL at random moments while callers transfer
// minutes to each other and deposit and withdraw meanwhile: whatever moment a kill hits, every
// account must afterwards equal its start plus its bankbook records, and UsersTx.Bbs must be in
// step with the user file.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "BankAudit.h"
#include "BankCaller.h"
#include "testkit/ServerProcess.h"

namespace {

constexpr const char *password = "kill-pass";
constexpr std::uint16_t level = 100; // transfers allowed, no interest on loans
constexpr std::uint16_t startBalance = 200;
constexpr int callerCount = 6;
constexpr int transfersWanted = 100;
constexpr int killsWanted = 30;
const char *const names[callerCount] = {"Aino Aaltonen",   "Eero Berglund",  "Helmi Aaltonen",
                                        "Ilmari Berglund", "Kaisa Aaltonen", "Lauri Berglund"};

// The parent process id of a process, or -1.
pid_t parentOf(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::size_t close = text.rfind(')');
  if (close == std::string::npos)
    return -1;
  char state = 0;
  int parent = -1;
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2 || state == 'Z')
    return -1;
  return parent;
}

class ServeKill : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.makeBbs(error)) << error;
    ASSERT_EQ(addBankCallers(server_.bbsDirectory(), {names, names + callerCount}, password, level,
                             startBalance),
              "");
  }

  // The node processes of the server that are still running.
  std::vector<pid_t> liveNodes() {
    std::string log = server_.log();
    static const std::regex callLine("> call from [0-9.:]+ \\(process (\\d+)\\)");
    std::set<pid_t> found;
    for (std::sregex_iterator it(log.begin(), log.end(), callLine), none; it != none; ++it)
      found.insert(static_cast<pid_t>(std::stol((*it)[1].str())));
    std::vector<pid_t> live;
    for (pid_t process : found)
      if (parentOf(process) == server_.pid())
        live.push_back(process);
    return live;
  }

  ServerProcess server_;
};

TEST_F(ServeKill, NodesKilledAtRandomDuringAHundredTransfersLeaveTheBooksBalanced) {
  std::string error;
  ASSERT_TRUE(server_.start({"--nodes", std::to_string(callerCount), "--probe", "500"}, error))
      << error;
  std::vector<std::string> all(names, names + callerCount);

  std::atomic<int> transfersStarted{0};
  std::atomic<int> transfersConfirmed{0};
  std::atomic<bool> stop{false};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  auto callerLoop = [&](int i) {
    std::vector<std::string> others;
    for (const std::string &name : all)
      if (name != names[i])
        others.push_back(name);
    std::mt19937 random(4000u + static_cast<unsigned>(i));
    BankCaller caller(server_.port(), names[i], password, others, 5000u + static_cast<unsigned>(i));
    while (!stop && std::chrono::steady_clock::now() < deadline) {
      // A kill ends the call: the caller calls again.
      if (!caller.logOn() || !caller.openBank())
        continue;
      for (int step = 0; step < 8 && !stop; ++step) {
        int roll = static_cast<int>(random() % 100);
        auto amount = static_cast<std::uint16_t>(1 + random() % 4);
        bool done;
        if (roll < 60) {
          transfersStarted++;
          const BankCaller::Tally before = caller.tally();
          done = caller.run(BankCaller::transfer, amount, others[random() % others.size()]);
          if (done && caller.tally().confirmed[BankCaller::transfer] >
                          before.confirmed[BankCaller::transfer])
            transfersConfirmed++;
        } else {
          done = caller.run(roll < 80 ? BankCaller::deposit : BankCaller::withdraw, amount);
        }
        if (!done)
          break;
      }
      caller.hangUp();
    }
  };
  std::vector<std::thread> callers;
  for (int i = 0; i < callerCount; ++i)
    callers.emplace_back(callerLoop, i);

  // The killer: a random node at a random moment after each transfer that has started since the
  // last kill, until a hundred transfers have been started (so a slow build still gets on).
  int kills = 0;
  int startedAtKill = 0;
  std::mt19937 random(77);
  while (transfersStarted < transfersWanted && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 30));
    if (transfersStarted.load() == startedAtKill)
      continue;
    std::vector<pid_t> live = liveNodes();
    if (live.empty())
      continue;
    if (kill(live[random() % live.size()], SIGKILL) == 0) {
      ++kills;
      startedAtKill = transfersStarted.load();
    }
  }
  stop = true;
  for (std::thread &thread : callers)
    thread.join();
  EXPECT_TRUE(server_.stop());
  EXPECT_GE(transfersStarted.load(), transfersWanted) << "the callers were too slow";
  EXPECT_GE(kills, killsWanted);
  EXPECT_GT(transfersConfirmed.load(), 10);

  // The sysop's listing reads the user base as any node would, which writes out a change a
  // killed node left half done.
  ASSERT_EQ(runProgram({hostProgram(), "user", "--dir", server_.bbsDirectory(), "list"}), 0);
  BankAudit audit(server_.bbsDirectory(), all);
  for (const std::string &fault : audit.faults())
    ADD_FAILURE() << fault;
  std::uint64_t total = 0, deposited = 0, withdrawn = 0;
  std::uint32_t moved = 0;
  for (const std::string &name : all) {
    const BankAudit::Flow &books = audit.movements().at(name).time;
    ASSERT_EQ(audit.accounts().count(name), 1u) << name;
    EXPECT_EQ(audit.accounts().at(name).timeBalance, books.balanceFrom(startBalance)) << name;
    total += audit.accounts().at(name).timeBalance;
    deposited += books.deposited;
    withdrawn += books.withdrawn;
    moved += books.sent;
  }
  EXPECT_EQ(total, std::uint64_t{startBalance} * callerCount + deposited - withdrawn);
  std::printf("%d kills during %d transfers (%d confirmed, %u minutes moved in the books)\n", kills,
              transfersStarted.load(), transfersConfirmed.load(), moved);
}

} // namespace
