/*
 * Finds the host's directory, formats the program banner and reads a fixed block of 2000 bytes
 * from the configuration file. The load must succeed before the directory is taken from that
 * block, which is all zeros until then.
 */
#include "horautil/PendingCommon.h"

#include <cstdlib>

#include "common/DataFile.h"

String systemDirectory(const char *programPath) {
  String directory;
  const char *names[] = {"TALVENIX", "TX", "RA"};
  const char *value = nullptr;
  // The first variable that is set wins, even when a later one is set as well.
  for (const char *name : names) {
    value = std::getenv(name);
    if (value != nullptr)
      break;
  }
  if (value != nullptr) {
    directory = value;
  } else {
    directory = programPath;
    // Ends as the index of the last separator of either kind, 8 for C:\TOOLS\X.EXE; -1 makes the
    // cut start at 0.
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

String makeBanner(const char *name, const char *version, const char *description,
                  const char *notice) {
  String first(name);
  first += " version ";
  first += version;
  first += ". ";
  first += description;
  first += ".";
  first.justify(2, 79);
  String second(notice);
  second.justify(2, 79);
  return first + "\n" + second + "\n" + String('\xc4', 79);
}

String stdoutSpin() {
  return String();
}

HostConfig::HostConfig(const char *directory, const char *fileName) {
  name_ = directory;
  name_.addBackslash();
  name_ += fileName;
  name_.capitalise();
}

bool HostConfig::load() {
  DataFile file;
  if (!file.open(name_.text(), 0, 4096))
    return false;
  // A file shorter than 2000 bytes counts as unreadable.
  bool ok = file.read(bytes_, 2000) == 2000;
  file.close();
  return ok;
}

String HostConfig::userFileDirectory() const {
  // One byte more than the 1761 that can be copied, so the text ends in a zero even when the block
  // holds none.
  char text[2000 - 0xEF + 1] = {};
  for (int i = 0; i < 2000 - 0xEF && bytes_[0xEF + i] != 0; ++i)
    text[i] = static_cast<char>(bytes_[0xEF + i]);
  return String(text);
}
