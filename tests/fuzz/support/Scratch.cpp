/*
 * Gives fuzz targets small file helpers below one temporary folder per process. Every helper
 * reaches the folder through root(), whose first call makes it and maps drive C:, so a target must
 * call one of them before it opens a DOS path.
 */
#include "tests/fuzz/support/Scratch.h"

#include "testkit/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// The folder, in memory when /dev/shm exists, and drive C: on it; a folder that cannot be made
// ends the run at once.
std::string parentFolder() {
  std::error_code error;
  // With an error code the test does not throw; a failure counts as no such folder and gives /tmp.
  return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
}

struct Root {
  TempFolder folder;
  Root() : folder("tvx-fuzz", parentFolder()) {
    if (folder.path().empty())
      std::abort();
    setenv("TVX_DRIVES", ("C=" + folder.path()).c_str(), 1);
  }
};

} // namespace

namespace Scratch {

const std::string &root() {
  // Made once and destroyed at normal exit, which removes the folder.
  static Root root;
  return root.folder.path();
}

std::string path(const std::string &relative) {
  return root() + "/" + relative;
}

void makeFolder(const std::string &relative) {
  std::error_code ignored;
  std::filesystem::create_directories(path(relative), ignored);
}

bool writeFile(const std::string &relative, const std::string &bytes) {
  // The stream makes no folders, so makeFolder() must come first.
  std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

std::string readFile(const std::string &relative) {
  // A file that cannot be opened reads as empty.
  std::ifstream in(path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &relative) {
  std::error_code ignored;
  return std::filesystem::exists(path(relative), ignored);
}

std::string callerLogFolder(const std::string &name, const std::string &log) {
  makeFolder(name);
  writeFile(name + "/BINLOG.TX", log);
  return "C:\\" + name + "\\";
}

void removeFile(const std::string &relative) {
  std::error_code ignored;
  std::filesystem::remove(path(relative), ignored);
}

void emptyFolder(const std::string &relative) {
  std::error_code ignored;
  // A missing folder gives an empty iteration, so nothing happens.
  for (const auto &entry : std::filesystem::directory_iterator(path(relative), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

} // namespace Scratch
