/*
 * Drives LogOnGuard with failures from made-up addresses and reads back what it decides. fail()
 * counts a failure and returns the wait, the count so far and whether a ban began with it;
 * bannedForMs() and endedBans() then tell how the ban stands. Each guard is built from three
 * numbers: the first wait in milliseconds, the count that bans (0 where only the waits are tested)
 * and the length of a ban in seconds.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/connections/serve/LogOnGuard.h"

namespace {

TEST(LogOnGuard, EachFailureWaitsLongerUpToSixteenTimesTheFirst) {
  LogOnGuard guard({100, 0, 900});
  ASSERT_TRUE(guard.isReady());
  // The fifth failure reaches the limit, 100 * 2^4 = 1600; the two after it show that the wait
  // stays there.
  const int delays[] = {100, 200, 400, 800, 1600, 1600, 1600};
  for (int expected : delays) {
    LogOnGuard::Failure failure = guard.fail("192.0.2.1");
    EXPECT_EQ(failure.delayMs, expected) << failure.failures;
    EXPECT_FALSE(failure.bannedNow);
  }
  // Another address starts at the first delay.
  EXPECT_EQ(guard.fail("192.0.2.2").delayMs, 100);
  EXPECT_EQ(guard.bannedForMs("192.0.2.1"), 0);
}

TEST(LogOnGuard, TheFailureThatReachesTheCountBansTheAddressUntilTheBanEnds) {
  LogOnGuard guard({0, 3, 1});
  EXPECT_FALSE(guard.fail("192.0.2.1").bannedNow);
  EXPECT_FALSE(guard.fail("192.0.2.1").bannedNow);
  LogOnGuard::Failure third = guard.fail("192.0.2.1");
  EXPECT_TRUE(third.bannedNow);
  EXPECT_EQ(third.failures, 3);
  EXPECT_GT(guard.bannedForMs("192.0.2.1"), 0);
  EXPECT_LE(guard.bannedForMs("192.0.2.1"), 1000);
  EXPECT_EQ(guard.bannedForMs("192.0.2.9"), 0);
  EXPECT_TRUE(guard.endedBans().empty());
  // A failure during the ban does not start another.
  EXPECT_FALSE(guard.fail("192.0.2.1").bannedNow);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(guard.bannedForMs("192.0.2.1"), 0);
  EXPECT_EQ(guard.endedBans(), std::vector<std::string>{"192.0.2.1"});
  EXPECT_TRUE(guard.endedBans().empty()); // told once
}

TEST(LogOnGuard, NodeProcessesShareTheCount) {
  LogOnGuard guard({0, 10, 900});
  for (int child = 0; child < 3; ++child) {
    pid_t process = fork();
    if (process == 0) {
      for (int i = 0; i < 3; ++i)
        guard.fail("198.51.100.7");
      // Leaves without running the test program's own clean-up or the guard's destructor in the
      // child.
      _exit(0);
    }
    ASSERT_GT(process, 0);
    int status = 0;
    waitpid(process, &status, 0);
  }
  // Nine failures were counted in three processes; the tenth, here, bans.
  LogOnGuard::Failure tenth = guard.fail("198.51.100.7");
  EXPECT_EQ(tenth.failures, 10);
  EXPECT_TRUE(tenth.bannedNow);
}

TEST(LogOnGuard, AFullTableMakesRoomButKeepsItsBans) {
  LogOnGuard guard({0, 1, 900});
  EXPECT_TRUE(guard.fail("203.0.113.1").bannedNow);
  // Ten addresses more than the table holds, each one different: i = 300 gives 10.0.1.44.
  for (int i = 0; i < LogOnGuard::tableSize + 10; ++i)
    guard.fail("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
  EXPECT_GT(guard.bannedForMs("203.0.113.1"), 0);
}

} // namespace
