/*
 * Settles one absolute path for the folder, finds names under it and publishes it as drive C:
 * through the environment. The constructor fixes the path, and both the lookups and the mapping
 * work from that stored copy.
 */
#include "host/core/BbsFolder.h"

#include <cstdlib>
#include <filesystem>

#include "common/System.h"
#include "host/core/HostFiles.h"

BbsFolder::BbsFolder(std::string directory) : directory_(absolute(directory)) {}

std::string BbsFolder::absolute(const std::string &directory) {
  std::string given = directory.empty() ? std::string(1, '.') : directory;
  std::error_code failed;
  std::filesystem::path whole = std::filesystem::absolute(given, failed);
  std::string result = failed ? given : whole.lexically_normal().string();
  size_t length = result.size();
  // "/bbs/../data/" has become "/data/" by normalising and loses its last slash here. The root "/"
  // stays whole, because the loop stops at length 1.
  while (length > 1 && result[length - 1] == '/')
    --length;
  return result.substr(0, length);
}

std::string BbsFolder::path(const std::string &name) const {
  return HostFiles::pathIn(directory_, name);
}

bool BbsFolder::holdsBbs() const {
  System::FileStatus status;
  return System::status(path(configFile), status) >= 0 && status.isRegular;
}

void BbsFolder::mapDrive() const {
  std::string drives;
  System::environment("TVX_DRIVES", drives);
  std::string absolute = directory_;
  if (absolute.empty() || absolute[0] != '/')
    absolute = System::currentDirectory() + "/" + absolute;
  // Other drives stay as they are; an older entry for C: goes.
  std::string value = "C=" + absolute;
  // With the folder /bbs, "C=/old;D=/games" becomes "C=/bbs;D=/games". Empty entries, as an empty
  // list or a doubled semicolon gives, are dropped.
  for (size_t at = 0; at <= drives.size();) {
    size_t end = drives.find(';', at);
    if (end == std::string::npos)
      end = drives.size();
    std::string entry = drives.substr(at, end - at);
    bool isDriveC = entry.size() > 1 && (entry[0] == 'C' || entry[0] == 'c') && entry[1] == '=';
    if (!entry.empty() && !isDriveC)
      value += ";" + entry;
    at = end + 1;
  }
  setenv("TVX_DRIVES", value.c_str(), 1);
}
