/*
 * Checks that NodeTable hands out the lowest free number, takes nodes back by process id and moves
 * a hold from -1 to a forked process.
 */
#include <gtest/gtest.h>

#include "host/serve/NodeTable.h"

TEST(NodeTable, CallsGetTheLowestFreeNodeAndNoneWhenAllAreBusy) {
  NodeTable nodes(3);
  EXPECT_EQ(nodes.acquire(101), 1);
  EXPECT_EQ(nodes.acquire(102), 2);
  EXPECT_EQ(nodes.acquire(103), 3);
  EXPECT_EQ(nodes.acquire(104), 0);
  EXPECT_EQ(nodes.busy(), 3);

  EXPECT_EQ(nodes.release(102), 2);
  EXPECT_EQ(nodes.release(102), 0); // already free
  EXPECT_EQ(nodes.release(999), 0); // held nothing
  EXPECT_EQ(nodes.acquire(105), 2);
  EXPECT_EQ(nodes.release(101), 1);
  EXPECT_EQ(nodes.acquire(106), 1);
  // The list runs in node order, not in order of arrival: 106 holds node 1, 105 node 2 and 103
  // node 3.
  EXPECT_EQ((std::vector<pid_t>{106, 105, 103}), nodes.processes());
}

TEST(NodeTable, AHeldNodePassesToTheProcessForkedForIt) {
  NodeTable nodes(2);
  int node = nodes.acquire(-1);
  ASSERT_EQ(node, 1);
  nodes.assign(node, 4242);
  // After assign() the id -1 holds nothing any more.
  EXPECT_EQ(nodes.release(-1), 0);
  EXPECT_EQ(nodes.release(4242), 1);
  EXPECT_EQ(nodes.busy(), 0);
}
