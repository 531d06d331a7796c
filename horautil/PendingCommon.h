#pragma once
// Stand-ins for common pieces that are being written now; removed when they land.
#include "common/String.h"

String systemDirectory(const char *programPath);
String makeBanner(const char *name, const char *version, const char *description,
                  const char *notice);
String stdoutSpin();

class HostConfig {
public:
  HostConfig(const char *directory, const char *fileName);
  bool load();
  const String &name() const { return name_; }
  String userFileDirectory() const;

private:
  String name_;
  unsigned char bytes_[2000] = {};
};
