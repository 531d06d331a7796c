#pragma once
// Finds the drop file a board left for the door. Given a file, that file; given a folder, the
// first of DOOR32.SYS, DOOR.SYS, DORINFOn.DEF (n the node, as a digit or a letter from A for 10),
// DORINFO1.DEF, any other DORINFOx.DEF and CHAIN.TXT that exists in it, letter case ignored.
#include <string>

class DropFileLocator {
public:
  // The Linux path of the drop file, or empty with a sentence in error.
  static std::string find(const std::string &fileOrFolder, int node, std::string &error);
  // Reads the whole file; false with a sentence in error.
  static bool read(const std::string &path, std::string &text, std::string &error);
};
