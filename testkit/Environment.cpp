/*
 * Saves a piece of process-wide state on construction and restores it on destruction, so
 * overlapping objects for the same state must go in reverse order.
 */
#include "testkit/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// The delegated constructor saves the old value before the new one is set.
ScopedVariable::ScopedVariable(const std::string &name, const std::string &value)
    : ScopedVariable(name) {
  ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedVariable::ScopedVariable(const std::string &name) : name_(name) {
  const char *old = std::getenv(name_.c_str());
  // Kept apart from old_, because a variable set to an empty text must come back empty, not unset.
  had_ = old != nullptr;
  if (had_)
    old_ = old;
  ::unsetenv(name_.c_str());
}

ScopedVariable::~ScopedVariable() {
  if (had_)
    ::setenv(name_.c_str(), old_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

// "/a" with "D=/b" gives "C=/a;D=/b".
DriveMapping::DriveMapping(const std::string &driveC, const std::string &otherDrives)
    : variable_("TVX_DRIVES", "C=" + driveC + (otherDrives.empty() ? "" : ";" + otherDrives)) {}

WorkingFolder::WorkingFolder(const std::string &folder) {
  std::error_code error;
  previous_ = std::filesystem::current_path(error).string();
  std::filesystem::current_path(folder, error);
  if (error)
    ADD_FAILURE() << "cannot work in " << folder << ": " << error.message();
}

WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  // Empty when the old folder could not be read.
  if (!previous_.empty())
    std::filesystem::current_path(previous_, ignored);
}
