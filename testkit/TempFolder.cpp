/*
 * Makes a uniquely named scratch folder, does file work by names relative to it and removes the
 * tree on destruction. The member functions build full paths with file and leave the reading and
 * writing to the free functions at the end, which also work without a folder.
 */
#include "testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempFolder::TempFolder(const std::string &prefix) : TempFolder(prefix, "/tmp") {}

TempFolder::TempFolder(const std::string &prefix, const std::string &parent) {
  std::string pattern = parent + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    // Records the failure without throwing; path_ stays empty, which the destructor takes as
    // nothing to remove.
    ADD_FAILURE() << "no temporary folder " << pattern;
    return;
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty() || std::getenv("TVX_KEEP_TEST_FOLDERS") != nullptr)
    return;
  std::error_code ignored;
  // The error_code form does not throw for file system errors, and an exception leaving a
  // destructor would end the program.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::makeFolder(const std::string &relative) const {
  std::string made = file(relative);
  // Folders that already exist are no error.
  std::filesystem::create_directories(made);
  return made;
}

void TempFolder::write(const std::string &relative, const std::string &bytes) const {
  writeWholeFile(file(relative), bytes);
}

std::string TempFolder::read(const std::string &relative) const {
  return readWholeFile(file(relative));
}

std::vector<std::uint8_t> TempFolder::bytes(const std::string &relative) const {
  return readFileBytes(file(relative));
}

bool TempFolder::exists(const std::string &relative) const {
  return std::filesystem::exists(file(relative));
}

std::string readWholeFile(const std::string &path) {
  // A file that cannot be opened reads as empty, just like one without bytes.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> readFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

void writeWholeFile(const std::string &path, const std::string &bytes) {
  // The parent folder has to exist, since ofstream creates files but no folders.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void writeFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
