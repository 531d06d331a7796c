#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

// The nodes of the server: numbers 1 to N, each free or held by the process serving a call.
// A new call gets the lowest free number.
class NodeTable {
public:
  explicit NodeTable(int nodes);

  // The lowest free node number, now held by process; 0 when every node is busy. With claim, a
  // free number counts only when claim(number) agrees (it takes the node's lock, which another
  // process outside the table may hold).
  int acquire(pid_t process, const std::function<bool(int node)> &claim = {});
  // Gives a held node to another process (the one forked for it).
  void assign(int node, pid_t process);
  // Frees the node of a process; its number, or 0 when the process held none.
  int release(pid_t process);

  int size() const { return static_cast<int>(holders_.size()); }
  int busy() const;
  // The processes holding nodes.
  std::vector<pid_t> processes() const;

private:
  std::vector<pid_t> holders_; // index node - 1; 0: free
};
