/*
 * Counts failed log-ons by address and bans an address for a time once it has too many. The table
 * lies in anonymous shared memory, so processes forked after the constructor share the counts,
 * under one mutex. fail() records a failure and works out the delay, bannedForMs() tells how long
 * a ban still runs, and endedBans() reports bans that have run out. Without a table nobody is
 * banned and fail() returns just the first delay.
 */
#include "host/connections/serve/LogOnGuard.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct LogOnGuard::Entry {
  char address[64];           // empty: unused
  std::int32_t failures;      // since the last ban or quiet period
  std::int64_t lastFailureMs; // steady clock
  std::int64_t bannedUntilMs; // 0: not banned
  bool banEndTold;            // the end of the last ban was given by endedBans()
};

struct LogOnGuard::Table {
  pthread_mutex_t mutex;
  Entry entries[tableSize];
};

LogOnGuard::LogOnGuard(Settings settings) : settings_(settings) {
  void *memory =
      mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return;
  std::memset(memory, 0, sizeof(Table));
  table_ = static_cast<Table *>(memory);
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  // Robust, so when a process dies holding the lock the next one gets EOWNERDEAD in lock() instead
  // of waiting for ever.
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  if (pthread_mutex_init(&table_->mutex, &attributes) != 0) {
    munmap(memory, sizeof(Table));
    table_ = nullptr;
  }
  pthread_mutexattr_destroy(&attributes);
}

LogOnGuard::~LogOnGuard() {
  if (table_ != nullptr)
    munmap(table_, sizeof(Table));
}

void LogOnGuard::lock() {
  if (pthread_mutex_lock(&table_->mutex) == EOWNERDEAD)
    pthread_mutex_consistent(&table_->mutex); // a node died holding it; the counts stay usable
}

void LogOnGuard::unlock() {
  pthread_mutex_unlock(&table_->mutex);
}

// Call with the lock held, and use the result only until unlock(), since it points into the shared
// table. With make, a new address takes the first unused entry, else the one with the oldest
// failure and no running ban; null means that every entry is under a ban.
LogOnGuard::Entry *LogOnGuard::find(const std::string &address, bool make, std::int64_t now) {
  Entry *unused = nullptr;
  Entry *oldest = nullptr;
  for (Entry &entry : table_->entries) {
    if (entry.address[0] == 0) {
      if (unused == nullptr)
        unused = &entry;
      continue;
    }
    if (address == entry.address)
      return &entry;
    // A banned address is kept as long as its ban runs; others may make room.
    bool replaceable = entry.bannedUntilMs <= now;
    if (replaceable && (oldest == nullptr || entry.lastFailureMs < oldest->lastFailureMs))
      oldest = &entry;
  }
  if (!make)
    return nullptr;
  Entry *slot = unused != nullptr ? unused : oldest;
  if (slot == nullptr)
    return nullptr;
  std::memset(slot, 0, sizeof *slot);
  // Copies at most 63 characters; the memset above supplies the closing NUL.
  std::strncpy(slot->address, address.c_str(), sizeof slot->address - 1);
  return slot;
}

std::int64_t LogOnGuard::bannedForMs(const std::string &address) {
  if (table_ == nullptr)
    return 0;
  std::int64_t now = nowMs();
  lock();
  Entry *entry = find(address, false, now);
  std::int64_t left =
      entry != nullptr && entry->bannedUntilMs > now ? entry->bannedUntilMs - now : 0;
  unlock();
  return left;
}

LogOnGuard::Failure LogOnGuard::fail(const std::string &address) {
  Failure failure;
  if (table_ == nullptr) {
    failure.failures = 1;
    failure.delayMs = settings_.firstDelayMs;
    return failure;
  }
  std::int64_t now = nowMs();
  std::int64_t quietMs = static_cast<std::int64_t>(settings_.banSeconds) * 1000;
  lock();
  Entry *entry = find(address, true, now);
  if (entry != nullptr) {
    if (entry->failures > 0 && now - entry->lastFailureMs >= quietMs)
      entry->failures = 0;
    // The cap keeps the count from overflowing when banAfter is 0 and no ban ever resets it.
    entry->failures = std::min(entry->failures + 1, 1 << 30);
    entry->lastFailureMs = now;
    failure.failures = entry->failures;
    if (settings_.banAfter > 0 && entry->failures >= settings_.banAfter &&
        entry->bannedUntilMs <= now) {
      entry->bannedUntilMs = now + quietMs;
      entry->banEndTold = false;
      // After the ban the address starts from zero again; failure.failures keeps the count that
      // led to the ban, for the delay below.
      entry->failures = 0;
      failure.bannedNow = true;
    }
  } else {
    // No entry could be had, so this counts as a first failure and is not remembered.
    failure.failures = 1;
  }
  unlock();
  // Failures 1 to 5 give 1, 2, 4, 8 and 16 times firstDelayMs, and later ones stay at 16.
  int doublings = std::min(failure.failures - 1, 4); // 2^4 = maximumDelayFactor
  failure.delayMs = settings_.firstDelayMs * (1 << std::max(0, doublings));
  return failure;
}

std::vector<std::string> LogOnGuard::endedBans() {
  std::vector<std::string> ended;
  if (table_ == nullptr)
    return ended;
  std::int64_t now = nowMs();
  lock();
  for (Entry &entry : table_->entries)
    if (entry.address[0] != 0 && entry.bannedUntilMs != 0 && entry.bannedUntilMs <= now &&
        !entry.banEndTold) {
      // Set under the lock, so two processes asking together do not both report the same ban.
      entry.banEndTold = true;
      ended.push_back(entry.address);
    }
  unlock();
  return ended;
}
