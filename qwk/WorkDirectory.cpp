/*
 * Keeps the path text of the work directory: setBase comes first, then make, with remove last,
 * while withBackslash lets file, holds and empty work before make as well.
 */
#include "qwk/WorkDirectory.h"

#include "common/DosPath.h"
#include "common/FileFinder.h"

#include <vector>

void WorkDirectory::setBase(const char *baseDirectory) {
  path_ = String(baseDirectory) + name;
}

void WorkDirectory::make() {
  DosPath::makeDirectory(path_.text());
  path_.addBackslash();
}

String WorkDirectory::withBackslash() const {
  String path(path_);
  path.addBackslash();
  return path;
}

void WorkDirectory::empty() const {
  String directory = withBackslash();
  // The names are gathered first so that deleting does not disturb the running search.
  std::vector<String> names;
  FileFinder finder;
  for (bool found = finder.findFirst((directory + "*.*").text()); found; found = finder.findNext())
    names.push_back(finder.fileName());
  for (const String &fileName : names)
    DosPath::removeFile((directory + fileName).text());
}

void WorkDirectory::remove() {
  empty();
  path_.removeLast('\\');
  DosPath::removeDirectory(path_.text());
}

String WorkDirectory::file(const char *fileName) const {
  return withBackslash() + fileName;
}

bool WorkDirectory::holds(const char *fileName) const {
  return DosPath::exists(file(fileName).text());
}
