/*
 * Builds the nine lines in memory, writes them to a work file beside the target and renames that
 * over it, so a reader finds the old file or the complete new one.
 */
#include "host/connections/door/ModUserFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

std::string ModUserFile::text(int level, int minutesAdded) {
  std::string lines = "\r\n";              // 1 credits
  lines += std::to_string(level) + "\r\n"; // 2 security level
  for (int line = 3; line <= 8; ++line)    // 3-8, expiry on 8
    lines += "\r\n";
  // A negative sum carries its minus sign, a positive one no plus: -30 gives "-30", 15 gives "15".
  lines += std::to_string(minutesAdded) + "\r\n"; // 9 minutes added
  return lines;
}

bool ModUserFile::write(const std::string &folder, int level, int minutesAdded,
                        std::string &error) {
  std::string path = folder + "/" + fileName;
  // The process number keeps two doors off each other's work file; staying in the same folder
  // keeps the rename within one file system.
  std::string work = path + ".tmp" + std::to_string(getpid());
  std::string bytes = text(level, minutesAdded);
  FILE *file = std::fopen(work.c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved at once, since fclose and remove may overwrite errno before the sentence is built.
  int failure = errno;
  // fclose flushes the buffer, so a full disk may show only here; a failed fwrite keeps its own
  // errno.
  if (file != nullptr && std::fclose(file) != 0 && written) {
    written = false;
    failure = errno;
  }
  if (written && std::rename(work.c_str(), path.c_str()) != 0) {
    written = false;
    failure = errno;
  }
  if (!written) {
    std::remove(work.c_str());
    error = "cannot write " + path + ": " + std::strerror(failure);
  }
  return written;
}
