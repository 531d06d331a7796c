/*
 * Checks which drop file DropFileLocator::find chooses in a folder, and what it answers for a file
 * path or when nothing fits. Each test fills a fresh temporary folder and asks again as files are
 * added.
 */
#include "host/connections/door/DropFileLocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/TempFolder.h"

namespace {

class DropFileLocatorTest : public ::testing::Test {
protected:
  // The stream is a temporary, so the file is closed and complete when the statement ends.
  void make(const std::string &name) { std::ofstream(folder + "/" + name) << "x\n"; }
  // Gives the name without the folder and its slash, or the error in brackets, so that one
  // comparison covers both outcomes.
  std::string found(int node) {
    std::string error;
    std::string path = DropFileLocator::find(folder, node, error);
    return path.empty() ? "(none: " + error + ")" : path.substr(folder.size() + 1);
  }
  // Must stay declared before folder, which is initialized from it.
  TempFolder scratch{"door-locate"};
  std::string folder = scratch.path();
};

TEST_F(DropFileLocatorTest, PicksTheRichestFormatInAFolderIgnoringCase) {
  // Files are only added, so each new answer has to outrank all those before it.
  make("chain.txt");
  EXPECT_EQ(found(1), "chain.txt");
  make("DORINFO5.DEF");
  EXPECT_EQ(found(1), "DORINFO5.DEF"); // any DORINFO before CHAIN.TXT
  make("dorinfo1.def");
  EXPECT_EQ(found(1), "dorinfo1.def");
  make("DORINFOB.DEF");
  EXPECT_EQ(found(11), "DORINFOB.DEF"); // the node's own, node 11 written as B
  make("Door.Sys");
  EXPECT_EQ(found(11), "Door.Sys");
  make("door32.sys");
  EXPECT_EQ(found(11), "door32.sys");
}

TEST_F(DropFileLocatorTest, AFileIsTakenAsGivenAndMissingOnesAreNamed) {
  make("node.drop");
  std::string error;
  EXPECT_EQ(DropFileLocator::find(folder + "/node.drop", 1, error), folder + "/node.drop");
  EXPECT_EQ(found(1).rfind("(none: no DOOR32.SYS", 0), 0u) << found(1);
  EXPECT_TRUE(DropFileLocator::find(folder + "/gone/door.sys", 1, error).empty());
  EXPECT_NE(error.find("gone/door.sys"), std::string::npos);
  std::filesystem::create_directories(folder + "/door.sys");
  EXPECT_EQ(found(1).rfind("(none:", 0), 0u) << "a folder named door.sys is no drop file";
}

} // namespace
