/*
 * Turns the path given for the drop file into one file and loads its text for the parser. find()
 * takes a file as it is; for a folder it lists the names once and tries the known ones in order of
 * preference against that list. read() then loads the file found, with a limit on its size.
 */
#include "host/connections/door/DropFileLocator.h"

#include "host/connections/door/DropFileParser.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A folder that cannot be opened gives an empty list, so find() ends with its message that no drop
// file is there.
std::vector<std::string> namesIn(const std::string &folder) {
  std::vector<std::string> names;
  DIR *directory = opendir(folder.c_str());
  if (directory == nullptr)
    return names;
  while (dirent *entry = readdir(directory))
    names.emplace_back(entry->d_name);
  closedir(directory);
  return names;
}

// Node 9 gives DORINFO9.DEF, 10 gives DORINFOA.DEF and 35 gives DORINFOZ.DEF. Other numbers, such
// as 0 for a node not given, have no name, and find() passes over the empty string.
std::string dorInfoName(int node) {
  if (node < 1 || node > 35)
    return std::string();
  char x = node < 10 ? static_cast<char>('0' + node) : static_cast<char>('A' + node - 10);
  return std::string("DORINFO") + x + ".DEF";
}

bool isRegularFile(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string DropFileLocator::find(const std::string &fileOrFolder, int node, std::string &error) {
  struct stat info {};
  if (stat(fileOrFolder.c_str(), &info) != 0) {
    error = "the drop file " + fileOrFolder + " does not exist";
    return std::string();
  }
  if (!S_ISDIR(info.st_mode))
    return fileOrFolder;

  std::vector<std::string> names = namesIn(fileOrFolder);
  // Linux can hold several names that differ only in case. Without an exact match the last one
  // listed is taken, and only if it is a regular file.
  auto present = [&](const std::string &wanted) -> std::string {
    std::string match;
    for (const std::string &name : names)
      if (strcasecmp(name.c_str(), wanted.c_str()) == 0) {
        if (name == wanted)
          return fileOrFolder + "/" + name; // an exact match wins
        match = fileOrFolder + "/" + name;
      }
    return match.empty() || !isRegularFile(match) ? std::string() : match;
  };
  std::vector<std::string> order = {"DOOR32.SYS", "DOOR.SYS", dorInfoName(node), "DORINFO1.DEF"};
  for (const std::string &wanted : order)
    if (!wanted.empty())
      if (std::string path = present(wanted); !path.empty())
        return path;
  // Reached when neither the node's own file nor DORINFO1.DEF was found; the first in the folder's
  // listing order wins, still ahead of CHAIN.TXT.
  for (const std::string &name : names)
    if (DropFileParser::formatOfName(name) == DropFormat::DorInfo &&
        isRegularFile(fileOrFolder + "/" + name))
      return fileOrFolder + "/" + name;
  if (std::string path = present("CHAIN.TXT"); !path.empty())
    return path;
  error = "no DOOR32.SYS, DOOR.SYS, DORINFOx.DEF or CHAIN.TXT in " + fileOrFolder;
  return std::string();
}

bool DropFileLocator::read(const std::string &path, std::string &text, std::string &error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the drop file " + path + ": " + std::strerror(errno);
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A drop file is a few hundred bytes; anything huge is not one.
  if (text.size() > 64 * 1024) {
    error = "the drop file " + path + " is far too large to be one";
    return false;
  }
  return true;
}
