#pragma once
// The door's work directory QWK_WORK below the base directory: every packet file, the packet
// archive, the uploaded reply packet and the transfer log live here while the door runs.
#include "common/String.h"

class WorkDirectory {
public:
  static constexpr const char *name = "QWK_WORK";

  // The path text becomes the base directory followed by QWK_WORK (no trailing backslash yet).
  void setBase(const char *baseDirectory);
  // Makes the directory (a failure, for instance because it exists, is ignored), then makes the
  // path text end in a backslash.
  void make();
  // Deletes every file that matches *.* in the directory.
  void empty() const;
  // Empties the directory, removes the trailing backslash of the path text and the directory.
  void remove();

  // The path text: with a trailing backslash between make() and remove().
  const String &path() const { return path_; }
  // The path of a file in the directory.
  String file(const char *fileName) const;
  bool holds(const char *fileName) const;

private:
  String withBackslash() const;
  String path_;
};
