/*
 * Finds the bank's directory from the environment or the program's path and brings it into one
 * form.
 */
#include "bank/HomeDirectory.h"

#include <cstdlib>

String homeDirectory(const char *programPath) {
  String directory;
  const char *fromEnvironment = std::getenv("HORAVEX");
  // A variable set to an empty text still counts as set.
  if (fromEnvironment != nullptr) {
    directory = fromEnvironment;
  } else {
    directory = programPath;
    // Stays -1 without a separator, so removal then starts at index 0.
    int cut = -1;
    for (int i = 0; i < directory.length(); ++i)
      if (directory[i] == '\\' || directory[i] == '/')
        cut = i;
    directory.remove(cut + 1, 0);
  }
  directory.addBackslash();
  directory.capitalise();
  return directory;
}
