/*
 * Checks how node numbers are lent to processes. acquire() books the lowest free number, counted
 * from 1, for a process, and gives 0 when there is none; release() finds the number by its process
 * and gives 0 if that process held none.
 */
#include <gtest/gtest.h>

#include "host/connections/serve/NodeTable.h"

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
  // The list follows the node numbers, not the order of the calls: 106 took node 1 last but stands
  // first.
  EXPECT_EQ((std::vector<pid_t>{106, 105, 103}), nodes.processes());
}

TEST(NodeTable, AHeldNodePassesToTheProcessForkedForIt) {
  NodeTable nodes(2);
  // -1 keeps the node while no process number is known yet; assign() puts the real one in its
  // place.
  int node = nodes.acquire(-1);
  ASSERT_EQ(node, 1);
  nodes.assign(node, 4242);
  EXPECT_EQ(nodes.release(-1), 0);
  EXPECT_EQ(nodes.release(4242), 1);
  EXPECT_EQ(nodes.busy(), 0);
}

TEST(NodeTable, ANumberThatAnotherProcessHoldsIsPassedOver) {
  NodeTable nodes(3);
  std::vector<int> asked;
  // Node 1 is held outside the table (a node of an earlier server), the others are not.
  auto claim = [&asked](int node) {
    asked.push_back(node);
    return node != 1;
  };
  EXPECT_EQ(nodes.acquire(101, claim), 2);
  EXPECT_EQ(nodes.acquire(102, claim), 3);
  EXPECT_EQ(nodes.acquire(103, claim), 0); // never more than the table's nodes
  // Call 101 asks for 1 and 2, call 102 for 1 and 3 as 2 is taken, and call 103 only for 1.
  EXPECT_EQ((std::vector<int>{1, 2, 1, 3, 1}), asked) << "numbers in the table are not asked";
  EXPECT_EQ(nodes.busy(), 2);
  EXPECT_EQ(nodes.release(101), 2);
  EXPECT_EQ(nodes.acquire(104, [](int) { return true; }), 1);
}
