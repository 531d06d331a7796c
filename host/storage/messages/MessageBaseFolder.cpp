/*
 * Finds the message base of a BBS folder and hands it out as an owned object, either opened now or
 * set to open at its first use. Both ways go through baseFile, which checks the folder and, on
 * request, the file before SQLite is touched.
 */
#include "host/storage/messages/MessageBaseFolder.h"

#include <sys/stat.h>

std::string MessageBaseFolder::path(const std::string &bbsDirectory) {
  std::string directory = bbsDirectory.empty() ? "." : bbsDirectory;
  // The "." above keeps the string non-empty, so back() is valid; "/bbs" and "/bbs/" both give
  // "/bbs/Messages.db".
  if (directory.back() != '/')
    directory += '/';
  return directory + SqliteMessageBase::fileName;
}

namespace {

// The base file of a BBS folder, when the folder is one and (with mustExist) holds the file;
// empty with a message in error when not.
std::string baseFile(const std::string &bbsDirectory, bool mustExist, std::string &error) {
  struct stat info;
  if (stat(bbsDirectory.empty() ? "." : bbsDirectory.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    error = "no such folder: " + bbsDirectory;
    return {};
  }
  std::string file = MessageBaseFolder::path(bbsDirectory);
  if (mustExist && stat(file.c_str(), &info) != 0) {
    error = "no message base in " + bbsDirectory + " (tvxhost init makes one)";
    return {};
  }
  return file;
}

} // namespace

std::unique_ptr<SqliteMessageBase> MessageBaseFolder::open(const std::string &bbsDirectory,
                                                           bool mustExist, std::string &error) {
  std::string file = baseFile(bbsDirectory, mustExist, error);
  if (file.empty())
    return nullptr;
  auto base = std::make_unique<SqliteMessageBase>();
  if (!base->open(file)) {
    // The text is copied because the base holding it is destroyed on return.
    error = base->lastError();
    return nullptr;
  }
  return base;
}

std::unique_ptr<SqliteMessageBase> MessageBaseFolder::openOnUse(const std::string &bbsDirectory,
                                                                std::string &error) {
  // The file must exist here, since the later open would create a missing one.
  std::string file = baseFile(bbsDirectory, true, error);
  if (file.empty())
    return nullptr;
  auto base = std::make_unique<SqliteMessageBase>();
  base->openOnUse(file);
  return base;
}
