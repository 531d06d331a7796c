#pragma once
// A temporary folder mapped as drive C: (TVX_DRIVES) for one test, with other drives after it
// when given ("D=/some/where"); the map is put back and the folder removed when the object goes.
#include <string>

#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

class TempDrive : public TempFolder {
public:
  explicit TempDrive(const std::string &prefix = "tvx-drive", const std::string &otherDrives = "")
      : TempFolder(prefix), drives_(path(), otherDrives) {}

private:
  DriveMapping drives_;
};
