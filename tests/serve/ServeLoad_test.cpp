// Many callers at once on `tvxhost serve`, all on loopback: the time bank under load, with the
// maintenance utility rewriting the bankbook meanwhile, and the faults of a killed node and a
// dropped connection. Afterwards the books must balance to the minute.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <thread>

#include "BankAudit.h"
#include "BankCaller.h"
#include "bank/BankLimits.h"
#include "common/BankbookRecord.h"
#include "testkit/ServerProcess.h"

namespace {

constexpr const char *password = "load-pass";
constexpr std::uint16_t level = 100; // lends without interest, transfers allowed
constexpr std::uint16_t startBalance = 100;

const char *const firstNames[] = {"Aino",  "Eero",  "Helmi", "Ilmari", "Kaisa",  "Lauri",
                                  "Maija", "Niilo", "Oona",  "Paavo",  "Riikka", "Sampo",
                                  "Tuula", "Urho",  "Venla", "Yrjo"};
const char *const lastNames[] = {"Aaltonen", "Berglund"};

std::vector<std::string> callerNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(std::string(firstNames[i % 16]) + " " + lastNames[i / 16 % 2]);
  return names;
}

std::size_t occurrences(const std::string &text, const std::string &part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[at];
}

class ServeLoad : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.makeBbs(error)) << error;
  }

  // The callers, each with startBalance minutes in the account.
  void addCallers(int count) {
    names_ = callerNames(count);
    ASSERT_EQ(addBankCallers(server_.bbsDirectory(), names_, password, level, startBalance), "");
  }

  // The callers added, the server started with a node for each (all from loopback, which may
  // hold every node) and the extra words, and a scripted caller for each, with seeds from seed
  // on.
  void startWithCallers(int count, unsigned seed, std::vector<std::unique_ptr<BankCaller>> &callers,
                        const std::vector<std::string> &words = {}) {
    ASSERT_NO_FATAL_FAILURE(addCallers(count));
    std::vector<std::string> all = {"--nodes", std::to_string(count), "--per-address",
                                    std::to_string(count)};
    all.insert(all.end(), words.begin(), words.end());
    std::string error;
    ASSERT_TRUE(server_.start(all, error)) << error;
    for (int i = 0; i < count; ++i)
      callers.push_back(std::make_unique<BankCaller>(server_.port(), names_[i], password,
                                                     othersThan(names_[i]), seed + i));
  }

  std::vector<std::string> othersThan(const std::string &name) const {
    std::vector<std::string> others;
    for (const std::string &other : names_)
      if (other != name)
        others.push_back(other);
    return others;
  }

  // The books after the run: sound files, and every account equal to where its start and its
  // bankbook records lead; the callers' confirmations all have their records.
  void expectBooksBalance(const std::vector<std::unique_ptr<BankCaller>> &callers) {
    BankAudit audit(server_.bbsDirectory(), names_);
    for (const std::string &fault : audit.faults())
      ADD_FAILURE() << fault;
    std::uint64_t before = 0, after = 0, deposited = 0, withdrawn = 0, lent = 0, repaid = 0;
    std::uint64_t moved = 0;
    for (const std::string &name : names_) {
      const BankAudit::Flow &books = audit.movements().at(name).time;
      ASSERT_EQ(audit.accounts().count(name), 1u) << name;
      const BankAudit::Account &account = audit.accounts().at(name);
      EXPECT_EQ(account.timeBalance, books.balanceFrom(startBalance)) << name;
      EXPECT_EQ(account.timeBorrowed, books.owed()) << name;
      before += startBalance;
      after += account.timeBalance;
      deposited += books.deposited;
      withdrawn += books.withdrawn;
      lent += books.lent;
      repaid += books.repaid;
      moved += books.sent;
    }
    for (const auto &caller : callers) {
      const BankCaller::Tally &tally = caller->tally();
      const BankAudit::Flow &books = audit.movements().at(caller->name()).time;
      EXPECT_EQ(tally.amount[BankCaller::deposit], books.deposited) << caller->name();
      EXPECT_EQ(tally.amount[BankCaller::withdraw], books.withdrawn) << caller->name();
      EXPECT_EQ(tally.amount[BankCaller::borrow], books.lent) << caller->name();
      EXPECT_EQ(tally.amount[BankCaller::repay], books.repaid) << caller->name();
      EXPECT_EQ(tally.amount[BankCaller::transfer], books.sent) << caller->name();
    }
    EXPECT_EQ(after, before + deposited - withdrawn + lent - repaid);
    std::printf("books: %zu bankbook records; minutes %llu at the start, %llu at the end "
                "(+%llu deposited, -%llu withdrawn, +%llu lent, -%llu repaid, %llu "
                "transferred)\n",
                audit.bankbookRecords(), static_cast<unsigned long long>(before),
                static_cast<unsigned long long>(after), static_cast<unsigned long long>(deposited),
                static_cast<unsigned long long>(withdrawn), static_cast<unsigned long long>(lent),
                static_cast<unsigned long long>(repaid), static_cast<unsigned long long>(moved));
  }

  // No node ended by a signal, and the books balance.
  void expectSoundEnd(const std::vector<std::unique_ptr<BankCaller>> &callers) {
    expectNoNodeCrashed();
    expectBooksBalance(callers);
  }

  void expectNoNodeCrashed() {
    std::string log = server_.log();
    EXPECT_EQ(log.find("ended by signal"), std::string::npos) << log;
  }

  // Runs the maintenance utility's bankbook rewrite until stop, counting runs and failures.
  void maintain(const std::atomic<bool> &stop, int &runs, int &failures) {
    std::string program = buildDirectory() + "/horautil/horautil";
    while (!stop) {
      // Every two seconds, the first time once the callers have written to the bankbook.
      for (int i = 0; i < 20 && !stop; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (stop)
        break;
      pid_t child = fork();
      if (child == 0) {
        setenv("HORAVEX", "C:\\", 1);
        setenv("TALVENIX", "C:\\", 1);
        setenv("TVX_DRIVES", ("C=" + server_.bbsDirectory()).c_str(), 1);
        freopen("/dev/null", "w", stdout);
        execl(program.c_str(), program.c_str(), "MNT", "30", static_cast<char *>(nullptr));
        _exit(127);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ++runs;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ++failures;
    }
  }

  // Starts HoraUtil on the BBS with the words after the program name; the pid. Everything the
  // child needs is made before the fork: the callers' threads run on meanwhile, so the child
  // only calls what is safe after a fork in a process with threads.
  pid_t startHoraUtil(const std::vector<std::string> &words) {
    std::string program = buildDirectory() + "/horautil/horautil";
    std::vector<std::string> all = {program};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char *> argv;
    for (std::string &word : all)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings = {"HORAVEX=C:\\", "TALVENIX=C:\\",
                                         "TVX_DRIVES=C=" + server_.bbsDirectory()};
    for (char **variable = environ; *variable != nullptr; ++variable) {
      std::string entry = *variable;
      if (entry.rfind("HORAVEX=", 0) != 0 && entry.rfind("TALVENIX=", 0) != 0 &&
          entry.rfind("TVX_DRIVES=", 0) != 0)
        settings.push_back(entry);
    }
    std::vector<char *> envp;
    for (std::string &entry : settings)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t child = fork();
    if (child == 0) {
      dup2(devNull, 1);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    close(devNull);
    return child;
  }

  // Runs the groups of HoraUtil commands in turn until stop, the commands of a group at once;
  // counts the runs and the runs that did not end with exit code 0.
  // Each group of HoraUtil runs once, in order, the runs of a group at the same moment.
  void runHoraUtil(const std::vector<std::vector<std::vector<std::string>>> &groups, int &runs,
                   int &failures) {
    // MNT needs a bankbook: the first deposit makes it.
    for (int i = 0; i < 200 && bankbook().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto &group : groups) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::vector<pid_t> children;
      for (const auto &words : group)
        children.push_back(startHoraUtil(words));
      for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        ++runs;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
          ++failures;
      }
    }
  }

  // Rats.Dat in the BBS folder with one account of somebody who is no user here: CVT rewrites
  // UsersTx.Bbs and changes no account.
  void writeRatsDatabase() {
    std::vector<char> record(1000, 0);
    const std::string name = "Nobody Here";
    record[0] = static_cast<char>(name.size());
    std::copy(name.begin(), name.end(), record.begin() + 1);
    record[36] = 50;                                                     // minutes
    record[56] = static_cast<char>(2024 & 0xFF), record[57] = 2024 >> 8; // year
    record[58] = 3, record[60] = 15;                                     // month, day
    std::ofstream out(server_.bbsDirectory() + "/Rats.Dat", std::ios::binary);
    out.write(record.data(), static_cast<long>(record.size()));
  }

  // Work files of rewrites left in the BBS folder.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> found;
    if (DIR *folder = opendir(server_.bbsDirectory().c_str())) {
      while (dirent *entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name.size() > 8 && name.rfind("Temp", 0) == 0 && name.substr(name.size() - 4) == ".$$$")
          found.push_back(name);
      }
      closedir(folder);
    }
    return found;
  }

  std::vector<BankbookRecord> bankbook() const { return server_.board().bankbook(); }

  // The callers' records in bankbook order, without the demo's history (which MNT thins out).
  std::vector<BankbookRecord> callersRecords() const {
    std::vector<BankbookRecord> records;
    for (const BankbookRecord &record : bankbook())
      if (std::find(names_.begin(), names_.end(), record.userName().text()) != names_.end())
        records.push_back(record);
    return records;
  }

  ServerProcess server_;
  std::vector<std::string> names_;
};

TEST_F(ServeLoad, ThirtyTwoCallersUseTheBankForAMinuteWhileTheBankbookIsMaintained) {
  constexpr int callerCount = 32;
  std::vector<std::unique_ptr<BankCaller>> callers;
  ASSERT_NO_FATAL_FAILURE(startWithCallers(callerCount, 1000u, callers, {"--probe", "1000"}));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::vector<std::thread> threads;
  std::vector<char> finished(callerCount, 0);
  for (int i = 0; i < callerCount; ++i)
    threads.emplace_back([&, i] { finished[i] = callers[i]->runUntil(end) ? 1 : 0; });
  std::atomic<bool> stop{false};
  int maintenanceRuns = 0, maintenanceFailures = 0;
  std::thread maintenance([&] { maintain(stop, maintenanceRuns, maintenanceFailures); });
  for (std::thread &thread : threads)
    thread.join();
  stop = true;
  maintenance.join();
  EXPECT_TRUE(server_.stop());

  std::vector<double> latencies;
  std::uint32_t operations = 0, refused = 0, calls = 0;
  for (int i = 0; i < callerCount; ++i) {
    const BankCaller::Tally &tally = callers[i]->tally();
    EXPECT_TRUE(finished[i]) << names_[i] << ": " << tally.failure;
    latencies.insert(latencies.end(), tally.latencyMs.begin(), tally.latencyMs.end());
    for (std::uint32_t confirmed : tally.confirmed)
      operations += confirmed;
    refused += tally.refused;
    calls += tally.calls;
  }
  std::printf("load: %d callers, %u calls, %u operations confirmed, %u refused by the rules, "
              "%d maintenance runs\n",
              callerCount, calls, operations, refused, maintenanceRuns);
  std::printf("key-to-screen latency over %zu keys: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
              latencies.size(), percentile(latencies, 0.50), percentile(latencies, 0.99),
              percentile(latencies, 1.0));
  EXPECT_GT(operations, static_cast<std::uint32_t>(callerCount));
  EXPECT_GT(maintenanceRuns, 0);
  EXPECT_EQ(maintenanceFailures, 0);
  expectSoundEnd(callers);
}

TEST_F(ServeLoad, AKilledNodeAndADroppedTransferLeaveTheOthersAndTheBooksSound) {
  constexpr int callerCount = 8;
  std::vector<std::unique_ptr<BankCaller>> callers;
  ASSERT_NO_FATAL_FAILURE(startWithCallers(callerCount, 2000u, callers));

  // Callers 2 and up use the bank meanwhile.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::thread> threads;
  std::vector<char> finished(callerCount, 0);
  for (int i = 2; i < callerCount; ++i)
    threads.emplace_back([&, i] { finished[i] = callers[i]->runUntil(end) ? 1 : 0; });

  // Caller 0's node is killed while it waits for the amount of a deposit.
  BankCaller &killed = *callers[0];
  ASSERT_TRUE(killed.logOn() && killed.openBank()) << killed.tally().failure;
  ASSERT_TRUE(killed.run(BankCaller::deposit, 3)) << killed.tally().failure;
  ASSERT_TRUE(killed.depositUpToTheAmount()) << killed.tally().failure;
  std::smatch found;
  std::string log = server_.log();
  std::regex callLine("node (\\d+) > call from [0-9.:]+ \\(process (\\d+)\\)");
  std::regex logOnLine("node (\\d+) > " + names_[0] + " logged on");
  ASSERT_TRUE(std::regex_search(log, found, logOnLine)) << log;
  std::string node = found[1];
  pid_t process = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), callLine), none; it != none; ++it)
    if ((*it)[1] == node)
      process = static_cast<pid_t>(std::atoi((*it)[2].str().c_str()));
  ASSERT_GT(process, 0);
  ASSERT_EQ(kill(process, SIGKILL), 0);
  ASSERT_TRUE(server_.waitForLog("node " + node + " ! node process " + std::to_string(process) +
                                 " ended by signal 9"));

  // Caller 1 hangs up when the minutes of a transfer have moved, at the question about a message.
  BankCaller &dropped = *callers[1];
  ASSERT_TRUE(dropped.logOn() && dropped.openBank()) << dropped.tally().failure;
  ASSERT_TRUE(dropped.transferUpToTheMessage(7, names_[2])) << dropped.tally().failure;
  dropped.hangUp();
  ASSERT_TRUE(server_.waitForLog(names_[1] + " logged off"));

  // Both log on again and use the bank.
  for (BankCaller *again : {&killed, &dropped}) {
    EXPECT_TRUE(again->logOn() && again->openBank() && again->run(BankCaller::deposit, 2) &&
                again->leaveBankAndLogOff())
        << again->name() << ": " << again->tally().failure;
  }
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_TRUE(server_.stop());
  for (int i = 2; i < callerCount; ++i)
    EXPECT_TRUE(finished[i]) << names_[i] << ": " << callers[i]->tally().failure;

  // The dropped transfer stands in full: in the bankbook and in both accounts.
  BankAudit audit(server_.bbsDirectory(), names_);
  EXPECT_EQ(audit.movements().at(names_[1]).time.sent, 7u);
  std::vector<std::unique_ptr<BankCaller>> confirmed;
  for (int i = 2; i < callerCount; ++i)
    confirmed.push_back(std::move(callers[i]));
  expectBooksBalance(confirmed);
  EXPECT_EQ(occurrences(server_.log(), "ended by signal"), 1u);
}

TEST_F(ServeLoad, EightCallersUseTheBankWhileHoraUtilConvertsAndMaintainsTwoRunsAtATime) {
  constexpr int callerCount = 8;
  std::vector<std::unique_ptr<BankCaller>> callers;
  writeRatsDatabase();
  ASSERT_NO_FATAL_FAILURE(startWithCallers(callerCount, 3000u, callers));
  // The callers use the bank until HoraUtil has made all its runs, however long they take on a
  // busy machine (bounded).
  std::atomic<bool> maintained{false};
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::vector<std::thread> threads;
  std::vector<char> finished(callerCount, 0);
  for (int i = 0; i < callerCount; ++i)
    threads.emplace_back([&, i] {
      bool ok = true;
      while (ok && !maintained && std::chrono::steady_clock::now() < end)
        ok = callers[i]->runUntil(
            std::min(end, std::chrono::steady_clock::now() + std::chrono::seconds(2)));
      finished[i] = ok ? 1 : 0;
    });
  // One run alone, then two at once: on different files and on the same file.
  const std::vector<std::string> mnt = {"MNT", "30"}, cvt = {"CVT", "C:\\"};
  int runs = 0, failures = 0;
  std::thread maintenance([&] {
    runHoraUtil({{mnt}, {cvt}, {mnt, cvt}, {mnt, mnt}, {cvt, cvt}}, runs, failures);
    maintained = true;
  });
  maintenance.join();
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_TRUE(server_.stop());

  for (int i = 0; i < callerCount; ++i)
    EXPECT_TRUE(finished[i]) << names_[i] << ": " << callers[i]->tally().failure;
  std::printf("HoraUtil: %d runs while the callers used the bank\n", runs);
  EXPECT_EQ(runs, 8);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(workFiles().empty());
  expectSoundEnd(callers);
}

TEST_F(ServeLoad, EightCallersDepositAndWithdrawWhileHoraUtilClearsTwiceAtOnceAndMaintains) {
  constexpr int callerCount = 8;
  std::vector<std::unique_ptr<BankCaller>> callers;
  ASSERT_NO_FATAL_FAILURE(startWithCallers(callerCount, 4000u, callers));
  // The callers use the bank until three seconds after the HoraUtil runs ended, however long
  // they take on a busy machine (bounded), so each has movements after the clear.
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::seconds(120);
  std::atomic<Clock::rep> stopAt{Clock::time_point::max().time_since_epoch().count()};
  auto stopTime = [&] { return Clock::time_point(Clock::duration(stopAt.load())); };
  std::vector<std::thread> threads;
  std::vector<char> finished(callerCount, 0);
  for (int i = 0; i < callerCount; ++i)
    threads.emplace_back([&, i] {
      bool ok = true;
      while (ok && Clock::now() < std::min(end, stopTime()))
        ok = callers[i]->runUntil(
            std::min({end, stopTime(), Clock::now() + std::chrono::seconds(2)}), 6,
            BankCaller::Mix::depositsAndWithdrawals);
      finished[i] = ok ? 1 : 0;
    });

  // Once the callers are busy: two CLR and an MNT at the same moment. The number of the callers'
  // records before they start and after they all ended brackets the moment the accounts were
  // cleared.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::size_t before = callersRecords().size();
  auto started = std::chrono::steady_clock::now();
  std::vector<pid_t> runs = {startHoraUtil({"CLR"}), startHoraUtil({"CLR"}),
                             startHoraUtil({"MNT", "30"})};
  for (pid_t run : runs) {
    int status = 0;
    waitpid(run, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::size_t after = callersRecords().size();
  std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
  stopAt = (Clock::now() + std::chrono::seconds(3)).time_since_epoch().count();
  std::printf(
      "HoraUtil: CLR, CLR and MNT at once took %.0f ms; the callers' bankbook records %zu before, "
      "%zu after\n",
      took.count(), before, after);
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_TRUE(server_.stop());
  for (int i = 0; i < callerCount; ++i)
    EXPECT_TRUE(finished[i]) << names_[i] << ": " << callers[i]->tally().failure;
  EXPECT_TRUE(workFiles().empty());
  expectNoNodeCrashed();

  BankAudit audit(server_.bbsDirectory(), names_, BankAudit::Accounts::bankFieldsFromExtension);
  for (const std::string &fault : audit.faults())
    ADD_FAILURE() << fault;
  std::vector<BankbookRecord> records = callersRecords();
  for (const auto &caller : callers) {
    const std::string &name = caller->name();
    // Every confirmed deposit and withdrawal has its record, MNT 30 kept them all.
    const BankCaller::Tally &tally = caller->tally();
    EXPECT_EQ(tally.amount[BankCaller::deposit], audit.movements().at(name).time.deposited) << name;
    EXPECT_EQ(tally.amount[BankCaller::withdraw], audit.movements().at(name).time.withdrawn)
        << name;
    // The caller's movements in bankbook order, and how many were written before the runs
    // started and before they all ended. Each node writes a record before it saves the account,
    // so the clear cut the caller's movements in two: those saved before it are gone, those
    // after it are all in the balance (in the counter's 16 bits: a session that read its
    // account before the clear may take out more than the cleared account holds). The cut lies
    // after the movements written before the runs started (but the last one, which may still
    // have been on its way to the user file) and before those written after the runs ended.
    std::vector<std::uint16_t> moves; // added to the balance, modulo 65536
    std::size_t writtenBefore = 0, writtenDuring = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      std::uint16_t type = records[i].type();
      if (records[i].userName().text() != name ||
          (type != bankbookDepositTime && type != bankbookWithdrawTime))
        continue;
      std::uint16_t amount = records[i].amount();
      moves.push_back(type == bankbookDepositTime ? amount
                                                  : static_cast<std::uint16_t>(65536 - amount));
      writtenBefore += i < before ? 1 : 0;
      writtenDuring += i < after ? 1 : 0;
    }
    std::uint16_t balance = audit.accounts().at(name).timeBalance;
    EXPECT_EQ(audit.accounts().at(name).timeBorrowed, 0) << name;
    bool cutFound = false;
    for (std::size_t cut = writtenBefore > 0 ? writtenBefore - 1 : 0;
         cut <= writtenDuring && !cutFound; ++cut) {
      std::uint16_t kept = 0;
      for (std::size_t k = cut; k < moves.size(); ++k)
        kept = static_cast<std::uint16_t>(kept + moves[k]);
      cutFound = kept == balance;
    }
    EXPECT_TRUE(cutFound) << name << ": balance " << balance << " after " << moves.size()
                          << " movements, " << writtenBefore << " written before the clear and "
                          << writtenDuring << " before it ended";
    EXPECT_GT(moves.size(), writtenDuring) << name << " did not use the bank after the clear";
  }
}

} // namespace
