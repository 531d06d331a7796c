#pragma once
// The kit's temporary drive C: for one test, with the BBS's base folder C:\BBS\ and system folder
// C:\TX\ made.
#include <filesystem>
#include <string>

#include "testkit/TempDrive.h"

class TestFolder : public TempDrive {
public:
  TestFolder() : TempDrive("qwk_test") {
    makeFolder("BBS");
    makeFolder("TX");
  }
  std::filesystem::path path(const std::string &relative) const {
    return std::filesystem::path(TempDrive::path()) / relative;
  }
};
