#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Linux system calls of the common library, each wrapped once. Paths are
// Linux paths (the DOS layer, common/DosPath.h, sits above). Every call
// returns a non-negative result on success and the negated errno on failure;
// EINTR is retried inside.
namespace System {

// Open flags as for open(2); O_CLOEXEC is always added. Returns the handle.
int open(const std::string &path, int flags, int permissions = 0644);
int close(int handle);
// Bytes moved; 0 from read at the end of the file.
std::int64_t read(int handle, void *buffer, std::size_t count);
std::int64_t write(int handle, const void *buffer, std::size_t count);
// New position, from the start (0), the current position (1) or the end (2).
std::int64_t seek(int handle, std::int64_t offset, int whence);
int truncate(int handle, std::int64_t length);

struct FileStatus {
  bool exists = false;
  bool isDirectory = false;
  bool isRegular = false;
  bool isWritable = false; // the owner's write permission bit
  std::int64_t size = 0;
  std::int64_t modified = 0; // seconds since 1970
  // Nanoseconds of the last change of the entry (for a folder: of its names).
  std::int64_t changedNanoseconds = 0;
  // Which file it is: two names or handles of one file have the same pair.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
// Status of the entry itself (symbolic links followed).
int status(const std::string &path, FileStatus &out);
int fileStatus(int handle, FileStatus &out);

// Open-file-description byte-range locks (fcntl F_OFD_*): type is
// lockRead, lockWrite or unlock. setLock never waits: a conflicting lock of
// another open file description gives -EAGAIN.
enum LockType { lockRead, lockWrite, unlock };
int setLock(int handle, std::int64_t start, std::int64_t length, LockType type);
// Whether another open file description holds a lock that would conflict
// with a lock of this type on the range: 1 yes, 0 no, or -errno.
int testLock(int handle, std::int64_t start, std::int64_t length, LockType type);
// Whole-file exclusive lock of this open file description (flock), waiting
// for it; released by unlockFile or closing.
int lockFile(int handle);
// The same without waiting: -EWOULDBLOCK when another holds it.
int tryLockFile(int handle);
// Whole-file shared lock (flock) without waiting: -EWOULDBLOCK when another holds the exclusive
// lock. Any number of open file descriptions may share it.
int tryShareFile(int handle);
int unlockFile(int handle);

// The path with every symbolic link on the way followed (realpath(3)).
int resolveLinks(const std::string &path, std::string &resolved);
int removeFile(const std::string &path);
int rename(const std::string &from, const std::string &to);
int makeDirectory(const std::string &path);
int removeDirectory(const std::string &path);
// The names in a directory, without "." and "..", in no particular order.
int listDirectory(const std::string &path, std::vector<std::string> &names);
// The current working directory.
std::string currentDirectory();
// The value of an environment variable; false when it is not set.
bool environment(const char *name, std::string &value);

// A monotonic clock in milliseconds and a sleep.
std::int64_t monotonicMilliseconds();
void sleepMilliseconds(int milliseconds);
// The local broken-down time of seconds since 1970.
struct LocalClock {
  int year, month, day, hour, minute, second;
};
LocalClock localTime(std::int64_t secondsSince1970);

} // namespace System
