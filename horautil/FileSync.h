#pragma once

#include <string>

// Forcing written data to the disk, so that a file put in place by a rename
// is complete even after a crash.
namespace FileSync {

// Syncs the data of an open Linux handle; 0 or the negated errno.
int syncHandle(int handle);
// Starts writing a range of an open handle's data to the disk without
// waiting for it, so that a later syncHandle() has less left to wait for.
// 0 or the negated errno.
int startWriteback(int handle, long long offset, long long length);
// Gives the file of handle `to` the owner, group and permission bits of the
// file of handle `from`, so a replacement keeps the access the sysop set up.
// 0, or the negated errno (EPERM when this process may not give the file
// that owner or group).
int keepOwnerAndMode(int from, int to);
// Syncs a directory's entries (after a rename in it); 0 or the negated errno.
int syncDirectory(const std::string &linuxDirectory);

} // namespace FileSync
