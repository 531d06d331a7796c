#include "host/storage/messages/MessageBaseFolder.h"

#include <sys/stat.h>

std::string MessageBaseFolder::path(const std::string &bbsDirectory) {
  std::string directory = bbsDirectory.empty() ? "." : bbsDirectory;
  if (directory.back() != '/')
    directory += '/';
  return directory + SqliteMessageBase::fileName;
}

std::unique_ptr<SqliteMessageBase> MessageBaseFolder::open(const std::string &bbsDirectory,
                                                           bool mustExist, std::string &error) {
  struct stat info;
  if (stat(bbsDirectory.empty() ? "." : bbsDirectory.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    error = "no such folder: " + bbsDirectory;
    return nullptr;
  }
  std::string file = path(bbsDirectory);
  if (mustExist && stat(file.c_str(), &info) != 0) {
    error = "no message base in " + bbsDirectory + " (tvxhost init makes one)";
    return nullptr;
  }
  auto base = std::make_unique<SqliteMessageBase>();
  if (!base->open(file)) {
    error = base->lastError();
    return nullptr;
  }
  return base;
}
