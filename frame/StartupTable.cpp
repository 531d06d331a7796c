#include "frame/StartupTable.h"

namespace {

struct ModuleTables {
  StartupEntry startup[startupTableCapacity];
  size_t startupCount;
  StartupEntry exit[startupTableCapacity];
  size_t exitCount;
};

// Zero-initialised before any load-time constructor runs, so registrations from any source file
// find it ready.
ModuleTables tables;

bool addEntry(StartupEntry *table, size_t &count, StartupFunction function, uint8_t priority) {
  if (count >= startupTableCapacity || function == nullptr)
    return false;
  table[count++] = StartupEntry{startupFarCall, priority, function};
  return true;
}

// Index of the next entry to call, or count when every entry was called.
size_t nextEntry(const StartupEntry *table, size_t count, bool highestFirst) {
  size_t chosen = count;
  for (size_t i = 0; i < count; ++i) {
    if (table[i].callKind == startupCalled)
      continue;
    if (chosen == count) {
      chosen = i;
      continue;
    }
    uint8_t priority = table[i].priority;
    uint8_t best = table[chosen].priority;
    // Lowest first takes the first of equals; highest first takes the last of equals.
    if (highestFirst ? priority >= best : priority < best)
      chosen = i;
  }
  return chosen;
}

void runTable(StartupEntry *table, size_t count, bool highestFirst) {
  if (table == nullptr)
    return;
  for (;;) {
    size_t i = nextEntry(table, count, highestFirst);
    if (i == count)
      return;
    // Near and far calls are the same call here; the kind only marks the entry as done.
    table[i].callKind = startupCalled;
    if (table[i].function != nullptr)
      table[i].function();
  }
}

} // namespace

void runStartupTable(StartupEntry *table, size_t count) {
  runTable(table, count, false);
}

void runExitTable(StartupEntry *table, size_t count) {
  runTable(table, count, true);
}

StartupEntry *moduleStartupTable() {
  return tables.startup;
}
size_t moduleStartupCount() {
  return tables.startupCount;
}
StartupEntry *moduleExitTable() {
  return tables.exit;
}
size_t moduleExitCount() {
  return tables.exitCount;
}

bool addStartupEntry(StartupFunction function, uint8_t priority) {
  return addEntry(tables.startup, tables.startupCount, function, priority);
}

bool addExitEntry(StartupFunction function, uint8_t priority) {
  return addEntry(tables.exit, tables.exitCount, function, priority);
}
