/*
 * Runs startup and exit tables filled with small recorder functions and compares the numbers they
 * leave in a shared list with the expected order. The recorders take no arguments, so they report
 * through file-level variables, which each test clears before the run it checks. The tests cover
 * tables with nothing left to call, the order by priority and position, and the moment an entry is
 * marked.
 */
#include "frame/StartupTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> calls;
StartupEntry *observedTable = nullptr;
std::vector<uint8_t> kindsSeenByFirst;

template <int N> void record() {
  calls.push_back(N);
}

// Looks at the table while it runs: its own entry must already be marked as called.
void observe() {
  calls.push_back(99);
  for (int i = 0; i < 3; ++i)
    kindsSeenByFirst.push_back(observedTable[i].callKind);
}

TEST(StartupTable, EmptyTablesCallNothing) {
  calls.clear();
  runStartupTable(nullptr, 0);
  runExitTable(nullptr, 0);
  StartupEntry done[2] = {{startupCalled, 1, &record<1>}, {startupCalled, 2, &record<2>}};
  runStartupTable(done, 2);
  runExitTable(done, 2);
  EXPECT_TRUE(calls.empty());
}

struct OrderCase {
  std::vector<uint8_t> priorities;
  std::vector<int> startupOrder;
  std::vector<int> exitOrder;
};

TEST(StartupTable, OrderByPriorityAndTablePosition) {
  // Startup goes from low to high priority, equal ones in table order; exit is the exact reverse.
  // For 32, 10, 32, 10, 200 the two tens (1, 3) start first, then 0 and 2, then 4.
  const OrderCase cases[] = {
      {{32, 32}, {0, 1}, {1, 0}},
      {{32, 10, 32, 10, 200}, {1, 3, 0, 2, 4}, {4, 2, 0, 3, 1}},
      {{255, 0, 128}, {1, 2, 0}, {0, 2, 1}},
      {{7}, {0}, {0}},
  };
  StartupFunction functions[] = {&record<0>, &record<1>, &record<2>, &record<3>, &record<4>};
  for (const auto &c : cases) {
    std::vector<StartupEntry> table;
    for (size_t i = 0; i < c.priorities.size(); ++i)
      table.push_back({static_cast<uint8_t>(i % 2 == 0 ? startupFarCall : startupNearCall),
                       c.priorities[i], functions[i]});
    // Copied before the startup run, which marks its entries as called and would leave the exit
    // run nothing to do.
    std::vector<StartupEntry> exitTable = table;
    calls.clear();
    runStartupTable(table.data(), table.size());
    EXPECT_EQ(calls, c.startupOrder);
    for (const auto &entry : table)
      EXPECT_EQ(entry.callKind, startupCalled);
    calls.clear();
    runExitTable(exitTable.data(), exitTable.size());
    EXPECT_EQ(calls, c.exitOrder);
    // A second run finds every entry called.
    calls.clear();
    runStartupTable(table.data(), table.size());
    EXPECT_TRUE(calls.empty());
  }
}

TEST(StartupTable, EntryIsMarkedBeforeItsCall) {
  StartupEntry table[3] = {{startupFarCall, 5, &observe},
                           {startupNearCall, 9, &record<1>},
                           {startupFarCall, 9, &record<2>}};
  observedTable = table;
  calls.clear();
  kindsSeenByFirst.clear();
  runStartupTable(table, 3);
  EXPECT_EQ(calls, (std::vector<int>{99, 1, 2}));
  EXPECT_EQ(kindsSeenByFirst,
            (std::vector<uint8_t>{startupCalled, startupNearCall, startupFarCall}));
}

} // namespace
