/*
 * Turns one DOS archiver command line into a plan for the batch runner, without starting any
 * program itself. plan() recognises the program, splits options from arguments, resolves the
 * archive to a Linux path and checks it against the allowed folder tree. An unpack plan ends
 * there, while a pack plan goes on to expand the wildcards and build the argument list. The folder
 * test works on canonical paths, so symbolic links are followed before it decides. Nothing is kept
 * between calls, but plans depend on the files present when they are made, so each belongs right
 * before its own run.
 */
#include "host/batch/ArchiverShim.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "common/DosPath.h"

namespace {

std::string lower(std::string text) {
  for (char &c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "PKZIP.EXE" -> "pkzip".
std::string programName(const std::string &word) {
  // A folder in front of the name is kept, so "C:\UTIL\PKZIP" does not match any shim; only the
  // bare program name does.
  std::string name = lower(word);
  for (const char *suffix : {".exe", ".com"})
    if (name.size() > 4 && name.compare(name.size() - 4, 4, suffix) == 0)
      name.resize(name.size() - 4);
  return name;
}

// A lone "-" or "/" is too short to be an option and counts as an argument.
bool isOption(const std::string &word) {
  return word.size() >= 2 && (word[0] == '-' || word[0] == '/');
}

// Symbolic links and ".." are resolved by realpath, which fails for a path that does not exist;
// the empty result is how isInside() notices that.
std::string canonicalFolder(const std::string &path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The Linux path of a DOS path word seen from the current folder.
bool resolveWord(const std::string &word, const ArchiverShim::Folder &current, std::string &path,
                 std::string &error) {
  std::string dos;
  // With the current folder C:\BBS, "D:\X.ZIP" is taken as it stands, "\X.ZIP" becomes "C:\X.ZIP"
  // and "X.ZIP" becomes "C:\BBS\X.ZIP". In the root the folder already ends in a backslash, so no
  // second one is added.
  if (word.size() >= 2 && word[1] == ':')
    dos = word;
  else if (word[0] == '\\' || word[0] == '/')
    dos = current.dos.substr(0, 2) + word;
  else
    dos = current.dos + (current.dos.back() == '\\' ? "" : "\\") + word;
  DosPath::Resolved resolved;
  // Only the folder has to exist, because a pack command may name an archive that is still to be
  // created.
  if (DosPath::resolve(dos.c_str(), resolved) != 0 || !resolved.directoryExists) {
    error = "no such folder for " + word;
    return false;
  }
  path = resolved.linuxPath;
  return true;
}

// A dot counts only after the last separator: "..\QWK.DIR\PACK" has no extension, while "PACK."
// has one and gets nothing appended.
bool hasExtension(const std::string &word) {
  size_t slash = word.find_last_of("\\/:");
  size_t dot = word.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The plain files of the current folder that match the patterns, sorted, without the archive.
bool expandFiles(const std::vector<std::string> &patterns, const ArchiverShim::Folder &current,
                 const std::string &archive, std::vector<std::string> &files, std::string &error) {
  std::vector<std::string> names;
  DIR *directory = opendir(current.linux.c_str());
  if (directory == nullptr) {
    error = "cannot read the folder " + current.dos;
    return false;
  }
  while (dirent *entry = readdir(directory)) {
    std::string name = entry->d_name;
    std::string path = current.linux + "/" + name;
    struct stat info;
    // lstat does not follow links, so a symbolic link is left out even when it points to a plain
    // file. Names with a leading dot are skipped as well.
    if (name[0] == '.' || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    // An archive being updated in the same folder would otherwise match "*.*" and be added to
    // itself.
    if (strcasecmp(path.c_str(), archive.c_str()) == 0)
      continue;
    for (const std::string &pattern : patterns) {
      if (DosPath::matchesPattern(pattern.c_str(), name.c_str())) {
        names.push_back(name);
        // A file that matches several patterns is listed once.
        break;
      }
    }
  }
  closedir(directory);
  // readdir gives no particular order; sorting makes the order in the archive repeatable.
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    error = "no files to add";
    return false;
  }
  // The "./" in front keeps a file name that starts with "-" from being read as an option by the
  // archiver.
  for (const std::string &name : names)
    files.push_back("./" + name);
  return true;
}

} // namespace

bool ArchiverShim::isShim(const std::string &command) {
  std::string name = programName(command);
  return name == "pkzip" || name == "pkunzip" || name == "arj" || name == "pkpak" ||
         name == "pkunpak";
}

// For the root /bbs and the path /bbs/work/new.zip, where new.zip does not exist yet, the loop
// moves "/new.zip" into rest, canonicalises /bbs/work and joins the two again before comparing.
bool ArchiverShim::isInside(const std::string &path, const std::string &root) {
  std::string base = canonicalFolder(root);
  if (base.empty())
    return false;
  // The deepest part of the path that exists, made canonical, then the rest as spelt.
  std::string existing = path;
  std::string rest;
  while (!existing.empty() && canonicalFolder(existing).empty()) {
    size_t slash = existing.find_last_of('/');
    if (slash == std::string::npos)
      return false;
    std::string part = existing.substr(slash + 1);
    // In the part that does not exist, ".." cannot be resolved by realpath, so the path is refused
    // instead of being compared as text.
    if (part == "..")
      return false;
    rest = "/" + part + rest;
    existing = existing.substr(0, slash);
  }
  std::string full = canonicalFolder(existing.empty() ? "/" : existing) + rest;
  // The slash after the base matters: without it /bbs2 would count as lying inside /bbs.
  return full == base || full.compare(0, base.size() + 1, base + "/") == 0;
}

// When this returns false, the plan may be unchanged or half filled, so it must not be used.
bool ArchiverShim::plan(const std::vector<std::string> &words, const Folder &current,
                        const std::string &allowedRoot, Plan &plan, std::string &error) {
  if (words.empty() || !isShim(words[0])) {
    error = "only the archivers pkzip, pkunzip, arj, pkpak and pkunpak may run";
    return false;
  }
  if (!isInside(current.linux, allowedRoot)) {
    error = "the current folder lies outside the BBS";
    return false;
  }
  std::string program = programName(words[0]);
  std::vector<std::string> options;
  std::vector<std::string> arguments;
  size_t first = 1;
  std::string arjCommand;
  if (program == "arj") {
    if (words.size() < 2 || words[1].size() != 1) {
      error = "arj needs a command (a, m, u, f, e or x)";
      return false;
    }
    arjCommand = lower(words[1]);
    // The command is a single letter here, so the search gives either 0 or npos.
    if (arjCommand.find_first_of("amufex") != 0) {
      error = "arj " + words[1] + " is not supported";
      return false;
    }
    first = 2;
  }
  // Options count only before the first argument. A later "-m" lands in arguments, where packing
  // refuses it as a pattern and unpacking refuses it as a second argument.
  for (size_t i = first; i < words.size(); ++i)
    (isOption(words[i]) && arguments.empty() ? options : arguments).push_back(words[i]);
  if (arguments.empty()) {
    error = words[0] + ": no archive given";
    return false;
  }

  bool unpack =
      program == "pkunzip" || program == "pkunpak" || arjCommand == "e" || arjCommand == "x";
  // Starting from a fresh plan keeps files or flags of an earlier command from carrying over.
  plan = Plan();
  plan.action = unpack ? Plan::Action::unpack : Plan::Action::pack;
  plan.kind = (program == "pkzip" || program == "pkunzip") ? ArchiveScan::Kind::zip
              : program == "arj"                           ? ArchiveScan::Kind::arj
                                                           : ArchiveScan::Kind::arc;
  // Packing adds by default. Of several mode options the last one wins, so "pkzip -a -m" moves the
  // files.
  std::string mode = arjCommand.empty() ? "a" : arjCommand;
  for (const std::string &option : options) {
    std::string letter = lower(option.substr(1));
    bool known = false;
    if (program == "pkzip" || program == "pkpak") {
      known = letter == "a" || letter == "m" || letter == "u" || letter == "f";
      mode = letter;
    } else if (program == "pkunzip") {
      known = letter == "o" || letter == "n";
      plan.overwrite = letter == "o";
    } else if (program == "pkunpak") {
      // These switches are accepted but change nothing in the plan, and overwrite stays true.
      known = letter == "r" || letter == "o";
    } else {
      known = letter == "y" || letter == "e";
    }
    if (!known) {
      error = words[0] + ": option " + option + " is not supported";
      return false;
    }
  }

  std::string archiveWord = arguments[0];
  if (!hasExtension(archiveWord))
    archiveWord += plan.kind == ArchiveScan::Kind::zip   ? ".ZIP"
                   : plan.kind == ArchiveScan::Kind::arj ? ".ARJ"
                                                         : ".ARC";
  if (!resolveWord(archiveWord, current, plan.archive, error))
    return false;
  if (!isInside(plan.archive, allowedRoot)) {
    error = "the archive " + arguments[0] + " lies outside the BBS";
    return false;
  }

  if (unpack) {
    if (arguments.size() != 1) {
      error = words[0] + ": only whole archives are unpacked, into the current folder";
      return false;
    }
    // The archive must already be there as a plain file. The plan then carries no argv, as
    // SafeExtract does the unpacking from the archive path and kind.
    struct stat info;
    if (stat(plan.archive.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      error = "no archive " + arguments[0];
      return false;
    }
    return true;
  }

  std::vector<std::string> patterns(arguments.begin() + 1, arguments.end());
  if (patterns.empty())
    patterns.push_back("*.*");
  for (const std::string &pattern : patterns) {
    // A separator or a colon would reach outside the current folder, so such a pattern fails the
    // whole command.
    if (pattern.find_first_of("\\/:") != std::string::npos || isOption(pattern)) {
      error = words[0] + ": files are added from the current folder only (" + pattern + ")";
      return false;
    }
  }
  std::vector<std::string> files;
  if (!expandFiles(patterns, current, plan.archive, files, error))
    return false;
  if (plan.kind == ArchiveScan::Kind::zip) {
    struct stat archiveInfo;
    // Any existing entry at the archive path, even a dangling link, sends the job to the zip
    // command, which can add to an archive. Modes u and f go there in every case.
    plan.inHost = (mode == "a" || mode == "m") && lstat(plan.archive.c_str(), &archiveInfo) != 0;
    plan.move = mode == "m";
    // "./A.MSG" loses its first two characters and becomes the full path of A.MSG, as the host
    // writes the archive without changing its working folder.
    for (const std::string &file : files)
      plan.files.push_back(current.linux + "/" + file.substr(2));
    plan.argv = {"zip", "-q", "-j", "-X"};
    // Adding is what zip does by itself, so mode "a" needs no switch.
    if (mode != "a")
      plan.argv.push_back("-" + mode);
    plan.argv.push_back(plan.archive);
    plan.argv.push_back("--");
  } else if (plan.kind == ArchiveScan::Kind::arj) {
    plan.argv = {"arj", mode, "-y", "-e", plan.archive};
  } else {
    // arc takes its command and modifiers as one word, so moving gives "mwn".
    plan.argv = {"arc", mode + "wn", plan.archive};
  }
  plan.argv.insert(plan.argv.end(), files.begin(), files.end());
  return true;
}
