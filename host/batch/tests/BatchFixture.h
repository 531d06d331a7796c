#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

// A BBS folder mapped as drive C: and, beside it, a folder outside the BBS mapped as drive D:;
// both removed afterwards.
class BatchFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(bbs + "/QWK_WORK");
    std::filesystem::create_directories(outside);
  }

  static void write(const std::string &path, const std::string &bytes) {
    writeWholeFile(path, bytes);
  }
  static std::string read(const std::string &path) { return readWholeFile(path); }
  // Every entry below a folder, as relative paths, sorted.
  static std::vector<std::string> listing(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
      names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder top_{"tvx-batch"};
  std::string bbs = top_.file("bbs");
  std::string outside = top_.file("outside");
  std::string top() const { return top_.path(); }
  DriveMapping drives_{bbs, "D=" + outside};
};
