// The node folders and their locks, with real processes: a child holds a node the way a node
// process or a console call does, and the test's own claims meet its lock.
#include "host/core/NodeFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testkit/TempFolder.h"

namespace {

// A child process that claims the node (when use is given) or inherits the claim made before the
// fork, tells through the pipe that it holds it, and waits to be killed.
class Holder {
public:
  // claimFirst: the parent claimed before the fork and passes the node on (as the server does).
  Holder(const BbsFolder &bbs, int node, NodeFolder::Use use, bool claimFirst = false) {
    int ends[2];
    if (pipe(ends) != 0)
      return;
    NodeFolder inherited(bbs, node);
    std::string error;
    if (claimFirst && !inherited.claim(use, error))
      return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      NodeFolder own(bbs, node);
      bool held = claimFirst || own.claim(use, error);
      char answer = held ? 'y' : 'n';
      if (write(ends[1], &answer, 1) != 1)
        _exit(2);
      for (;;)
        pause();
    }
    close(ends[1]);
    inherited.close(); // the parent's copy goes; the child keeps the lock
    char answer = 0;
    held_ = pid_ > 0 && read(ends[0], &answer, 1) == 1 && answer == 'y';
    close(ends[0]);
  }
  ~Holder() { kill(); }
  Holder(const Holder &) = delete;
  Holder &operator=(const Holder &) = delete;

  bool held() const { return held_; }
  // SIGKILL: the lock goes with the process.
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  bool held_ = false;
};

using Use = NodeFolder::Use;

TEST(NodeFolder, IsMadeOnFirstUseBelowTheBbsAndNamedAsTheDosPath) {
  TempFolder folder;
  BbsFolder bbs(folder.path());
  NodeFolder node(bbs, 3);
  std::string error;
  ASSERT_TRUE(node.claim(Use::shared, error)) << error;
  EXPECT_EQ(node.directory(), folder.path() + "/Nodes/3");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/Nodes/3"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "/Nodes/3/Node.Lck"));
  EXPECT_EQ(NodeFolder::dosDirectory(3), "C:\\Nodes\\3\\");
  EXPECT_EQ(NodeFolder::dosDirectory(12), "C:\\Nodes\\12\\");

  // A folder the sysop made under another spelling is the same folder.
  TempFolder other;
  std::filesystem::create_directories(other.path() + "/NODES/7");
  NodeFolder seven(BbsFolder(other.path()), 7);
  ASSERT_TRUE(seven.claim(Use::alone, error)) << error;
  EXPECT_EQ(seven.directory(), other.path() + "/NODES/7");
  EXPECT_FALSE(std::filesystem::exists(other.path() + "/Nodes"));

  NodeFolder none(bbs, 0);
  EXPECT_FALSE(none.claim(Use::shared, error));
  EXPECT_FALSE(none.isBusy());
}

TEST(NodeFolder, AHeldNodeIsRefusedAsLongAsItsProcessLives) {
  TempFolder folder;
  BbsFolder bbs(folder.path());
  const struct {
    const char *name;
    Use held;
    bool passedOn; // claimed by the parent and passed on through the fork
    Use wanted;
    bool granted;
  } cases[] = {
      {"node process, then server", Use::alone, false, Use::alone, false},
      {"node process, then console call", Use::alone, false, Use::shared, false},
      {"console call, then server", Use::shared, false, Use::alone, false},
      {"two console calls", Use::shared, false, Use::shared, true},
      {"passed on by the server", Use::alone, true, Use::alone, false},
      {"passed on, then console call", Use::alone, true, Use::shared, false},
  };
  int number = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Holder holder(bbs, number, c.held, c.passedOn);
    ASSERT_TRUE(holder.held());
    NodeFolder node(bbs, number);
    std::string error;
    EXPECT_EQ(node.claim(c.wanted, error), c.granted) << error;
    if (!c.granted) {
      EXPECT_TRUE(node.isBusy());
      EXPECT_NE(error.find("node " + std::to_string(number) + " is in use"), std::string::npos)
          << error;
      // Killed, the holder leaves the node free at once.
      holder.kill();
      EXPECT_TRUE(node.claim(c.wanted, error)) << error;
      EXPECT_FALSE(node.isBusy());
    }
    ++number;
  }
}

TEST(NodeFolder, EnteringMakesItTheCurrentDirectory) {
  TempFolder folder;
  std::string previous = std::filesystem::current_path();
  NodeFolder node(BbsFolder(folder.path()), 2);
  std::string error;
  ASSERT_TRUE(node.claim(Use::shared, error)) << error;
  ASSERT_TRUE(node.enter(error)) << error;
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder.path() + "/Nodes/2"));
  std::filesystem::current_path(previous);

  NodeFolder gone(BbsFolder(folder.path() + "/none"), 2);
  EXPECT_FALSE(gone.enter(error));
  EXPECT_NE(error.find("none/Nodes/2"), std::string::npos) << error;
}

} // namespace
