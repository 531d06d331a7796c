#pragma once
// A temporary folder mapped as drive C: for one test (TVX_DRIVES), with the BBS's base folder
// C:\BBS\ and system folder C:\TX\ made. Removed with everything in it at the end.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TestFolder {
public:
  TestFolder() {
    char pattern[] = "/tmp/qwk_test_XXXXXX";
    root = mkdtemp(pattern);
    setenv("TVX_DRIVES", ("C=" + root.string()).c_str(), 1);
    std::filesystem::create_directories(root / "BBS");
    std::filesystem::create_directories(root / "TX");
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path path(const std::string &relative) const { return root / relative; }
  std::string read(const std::string &relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void write(const std::string &relative, const std::string &bytes) const {
    std::ofstream out(path(relative), std::ios::binary);
    out << bytes;
  }
  bool exists(const std::string &relative) const { return std::filesystem::exists(path(relative)); }

  std::filesystem::path root;
};
