#pragma once
// A fresh folder below /tmp for one test, removed with everything in it when the object goes
// (TVX_KEEP_TEST_FOLDERS set keeps it, to look at after a failure). Every test folder makes its
// scratch files, BBS folders and captures in one of these.
#include <cstdint>
#include <string>
#include <vector>

class TempFolder {
public:
  // /tmp/<prefix>-XXXXXX; a folder that cannot be made fails the test at once (and path() is
  // empty), so nothing is written to a wrong place.
  explicit TempFolder(const std::string &prefix = "tvx-test");
  // The same below another parent folder (/dev/shm for the many small files of a fuzz run).
  TempFolder(const std::string &prefix, const std::string &parent);
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::string &path() const { return path_; }
  // The Linux path of a name below the folder ("a/b" as it stands).
  std::string file(const std::string &relative) const { return path_ + "/" + relative; }

  // Makes a folder below it, with its parents; its path.
  std::string makeFolder(const std::string &relative) const;
  // Replaces a file below it with these bytes.
  void write(const std::string &relative, const std::string &bytes) const;
  // The bytes of a file below it; empty when it is missing.
  std::string read(const std::string &relative) const;
  std::vector<std::uint8_t> bytes(const std::string &relative) const;
  bool exists(const std::string &relative) const;

private:
  std::string path_;
};

// Reading and writing whole files by their Linux path.
std::string readWholeFile(const std::string &path);
std::vector<std::uint8_t> readFileBytes(const std::string &path);
void writeWholeFile(const std::string &path, const std::string &bytes);
void writeFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);
