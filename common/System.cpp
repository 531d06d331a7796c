/*
 * Turns Linux file, lock, directory, environment and clock calls into plain functions that keep no
 * state of their own. A handle from open goes to the read, write, seek, status and lock functions
 * until close ends it. Failures of the file and directory calls pass through failure(), which
 * reads errno at once. Two lock families stand side by side: byte ranges through fcntl and whole
 * files through flock, both tied to the open file description.
 */
#include "common/System.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace System {

namespace {

// Must run directly after the failed call, since any library call in between may overwrite errno.
int failure() {
  return -errno;
}

// Runs the call again when a signal broke it off before it did anything. The call must therefore
// be repeatable with the same arguments.
template <typename Call> auto retryInterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

void fill(const struct stat &info, FileStatus &out) {
  out.exists = true;
  out.isDirectory = S_ISDIR(info.st_mode);
  out.isRegular = S_ISREG(info.st_mode);
  out.isWritable = (info.st_mode & S_IWUSR) != 0;
  out.size = info.st_size;
  out.modified = info.st_mtime;
  // Widened to 64 bits before multiplying: 5 s and 20 ns give 5000000020. This is the inode change
  // time, so a change of permissions moves it while modified stays.
  out.changedNanoseconds =
      static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  out.device = info.st_dev;
  out.inode = info.st_ino;
}

} // namespace

// O_CLOEXEC keeps the handle from leaking into programs started by exec. The permissions count
// only when the flags create a file, and the umask reduces them.
int open(const std::string &path, int flags, int permissions) {
  int handle =
      retryInterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC, permissions); });
  return handle < 0 ? failure() : handle;
}

int close(int handle) {
  return ::close(handle) < 0 ? failure() : 0;
}

std::int64_t read(int handle, void *buffer, std::size_t count) {
  ssize_t result = retryInterrupted([&] { return ::read(handle, buffer, count); });
  return result < 0 ? failure() : result;
}

// May move fewer bytes than asked, so a caller that needs all of them must go on from the returned
// count.
std::int64_t write(int handle, const void *buffer, std::size_t count) {
  ssize_t result = retryInterrupted([&] { return ::write(handle, buffer, count); });
  return result < 0 ? failure() : result;
}

std::int64_t seek(int handle, std::int64_t offset, int whence) {
  int linuxWhence = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(handle, offset, linuxWhence);
  return result < 0 ? failure() : result;
}

int truncate(int handle, std::int64_t length) {
  return retryInterrupted([&] { return ::ftruncate(handle, length); }) < 0 ? failure() : 0;
}

int status(const std::string &path, FileStatus &out) {
  // Reset first, so after a failure exists is false and no old values remain.
  out = FileStatus();
  struct stat info;
  if (::stat(path.c_str(), &info) < 0)
    return failure();
  fill(info, out);
  return 0;
}

int fileStatus(int handle, FileStatus &out) {
  out = FileStatus();
  struct stat info;
  if (::fstat(handle, &info) < 0)
    return failure();
  fill(info, out);
  return 0;
}

namespace {

struct flock makeLock(std::int64_t start, std::int64_t length, LockType type) {
  struct flock lock = {};
  lock.l_type = type == lockRead ? F_RDLCK : type == lockWrite ? F_WRLCK : F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  // A length of 0 reaches from start to the end of the file, however far it grows.
  lock.l_len = length;
  lock.l_pid = 0; // required for open-file-description locks
  return lock;
}

} // namespace

int setLock(int handle, std::int64_t start, std::int64_t length, LockType type) {
  struct flock lock = makeLock(start, length, type);
  // A conflict may be reported as EACCES or EAGAIN; both become -EAGAIN, so callers test one
  // value.
  if (retryInterrupted([&] { return ::fcntl(handle, F_OFD_SETLK, &lock); }) < 0)
    return errno == EACCES ? -EAGAIN : failure();
  return 0;
}

int testLock(int handle, std::int64_t start, std::int64_t length, LockType type) {
  struct flock lock = makeLock(start, length, type);
  if (::fcntl(handle, F_OFD_GETLK, &lock) < 0)
    return failure();
  // F_OFD_GETLK overwrites the lock with the first conflicting one, or sets its type to F_UNLCK
  // when there is none.
  return lock.l_type == F_UNLCK ? 0 : 1;
}

int lockFile(int handle) {
  return retryInterrupted([&] { return ::flock(handle, LOCK_EX); }) < 0 ? failure() : 0;
}

int tryLockFile(int handle) {
  return retryInterrupted([&] { return ::flock(handle, LOCK_EX | LOCK_NB); }) < 0 ? failure() : 0;
}

// On a handle that already holds the exclusive lock this converts it to a shared one.
int tryShareFile(int handle) {
  return retryInterrupted([&] { return ::flock(handle, LOCK_SH | LOCK_NB); }) < 0 ? failure() : 0;
}

int unlockFile(int handle) {
  return ::flock(handle, LOCK_UN) < 0 ? failure() : 0;
}

int resolveLinks(const std::string &path, std::string &resolved) {
  char *result = ::realpath(path.c_str(), nullptr);
  if (result == nullptr)
    return failure();
  // realpath allocated the result, so it is copied and then freed. On failure resolved keeps its
  // old value.
  resolved = result;
  std::free(result);
  return 0;
}

int removeFile(const std::string &path) {
  return ::unlink(path.c_str()) < 0 ? failure() : 0;
}

// An existing file at the target is replaced in one step; a target on another file system fails
// with -EXDEV.
int rename(const std::string &from, const std::string &to) {
  return ::rename(from.c_str(), to.c_str()) < 0 ? failure() : 0;
}

int makeDirectory(const std::string &path) {
  return ::mkdir(path.c_str(), 0755) < 0 ? failure() : 0;
}

int removeDirectory(const std::string &path) {
  return ::rmdir(path.c_str()) < 0 ? failure() : 0;
}

int listDirectory(const std::string &path, std::vector<std::string> &names) {
  names.clear();
  DIR *directory = ::opendir(path.c_str());
  if (directory == nullptr)
    return failure();
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // must be zero beforehand.
  errno = 0;
  while (struct dirent *entry = ::readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  // Saved before closedir, which may change errno. After an error the names read so far stay in
  // the list.
  int error = errno;
  ::closedir(directory);
  return error != 0 ? -error : 0;
}

std::string currentDirectory() {
  char *path = ::getcwd(nullptr, 0);
  if (path == nullptr)
    return std::string();
  std::string result = path;
  std::free(path);
  return result;
}

bool environment(const char *name, std::string &value) {
  const char *text = std::getenv(name);
  if (text == nullptr)
    return false;
  value = text;
  return true;
}

std::int64_t monotonicMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void sleepMilliseconds(int milliseconds) {
  struct timespec span = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep writes the remaining time back into span, so an interrupted sleep resumes with the
  // rest. A negative time fails with EINVAL and ends the loop at once.
  while (::nanosleep(&span, &span) < 0 && errno == EINTR) {
  }
}

LocalClock localTime(std::int64_t secondsSince1970) {
  time_t seconds = static_cast<time_t>(secondsSince1970);
  struct tm parts = {};
  ::localtime_r(&seconds, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

} // namespace System
