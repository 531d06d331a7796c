#include "tests/fuzz/support/Scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

std::string makeRoot() {
  std::error_code error;
  std::string base = std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/tvx-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  setenv("TVX_DRIVES", ("C=" + pattern).c_str(), 1);
  return pattern;
}

struct RootHolder {
  std::string path = makeRoot();
  ~RootHolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

} // namespace

namespace Scratch {

const std::string &root() {
  static RootHolder holder;
  return holder.path;
}

std::string path(const std::string &relative) {
  return root() + "/" + relative;
}

void makeFolder(const std::string &relative) {
  std::error_code ignored;
  std::filesystem::create_directories(path(relative), ignored);
}

bool writeFile(const std::string &relative, const std::string &bytes) {
  std::ofstream out(path(relative), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

std::string readFile(const std::string &relative) {
  std::ifstream in(path(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string &relative) {
  std::error_code ignored;
  return std::filesystem::exists(path(relative), ignored);
}

void removeFile(const std::string &relative) {
  std::error_code ignored;
  std::filesystem::remove(path(relative), ignored);
}

void emptyFolder(const std::string &relative) {
  std::error_code ignored;
  for (const auto &entry : std::filesystem::directory_iterator(path(relative), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

} // namespace Scratch
