#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Failed log-ons counted per caller address across every node of a server. The table lives in
// memory shared by the server and the node processes it forks (made before the first fork), so a
// caller who reconnects meets the count he left. Each failure makes the next answer wait longer
// (the first delay, doubled for each further failure, at most sixteen times the first); the
// failure that reaches the ban count bans the address for the ban time. Failures are forgotten
// when an address stays quiet for the ban time. A node killed while it held the table's lock does
// not stop the others (the lock is a robust one).
class LogOnGuard {
public:
  struct Settings {
    int firstDelayMs = 1000;
    int banAfter = 10; // failures before the ban; 0: never ban
    int banSeconds = 900;
  };
  struct Failure {
    int failures = 0;       // from this address, this one included
    int delayMs = 0;        // how long the caller waits before he may try again
    bool bannedNow = false; // this failure started a ban
  };
  static constexpr int maximumDelayFactor = 16;
  static constexpr int tableSize = 1024;

  explicit LogOnGuard(Settings settings);
  ~LogOnGuard();
  LogOnGuard(const LogOnGuard &) = delete;
  LogOnGuard &operator=(const LogOnGuard &) = delete;

  // False when the shared table could not be made (the guard then counts nothing).
  bool isReady() const { return table_ != nullptr; }

  // Milliseconds the ban of address still runs; 0 when it is not banned.
  std::int64_t bannedForMs(const std::string &address);
  // Counts a failed log-on from address.
  Failure fail(const std::string &address);
  // The addresses whose ban has run out since the last call, each given once.
  std::vector<std::string> endedBans();

  const Settings &settings() const { return settings_; }

private:
  struct Table;
  struct Entry;
  Entry *find(const std::string &address, bool make, std::int64_t now);
  void lock();
  void unlock();

  Settings settings_;
  Table *table_ = nullptr;
};
