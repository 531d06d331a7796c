#pragma once

#include <string>

#include "host/core/BbsFolder.h"

// The folder of one node below the BBS folder, Nodes/N (N the node number), made on first use.
// The process that serves the node makes it its current directory, and the plug-ins get it as
// their base directory (C:\Nodes\N\), so whatever a call keeps on disk belongs to its node
// alone: the mail door's QWK_WORK, its batch files and packet, the editor's MsgInf and MsgTmp.
//
// Which nodes are in use: the file Node.Lck in the folder is locked (flock) by every process that
// serves the node, for as long as it lives. A node process of `tvxhost serve` holds it alone;
// `run`, `local` and `door` share it with one another. The lock goes with its process, also
// when the process is killed, so a server started again skips the numbers that an earlier
// server's nodes or a console call still hold.
class NodeFolder {
public:
  static constexpr const char *parentFolder = "Nodes";
  static constexpr const char *lockFile = "Node.Lck";

  // alone: a node of the server, which no other process may serve at the same time. shared: a
  // call of run, local or door, which the server keeps clear of.
  enum class Use { alone, shared };

  // The BBS folder should be an absolute path (BbsFolder::absolute): the node's process changes
  // its current directory.
  NodeFolder(const BbsFolder &bbs, int node);
  ~NodeFolder();
  NodeFolder(NodeFolder &&other) noexcept;
  NodeFolder &operator=(NodeFolder &&other) noexcept;
  NodeFolder(const NodeFolder &) = delete;
  NodeFolder &operator=(const NodeFolder &) = delete;

  // The base directory of a node as the plug-ins see it: "C:\Nodes\N\".
  static std::string dosDirectory(int node);

  int node() const { return node_; }
  // The Linux path of the folder, without a trailing slash.
  std::string directory() const;

  // Makes the folder when it is missing and takes its lock without waiting. False with a message
  // in error when the folder cannot be made or another process holds the node (then isBusy()).
  bool claim(Use use, std::string &error);
  bool isBusy() const { return busy_; }
  // Makes the folder the process's current directory; false with a message in error.
  bool enter(std::string &error) const;
  // Lets go of this object's handle of the lock file without unlocking it: a process forked
  // after the claim shares the locked file and keeps the node; the server closes its copy.
  void close();

private:
  std::string bbsDirectory_;
  int node_;
  int lock_ = -1;
  bool busy_ = false;
};
