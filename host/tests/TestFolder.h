/*
 * Makes a uniquely named folder under /tmp, builds paths below it, reads files back as raw bytes,
 * and deletes the whole tree on destruction.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A temporary folder for one test, removed with everything in it afterwards.
class TestFolder {
public:
  TestFolder() {
    char pattern[] = "/tmp/hostbbs-XXXXXX";
    const char *made = mkdtemp(pattern);
    // An empty path marks a failed mkdtemp and keeps the destructor from removing anything.
    path_ = made != nullptr ? made : "";
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!path_.empty())
      std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder &) = delete;
  TestFolder &operator=(const TestFolder &) = delete;

  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

  // A file that cannot be opened gives an empty vector, just like an empty file.
  std::vector<unsigned char> bytes(const std::string &name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
  }

private:
  std::string path_;
};
