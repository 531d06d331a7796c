#pragma once

#include <string>

// Forcing written data to the disk, so that a file put in place by a rename
// is complete even after a crash.
namespace FileSync {

// Syncs the data of an open Linux handle; 0 or the negated errno.
int syncHandle(int handle);
// Syncs a directory's entries (after a rename in it); 0 or the negated errno.
int syncDirectory(const std::string &linuxDirectory);

} // namespace FileSync
