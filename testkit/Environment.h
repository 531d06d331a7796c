#pragma once
// Scoped changes of the process's surroundings for one test: an environment variable, the drive
// map (TVX_DRIVES) and the working folder, each put back as it was when the object goes.
#include <string>

class ScopedVariable {
public:
  // Sets name to value for the scope.
  ScopedVariable(const std::string &name, const std::string &value);
  // Removes name for the scope.
  explicit ScopedVariable(const std::string &name);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable &) = delete;
  ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// TVX_DRIVES for the scope: drive C: is the folder, then the other drives as given
// ("D=/some/where;E=...").
class DriveMapping {
public:
  explicit DriveMapping(const std::string &driveC, const std::string &otherDrives = "");
  DriveMapping(const DriveMapping &) = delete;
  DriveMapping &operator=(const DriveMapping &) = delete;

private:
  ScopedVariable variable_;
};

// The working folder for the scope (the message writer and the host's editor exchange MsgInf
// and MsgTmp there). A folder that cannot be entered fails the test.
class WorkingFolder {
public:
  explicit WorkingFolder(const std::string &folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder &) = delete;
  WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
  std::string previous_;
};
