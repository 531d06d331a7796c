/*
 * Each test gets its own folder tree: bbs holds the demo board, nodeFolder is where a test puts
 * drop files and finds what the door writes back. SetUp creates both folders before the demo board
 * is built in the first; after that the helpers work on plain paths.
 */
#pragma once
// A demo BBS in a temporary folder for the door's tests, with helpers for files in it.
#include "host/core/BbsFolder.h"
#include "host/demo/DemoBbs.h"
#include "host/storage/users/UserBase.h"
#include "testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class DoorFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // With an empty root the paths below would become /bbs and /node1, at the top of the real file
    // system.
    ASSERT_FALSE(root.empty());
    bbs = root + "/bbs";
    nodeFolder = root + "/node1";
    std::filesystem::create_directories(bbs);
    std::filesystem::create_directories(nodeFolder);
    BbsFolder folder(bbs);
    DemoBbs demo(folder, DemoBbs::Options{});
    std::string error;
    ASSERT_TRUE(demo.create(error)) << error;
    folder.mapDrive();
  }
  static void writeFile(const std::string &path, const std::string &text) {
    writeWholeFile(path, text);
  }
  static std::string readFile(const std::string &path) { return readWholeFile(path); }
  static bool exists(const std::string &path) { return std::filesystem::exists(path); }

  // The user of that name as stored, or false.
  bool storedUser(const std::string &name, BbsUser &user, int *number = nullptr) {
    UserBase base{BbsFolder(bbs)};
    int found = base.find(name);
    // Set even when the name is not found; the number is then negative.
    if (number != nullptr)
      *number = found;
    // The record is read only after a hit, so user stays as it was when the name is unknown.
    return found >= 0 && base.read(found, user);
  }

  // Must stay declared before root, which is initialised from its path; members are initialised in
  // the order of declaration.
  TempFolder scratch_{"tvxdoor"};
  std::string root = scratch_.path();
  std::string bbs;
  std::string nodeFolder;
};
