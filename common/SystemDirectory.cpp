/*
 * Finds the system directory from the environment or the program path and brings it into one form,
 * ending in a separator.
 */
#include "common/SystemDirectory.h"

#include <string>

#include "common/System.h"

String systemDirectory(const char *programPath) {
  String directory;
  bool found = false;
  for (const char *name : {"TALVENIX", "TX", "RA"}) {
    std::string value;
    if (System::environment(name, value) && !value.empty()) {
      directory = value.c_str();
      found = true;
      break;
    }
  }
  if (!found) {
    directory = programPath;
    int end = directory.length();
    // Stops just past the last separator: C:\TX\MAIN.EXE gives end 6, which keeps C:\TX\.
    while (end > 0 && directory[end - 1] != '\\' && directory[end - 1] != '/')
      --end;
    directory.remove(end, 0);
    // A bare program name lies in the current directory, not in the root.
    if (directory.isEmpty())
      directory = ".";
  }
  if (directory.lastChar() != '\\' && directory.lastChar() != '/')
    directory.append('\\');
  directory.capitalise();
  return directory;
}
