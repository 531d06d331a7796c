/*
 * Unpacks in stages, each entered only when the one before it succeeded: the entry list is read
 * and checked, its sizes are held against the limits, the archiver runs in a staging folder inside
 * the target, and the outcome is measured before files are moved. The same limit check serves
 * before, during and after the run, first on the listed figures and then on what is really on
 * disk. Once the archiver has been tried, the staging folder is removed whatever the outcome, and
 * the refusal kind tells which caller text applies.
 */
#include "host/batch/SafeExtract.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/batch/ProcessRunner.h"

namespace {

// The archive path must be absolute, because the archiver starts in the staging folder and would
// look for a relative name there.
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

// Calls visit(path, info) for every entry below folder that is not a folder, going down into
// folders (links are never followed).
template <typename Visit> void walkFiles(const std::string &folder, Visit &&visit) {
  DIR *directory = opendir(folder.c_str());
  if (directory == nullptr)
    return;
  while (dirent *entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    std::string path = folder + "/" + name;
    struct stat info;
    // lstat describes a link itself, so a link to a folder is handed to visit and not entered. An
    // entry may also vanish between readdir and here, as this walks the folder while the archiver
    // works in it.
    if (lstat(path.c_str(), &info) != 0)
      continue;
    if (S_ISDIR(info.st_mode))
      walkFiles(path, visit);
    else
      visit(path, info);
  }
  closedir(directory);
}

// Every regular, singly linked file below folder.
void collectFiles(const std::string &folder, std::vector<std::string> &files) {
  walkFiles(folder, [&](const std::string &path, const struct stat &info) {
    // A link count above one means that another name shares the data, and later writes to the
    // moved file would change that one too.
    if (S_ISREG(info.st_mode) && info.st_nlink == 1)
      files.push_back(path);
  });
}

// The size (what it takes on disk, or its length when larger) and count of the files below
// folder.
void measure(const std::string &folder, std::uint64_t &bytes, int &files) {
  walkFiles(folder, [&](const std::string &, const struct stat &info) {
    // Links and special files count too, not just those that can be moved.
    ++files;
    // st_blocks counts units of 512 bytes. A 1-byte file holding 8 blocks counts as 4096, while a
    // sparse file counts with its full length.
    bytes += std::max(static_cast<std::uint64_t>(info.st_blocks) * 512,
                      static_cast<std::uint64_t>(info.st_size));
  });
}

// Why unpacking that much from an archive of that size is refused; none when it is within the
// limits.
SafeExtract::Refusal overLimits(std::uint64_t bytes, int files, std::uint64_t archiveSize,
                                const SafeExtract::Limits &limits) {
  // The first limit passed is the one reported; a value equal to totalBytes or files still passes.
  if (bytes > limits.totalBytes)
    return SafeExtract::Refusal::tooLarge;
  if (files > limits.files)
    return SafeExtract::Refusal::tooManyFiles;
  // The division rounds down: with a ratio of 200, a 10000-byte archive may give 1999999 bytes
  // (199) but not 2000000 (200). An archive size of 0 is taken as 1 to avoid dividing by zero.
  if (bytes > limits.ratioFloor && bytes / std::max<std::uint64_t>(archiveSize, 1) >= limits.ratio)
    return SafeExtract::Refusal::ratio;
  return SafeExtract::Refusal::none;
}

std::string describe(SafeExtract::Refusal refusal, const SafeExtract::Limits &limits) {
  switch (refusal) {
  case SafeExtract::Refusal::tooLarge:
    return "it would unpack to more than " + std::to_string(limits.totalBytes) + " bytes";
  case SafeExtract::Refusal::tooManyFiles:
    return "it holds more than " + std::to_string(limits.files) + " files";
  case SafeExtract::Refusal::ratio:
    return "it would unpack to " + std::to_string(limits.ratio) +
           " times its size or more (a zip bomb)";
  default:
    return std::string();
  }
}

// The entry of folder whose name equals name ignoring case, or "".
std::string existingEntry(const std::string &folder, const std::string &name) {
  // Linux would keep "A.TXT" and "a.txt" side by side, where DOS names are the same.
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
  // The list is complete before the first rename, so the moves do not disturb the folder walk.
  collectFiles(from, files);
  for (const std::string &path : files) {
    // Files from different folders can share a plain name: the later one then replaces the earlier
    // with overwrite, and is skipped without it.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string existing = existingEntry(to, name);
    if (!existing.empty()) {
      struct stat info;
      // An existing folder is never replaced, even with overwrite.
      if (!overwrite || lstat(existing.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        continue;
      // rename replaces only an exactly equal name, so an entry differing in case has to go first.
      // For a link, this removes the link and not what it points to.
      unlink(existing.c_str());
    }
    if (rename(path.c_str(), (to + "/" + name).c_str()) == 0)
      moved.push_back(name);
  }
  return moved;
}

std::string SafeExtract::callerText(Refusal refusal, const Limits &limits) {
  switch (refusal) {
  case Refusal::none:
    return std::string();
  case Refusal::notAnArchive:
    return "\x01The upload is not an archive that can be unpacked.\n";
  case Refusal::unsafeEntries:
    return "\x01The upload was refused: it holds unsafe file names or links.\n";
  case Refusal::tooLarge:
    // Whole megabytes, rounded down: 134217728 bytes are shown as 128.
    return "\x01The upload was refused: it would unpack to more than " +
           std::to_string(limits.totalBytes / (1024 * 1024)) + " MB.\n";
  case Refusal::tooManyFiles:
    return "\x01The upload was refused: it holds more than " + std::to_string(limits.files) +
           " files.\n";
  case Refusal::ratio:
    return "\x01The upload was refused: it would unpack to " + std::to_string(limits.ratio) +
           " times its size or more.\n";
  case Refusal::failed:
    return "\x01The upload could not be unpacked: it is damaged or locked with a password.\n";
  }
  return std::string();
}

SafeExtract::Result SafeExtract::extract(const std::string &archive, ArchiveScan::Kind kind,
                                         const std::string &target, bool overwrite,
                                         int timeoutSeconds, const Limits &limits) {
  Result result;
  std::string error;
  std::vector<ArchiveScan::Entry> entries;
  if (!ArchiveScan::entries(archive, kind, entries, error)) {
    result.message = error;
    result.refusal = Refusal::notAnArchive;
    return result;
  }
  if (!ArchiveScan::isSafe(archive, kind, error)) {
    result.message = error;
    result.refusal = Refusal::unsafeEntries;
    return result;
  }
  struct stat archiveInfo;
  // If the size cannot be read it becomes 0, which makes the ratio check as strict as it can be.
  std::uint64_t archiveSize = stat(archive.c_str(), &archiveInfo) == 0
                                  ? static_cast<std::uint64_t>(archiveInfo.st_size)
                                  : 0;
  std::uint64_t listedBytes = 0;
  int listedFiles = 0;
  for (const ArchiveScan::Entry &entry : entries) {
    listedBytes += entry.size;
    listedFiles += entry.isFolder ? 0 : 1;
  }
  result.refusal = overLimits(listedBytes, listedFiles, archiveSize, limits);
  if (result.refusal != Refusal::none) {
    result.message = "refused before unpacking: " + describe(result.refusal, limits);
    return result;
  }
  // Lying inside the target keeps staging on the same file system, which rename needs. mkdtemp
  // fills in the X characters in place, so pattern then holds the real name.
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
  // The extra byte lets a single file grow just past the total, where the measurement sees it as
  // too large.
  options.fileSizeLimit = limits.totalBytes + 1;
  // The headers may lie: what the archiver writes is measured while it runs.
  Refusal during = Refusal::none;
  // Runs repeatedly inside ProcessRunner::run, which reports only that it stopped the program; the
  // reason is kept in during.
  options.stopWhen = [&] {
    std::uint64_t bytes = 0;
    int files = 0;
    measure(staging, bytes, files);
    during = overLimits(bytes, files, archiveSize, limits);
    return during != Refusal::none;
  };
  ProcessRunner::Result run = ProcessRunner::run(unpackCommand(kind, absoluteArchive), options);
  result.exitCode = run.exitCode;
  result.message = run.output;
  // Also catches an archiver that went over a limit and ended between two looks.
  if (during == Refusal::none && run.started && !run.timedOut) {
    // A file that reached the size limit ended the archiver; what is there counts once more.
    std::uint64_t bytes = 0;
    int files = 0;
    measure(staging, bytes, files);
    during = overLimits(bytes, files, archiveSize, limits);
    if (during == Refusal::none && run.exitCode != 0 && bytes >= limits.totalBytes)
      during = Refusal::tooLarge;
  }
  // Any nonzero exit status, even for a mere warning, means that nothing is moved.
  result.ok = run.started && !run.timedOut && run.exitCode == 0 && during == Refusal::none;
  if (result.ok)
    result.files = moveFiles(staging, target, overwrite);
  std::error_code ignored;
  // With an error code argument a failed removal does not throw, and the result stays as it is.
  std::filesystem::remove_all(staging, ignored);
  // A passed limit takes precedence over the other reasons and replaces the archiver's output in
  // the message.
  if (during != Refusal::none) {
    result.refusal = during;
    result.message = "stopped while unpacking: " + describe(during, limits);
  } else if (!run.started) {
    result.message = "the unpacker could not be started: " + run.output;
  } else if (run.timedOut) {
    result.message = "the unpacker took too long and was stopped";
  }
  // Covers a failed start, a timeout and a nonzero exit; in the last case the message stays the
  // archiver's own output.
  if (!result.ok && result.refusal == Refusal::none)
    result.refusal = Refusal::failed;
  return result;
}
