/*
 * Finds and reads the files needed before a module runs: the configuration record, the level rows
 * and the module itself. Lookups by bare name go through pathIn, which yields a path whether or
 * not the entry exists, so callers test the result by opening it or with isFile. Failures come
 * back as false or an empty result.
 */
#include "host/core/HostFiles.h"

#include "common/DosPath.h"

#include <cctype>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HostFiles {

namespace {

bool isFile(const std::string &path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string programFolder() {
  char buffer[4096];
  // readlink writes no closing zero, so the string is built from the count it returns.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0)
    return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string pathIn(const std::string &folder, const std::string &name) {
  std::string entry;
  return folder + "/" + (DosPath::findEntry(folder, name, entry) ? entry : name);
}

bool readConfig(const std::string &linuxPath, std::array<uint8_t, 2000> &record,
                std::string &error) {
  std::ifstream in(linuxPath, std::ios::binary);
  if (!in) {
    error = linuxPath + ": no configuration file";
    return false;
  }
  in.read(reinterpret_cast<char *>(record.data()), record.size());
  if (in.gcount() != static_cast<std::streamsize>(record.size())) {
    error = linuxPath + ": the configuration record is short";
    return false;
  }
  return true;
}

std::vector<uint8_t> readLevelRows(const std::string &linuxPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  std::vector<uint8_t> rows;
  if (!in)
    return rows;
  rows.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A partial row at the end is cut off: 60 bytes leave 56, two rows.
  rows.resize(rows.size() / 28 * 28);
  return rows;
}

std::string findModule(const std::string &name, const std::string &bbsDirectory) {
  if (name.empty())
    return std::string();
  // A name with a slash is taken as a path: no folder is searched, no suffix added and letter case
  // counts.
  if (name.find('/') != std::string::npos)
    return isFile(name) ? name : std::string();
  // The size test keeps the pointer inside the name; a bare ".so" counts as having no suffix.
  bool hasSuffix = name.size() > 3 && strcasecmp(name.c_str() + name.size() - 3, ".so") == 0;
  std::string file = hasSuffix ? name : name + ".so";
  std::string here = programFolder();
  for (const std::string &folder : {bbsDirectory, here + "/../modules", here + "/modules"}) {
    // When the program's folder is unknown, here is empty and these paths would wrongly start at
    // the root.
    if (folder.empty() || folder == "/../modules" || folder == "/modules")
      continue;
    std::string candidate = pathIn(folder, file);
    if (isFile(candidate))
      return candidate;
  }
  return std::string();
}

std::string moduleDosPath(const std::string &linuxPath) {
  char resolved[4096];
  // Links and relative parts are resolved before the drive lookup; if that fails, the path is used
  // as given.
  std::string absolute = realpath(linuxPath.c_str(), resolved) != nullptr ? resolved : linuxPath;
  std::string dos;
  if (DosPath::toDos(absolute, dos))
    return dos;
  size_t slash = absolute.rfind('/');
  std::string file = slash == std::string::npos ? absolute : absolute.substr(slash + 1);
  for (char &c : file)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Off the mapped drives, /opt/mods/Game.so becomes C:\GAME.SO.
  return "C:\\" + file;
}

} // namespace HostFiles
