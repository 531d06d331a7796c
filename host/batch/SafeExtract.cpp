#include "host/batch/SafeExtract.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/batch/ProcessRunner.h"

namespace {

std::vector<std::string> unpackCommand(ArchiveScan::Kind kind, const std::string &archive) {
  switch (kind) {
  case ArchiveScan::Kind::zip:
    return {"unzip", "-qq", "-o", "-j", "-X", archive};
  case ArchiveScan::Kind::arj:
    return {"arj", "e", "-y", "-2h", archive};
  case ArchiveScan::Kind::arc:
    return {"arc", "xwno", archive};
  }
  return {};
}

// Every regular, singly linked file below folder (links are never followed).
void collectFiles(const std::string &folder, std::vector<std::string> &files) {
  DIR *directory = opendir(folder.c_str());
  if (directory == nullptr)
    return;
  while (dirent *entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    std::string path = folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
      continue;
    if (S_ISDIR(info.st_mode))
      collectFiles(path, files);
    else if (S_ISREG(info.st_mode) && info.st_nlink == 1)
      files.push_back(path);
  }
  closedir(directory);
}

// The entry of folder whose name equals name ignoring case, or "".
std::string existingEntry(const std::string &folder, const std::string &name) {
  std::string found;
  DIR *directory = opendir(folder.c_str());
  if (directory == nullptr)
    return found;
  while (dirent *entry = readdir(directory))
    if (strcasecmp(entry->d_name, name.c_str()) == 0)
      found = folder + "/" + entry->d_name;
  closedir(directory);
  return found;
}

} // namespace

std::vector<std::string> SafeExtract::moveFiles(const std::string &from, const std::string &to,
                                                bool overwrite) {
  std::vector<std::string> files;
  std::vector<std::string> moved;
  collectFiles(from, files);
  for (const std::string &path : files) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string existing = existingEntry(to, name);
    if (!existing.empty()) {
      struct stat info;
      if (!overwrite || lstat(existing.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        continue;
      unlink(existing.c_str());
    }
    if (rename(path.c_str(), (to + "/" + name).c_str()) == 0)
      moved.push_back(name);
  }
  return moved;
}

SafeExtract::Result SafeExtract::extract(const std::string &archive, ArchiveScan::Kind kind,
                                         const std::string &target, bool overwrite,
                                         int timeoutSeconds) {
  Result result;
  std::string error;
  if (!ArchiveScan::isSafe(archive, kind, error)) {
    result.message = error;
    return result;
  }
  std::string pattern = target + "/.unpack-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    result.message = "cannot make a folder to unpack in below " + target;
    return result;
  }
  std::string staging = pattern;
  std::string absoluteArchive = std::filesystem::absolute(archive).string();

  ProcessRunner::Options options;
  options.workingFolder = staging;
  options.timeoutSeconds = timeoutSeconds;
  ProcessRunner::Result run = ProcessRunner::run(unpackCommand(kind, absoluteArchive), options);
  result.exitCode = run.exitCode;
  result.message = run.output;

  result.files = moveFiles(staging, target, overwrite);
  std::error_code ignored;
  std::filesystem::remove_all(staging, ignored);
  result.ok = run.started && !run.timedOut && run.exitCode == 0;
  if (!run.started)
    result.message = "the unpacker could not be started: " + run.output;
  else if (run.timedOut)
    result.message = "the unpacker took too long and was stopped";
  return result;
}
