#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

// A BBS folder mapped as drive C: and, beside it, a folder outside the BBS mapped as drive D:;
// both removed afterwards.
class BatchFixture : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvx-batch-XXXXXX";
    top_ = mkdtemp(pattern);
    bbs = top_ + "/bbs";
    outside = top_ + "/outside";
    std::filesystem::create_directories(bbs + "/QWK_WORK");
    std::filesystem::create_directories(outside);
    const char *old = std::getenv("TVX_DRIVES");
    hadDrives_ = old != nullptr;
    if (hadDrives_)
      oldDrives_ = old;
    setenv("TVX_DRIVES", ("C=" + bbs + ";D=" + outside).c_str(), 1);
  }
  void TearDown() override {
    if (hadDrives_)
      setenv("TVX_DRIVES", oldDrives_.c_str(), 1);
    else
      unsetenv("TVX_DRIVES");
    std::error_code ignored;
    std::filesystem::remove_all(top_, ignored);
  }

  static void write(const std::string &path, const std::string &bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
  }
  static std::string read(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Every entry below a folder, as relative paths, sorted.
  static std::vector<std::string> listing(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
      names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string bbs;
  std::string outside;
  std::string top() const { return top_; }

private:
  std::string top_;
  bool hadDrives_ = false;
  std::string oldDrives_;
};
