#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testkit/TelnetTestClient.h"

// A scripted caller of the load and fault tests: logs on over telnet, opens the time bank and
// runs time operations (deposit, withdraw, borrow, repay, transfer to another caller), keeping
// account of what the bank confirmed and of how long each key took to show its answer.
class BankCaller {
public:
  enum Operation { deposit, withdraw, borrow, repay, transfer, operationCount };
  // Which operations runUntil picks from.
  enum class Mix { everything, depositsAndWithdrawals };

  // What the bank confirmed to this caller, in minutes.
  struct Tally {
    std::uint32_t amount[operationCount] = {};
    std::uint32_t confirmed[operationCount] = {};
    std::uint32_t refused = 0;
    std::map<std::string, std::uint32_t> sentTo; // receiver name -> minutes
    std::uint32_t calls = 0;
    std::vector<double> latencyMs; // from a key to the first text it was expected to bring
    std::string failure;           // the first step that went wrong; empty: none
  };

  BankCaller(int port, std::string name, std::string password, std::vector<std::string> others,
             unsigned seed);

  // Calls again and again until the time is over, a few operations a call. False (and
  // tally().failure) when a step did not get its answer.
  bool runUntil(std::chrono::steady_clock::time_point end, int operationsPerCall = 6,
                Mix mix = Mix::everything);

  // The pieces, for the fault tests.
  bool logOn();
  bool openBank();
  // One operation; false when the caller did not get the answer it waited for.
  bool run(Operation operation, std::uint16_t amount, const std::string &receiver = "");
  // Starts a transfer and stops at the question about a message, when the minutes have moved.
  bool transferUpToTheMessage(std::uint16_t amount, const std::string &receiver);
  // Starts a deposit and stops at the amount prompt.
  bool depositUpToTheAmount();
  bool leaveBankAndLogOff();
  void hangUp() { client_->hangUp(); }

  const Tally &tally() const { return tally_; }
  const std::string &name() const { return name_; }

private:
  // Sends keys and waits for one of the answers; its index, or -1 (recorded as the failure).
  int key(const std::string &keys, const std::vector<std::string> &answers, const char *step);
  bool pauseThenMenu();
  bool chooseReceiver(const std::string &receiver);
  bool fail(const std::string &step);

  int port_;
  std::string name_;
  std::string password_;
  std::vector<std::string> others_;
  std::mt19937 random_;
  std::unique_ptr<TelnetTestClient> client_;
  Tally tally_;
};

// Adds the callers to the user file of the BBS: their level, the password, an ANSI terminal and
// startBalance minutes in the time account. Empty when all were added, else why not.
std::string addBankCallers(const std::string &bbsDirectory, const std::vector<std::string> &names,
                           const std::string &password, std::uint16_t level,
                           std::uint16_t startBalance);
