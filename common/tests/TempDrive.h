/*
 * Gives a test a private file tree reached in two ways: DOS paths go through TVX_DRIVES, and the
 * helpers here take paths relative to the Linux root. The constructor makes the folder and then
 * publishes it in the environment. That environment belongs to the whole process, so overlapping
 * objects must go in reverse order of creation.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A temporary folder mapped as drive C: (TVX_DRIVES) for one test; removed
// again, and the variable restored, when the object goes.
class TempDrive {
public:
  explicit TempDrive(const char *extraDrives = nullptr) {
    // mkdtemp fills in the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/tvx-common-XXXXXX";
    root_ = ::mkdtemp(pattern);
    const char *old = std::getenv("TVX_DRIVES");
    hadDrives_ = old != nullptr;
    if (hadDrives_)
      oldDrives_ = old;
    std::string drives = "C=" + root_;
    if (extraDrives != nullptr)
      drives += std::string(";") + extraDrives;
    ::setenv("TVX_DRIVES", drives.c_str(), 1);
  }
  ~TempDrive() {
    if (hadDrives_)
      ::setenv("TVX_DRIVES", oldDrives_.c_str(), 1);
    else
      ::unsetenv("TVX_DRIVES");
    // With an error_code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempDrive(const TempDrive &) = delete;
  TempDrive &operator=(const TempDrive &) = delete;

  const std::string &root() const { return root_; }
  // A Linux path below the root.
  std::string path(const std::string &relative) const { return root_ + "/" + relative; }

  void makeDirectory(const std::string &relative) const {
    std::filesystem::create_directories(path(relative));
  }
  // The parent folder must exist already, since ofstream creates none.
  void writeFile(const std::string &relative, const std::string &contents) const {
    std::ofstream out(path(relative), std::ios::binary);
    out << contents;
  }
  std::string readFile(const std::string &relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }
  bool exists(const std::string &relative) const { return std::filesystem::exists(path(relative)); }

private:
  std::string root_;
  std::string oldDrives_;
  bool hadDrives_ = false;
};
