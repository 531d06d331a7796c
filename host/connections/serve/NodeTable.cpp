/*
 * Keeps one slot for each node in a vector, slot i standing for node i + 1 and zero meaning free,
 * so each lookup is a scan from the front.
 */
#include "host/connections/serve/NodeTable.h"

NodeTable::NodeTable(int nodes) : holders_(static_cast<std::size_t>(nodes > 0 ? nodes : 0), 0) {}

// claim is asked only about free slots, and a refusal moves the scan on: with holders 7, 0, 0 and
// number 2 refused, the answer is 3.
int NodeTable::acquire(pid_t process, const std::function<bool(int node)> &claim) {
  for (std::size_t i = 0; i < holders_.size(); ++i)
    if (holders_[i] == 0 && (!claim || claim(static_cast<int>(i) + 1))) {
      holders_[i] = process;
      return static_cast<int>(i) + 1;
    }
  return 0;
}

void NodeTable::assign(int node, pid_t process) {
  if (node >= 1 && node <= size())
    holders_[static_cast<std::size_t>(node - 1)] = process;
}

int NodeTable::release(pid_t process) {
  for (std::size_t i = 0; i < holders_.size(); ++i)
    if (holders_[i] == process && process != 0) {
      holders_[i] = 0;
      return static_cast<int>(i) + 1;
    }
  return 0;
}

int NodeTable::busy() const {
  int count = 0;
  for (pid_t holder : holders_)
    count += holder != 0 ? 1 : 0;
  return count;
}

std::vector<pid_t> NodeTable::processes() const {
  std::vector<pid_t> list;
  for (pid_t holder : holders_)
    if (holder != 0)
      list.push_back(holder);
  return list;
}
