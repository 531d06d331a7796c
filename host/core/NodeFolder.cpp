/*
 * Claims a node's folder for the process that serves it. claim() makes the two folder levels,
 * opens the lock file and locks it without waiting; the open handle in lock_ is the claim itself,
 * so the object has to live as long as the node is served. Paths are built from bbsDirectory_ on
 * each call, and enter() moves the whole process, after which a relative BBS path would point
 * elsewhere.
 */
#include "host/core/NodeFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/System.h"
#include "host/core/HostFiles.h"

namespace {

// Makes a folder unless it is there; false when it is neither there nor made.
bool haveFolder(const std::string &path, std::string &error) {
  System::FileStatus status;
  if (System::status(path, status) >= 0 && status.isDirectory)
    return true;
  int result = System::makeDirectory(path);
  // Another process may make the folder between the check and this call. -EEXIST is then no
  // failure, provided that a folder has the name and not a plain file.
  if (result >= 0 || (result == -EEXIST && System::status(path, status) >= 0 && status.isDirectory))
    return true;
  error = "cannot make the node folder " + path + ": " + std::strerror(-result);
  return false;
}

} // namespace

NodeFolder::NodeFolder(const BbsFolder &bbs, int node)
    : bbsDirectory_(bbs.directory()), node_(node) {}

NodeFolder::~NodeFolder() {
  close();
}

NodeFolder::NodeFolder(NodeFolder &&other) noexcept
    : bbsDirectory_(std::move(other.bbsDirectory_)), node_(other.node_), lock_(other.lock_),
      busy_(other.busy_) {
  // The handle now has one owner; otherwise the destructor of other would close the lock file
  // under this object.
  other.lock_ = -1;
}

NodeFolder &NodeFolder::operator=(NodeFolder &&other) noexcept {
  if (this != &other) {
    close();
    bbsDirectory_ = std::move(other.bbsDirectory_);
    node_ = other.node_;
    lock_ = other.lock_;
    busy_ = other.busy_;
    other.lock_ = -1;
  }
  return *this;
}

std::string NodeFolder::dosDirectory(int node) {
  return std::string(BbsFolder::dosDirectory) + parentFolder + "\\" + std::to_string(node) + "\\";
}

std::string NodeFolder::directory() const {
  return HostFiles::pathIn(HostFiles::pathIn(bbsDirectory_, parentFolder), std::to_string(node_));
}

bool NodeFolder::claim(Use use, std::string &error) {
  busy_ = false;
  // An flock lock belongs to the opened file, so an earlier claim of this object would block its
  // own new one.
  close();
  if (node_ < 1) {
    error = "no node " + std::to_string(node_) + ": nodes are numbered from 1";
    return false;
  }
  if (!haveFolder(HostFiles::pathIn(bbsDirectory_, parentFolder), error) ||
      !haveFolder(directory(), error))
    return false;
  std::string path = HostFiles::pathIn(directory(), lockFile);
  int handle = System::open(path, O_RDWR | O_CREAT, 0644);
  if (handle < 0) {
    error = "cannot open " + path + ": " + std::strerror(-handle);
    return false;
  }
  int locked = use == Use::alone ? System::tryLockFile(handle) : System::tryShareFile(handle);
  if (locked < 0) {
    System::close(handle);
    // Only -EWOULDBLOCK means that another holder is there; other lock errors leave busy_ false.
    busy_ = locked == -EWOULDBLOCK;
    error = busy_ ? "node " + std::to_string(node_) + " is in use by another process"
                  : "cannot lock " + path + ": " + std::strerror(-locked);
    return false;
  }
  // The holder's process number, for the sysop who wonders who has the node.
  if (use == Use::alone) {
    std::string text = std::to_string(getpid()) + "\n";
    if (System::truncate(handle, 0) >= 0)
      System::write(handle, text.data(), text.size());
  }
  lock_ = handle;
  return true;
}

bool NodeFolder::enter(std::string &error) const {
  std::string path = directory();
  if (chdir(path.c_str()) != 0) {
    error = "cannot change to the node folder " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void NodeFolder::close() {
  if (lock_ >= 0)
    System::close(lock_);
  // With -1 a second close(), such as the destructor's, does nothing.
  lock_ = -1;
}
