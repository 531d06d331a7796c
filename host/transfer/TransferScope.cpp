/*
 * Decides whether a transfer may touch a path, and gives the reason when it may not. The public
 * checks look first at the object itself (its type, its link count, its name) and then hand its
 * folder to isWorkFolder. That function compares real paths with bbsFolder_ and scans the folder's
 * entries. The text in why is set only on a refusal.
 */
#include "host/transfer/TransferScope.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The files of the BBS folder that no caller may fetch: the host's own (users, configuration,
// message base, logs) and the time bank's accounts book and rules.
constexpr const char *hostFiles[] = {
    "Users.Tvx",    "UsersTx.Bbs", "UsersIdx.Bbs",    "Config.Tvx",      "Levels.Tvx",
    "PROTOCOL.TVX", "Messages.db", "Messages.db-wal", "Messages.db-shm", "Tvxhost.Log",
    "BINLOG.TX",    "Palette.Tvx", "Horavex.Bin",     "Horavex.Ini"};

// realpath follows links and removes "..", but needs an existing path; a failure gives "".
std::string canonical(const std::string &path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can always be handed
// to realpath.
std::string folderOf(const std::string &file) {
  size_t slash = file.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string nameOf(const std::string &file) {
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

} // namespace

bool TransferScope::isHostFile(const std::string &name) {
  for (const char *host : hostFiles)
    if (strcasecmp(name.c_str(), host) == 0)
      return true;
  return false;
}

bool TransferScope::isWorkFolder(const std::string &folder, std::string &why) const {
  std::string root = canonical(bbsFolder_);
  std::string real = canonical(folder);
  if (root.empty() || real.empty()) {
    why = "no such folder " + folder;
    return false;
  }
  // The slash is part of the comparison. With the root "/bbs" the path must begin with "/bbs/" and
  // go on after it, so "/bbs" itself and its neighbour "/bbs2" are both refused.
  if (real.size() <= root.size() + 1 || real.compare(0, root.size() + 1, root + "/") != 0) {
    why = "transfers stay in a work folder below the BBS folder, not " + folder;
    return false;
  }
  DIR *directory = opendir(real.c_str());
  if (directory == nullptr) {
    why = "cannot read the folder " + folder;
    return false;
  }
  // One host file name among the entries rules out the whole folder, including harmless files
  // beside it. Only names count: entries are not opened and subfolders are not searched.
  bool hostFolder = false;
  while (dirent *entry = readdir(directory))
    hostFolder = hostFolder || isHostFile(entry->d_name);
  closedir(directory);
  if (hostFolder) {
    why = "the folder " + folder + " holds the host's own files";
    return false;
  }
  return true;
}

// stat follows a link to a folder; isWorkFolder then judges the folder it leads to.
bool TransferScope::allowsFolder(const std::string &folder, std::string &why) const {
  struct stat info;
  if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    why = "no such folder " + folder;
    return false;
  }
  return isWorkFolder(folder, why);
}

bool TransferScope::allowsFile(const std::string &file, std::string &why) const {
  struct stat info;
  // lstat looks at the link, not its target, so a symbolic link is no regular file here.
  if (file.empty() || lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "no such plain file " + file;
    return false;
  }
  // A hard link has no target that realpath could show; only the link count tells that the same
  // data has another name.
  if (info.st_nlink != 1) {
    why = "the file " + file + " has other names (a hard link)";
    return false;
  }
  if (isHostFile(nameOf(file))) {
    why = "the host's own file " + file + " is never sent";
    return false;
  }
  return isWorkFolder(folderOf(file), why);
}

bool TransferScope::allowsLog(const std::string &file, std::string &why) const {
  struct stat info;
  // A log that does not exist yet passes this step; an existing one must be a regular file with a
  // single name.
  if (!file.empty() && lstat(file.c_str(), &info) == 0 &&
      (!S_ISREG(info.st_mode) || info.st_nlink != 1)) {
    why = "the log " + file + " is not a plain file";
    return false;
  }
  // The name has to be tested here because a new log is not yet among the entries that
  // isWorkFolder scans.
  if (file.empty() || isHostFile(nameOf(file))) {
    why = "no log may be written as " + file;
    return false;
  }
  return isWorkFolder(folderOf(file), why);
}
