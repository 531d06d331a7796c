/*
 * Decides whether an opener may share a file by testing and taking locks on the reserved bytes.
 * join does it in one guarded step: take the whole-file lock, test the bytes that conflict, hold
 * its own, release the guard. A refused opener for which waitsWhenRefused is true can call
 * markWaiting on a second handle and try join again with passMarks set, since its own mark would
 * otherwise refuse it.
 */
#include "common/FileSharing.h"

#include <cerrno>

#include "common/DosError.h"
#include "common/System.h"

namespace {

constexpr int guardAttempts = 500;

enum ReservedByte {
  readersByte = 0,
  writersByte = 1,
  denyReadByte = 2,
  denyWriteByte = 3,
  waitToDenyReadByte = 4,
  waitToDenyWriteByte = 5,
};

// Whether another open file description holds the reserved byte.
int heldByOthers(int handle, ReservedByte byte) {
  // Tests for a write lock because holders keep read locks, which conflict with a write lock but
  // not with each other. Locks of this same description do not count.
  return System::testLock(handle, FileSharing::reservedBase + byte, 1, System::lockWrite);
}

int hold(int handle, ReservedByte byte) {
  return System::setLock(handle, FileSharing::reservedBase + byte, 1, System::lockRead);
}

} // namespace

namespace {

bool deniesReading(int sharing) {
  return sharing == 0x10 || sharing == 0x30;
}

bool deniesWriting(int sharing) {
  return sharing == 0x10 || sharing == 0x20;
}

} // namespace

bool FileSharing::waitsWhenRefused(int sharing) {
  return deniesReading(sharing) || deniesWriting(sharing);
}

int FileSharing::markWaiting(int handle, int sharing) {
  const struct {
    bool wanted;
    ReservedByte byte;
  } marks[] = {{deniesReading(sharing), waitToDenyReadByte},
               {deniesWriting(sharing), waitToDenyWriteByte}};
  for (const auto &mark : marks) {
    if (!mark.wanted)
      continue;
    int held = hold(handle, mark.byte);
    if (held < 0)
      return dosErrorFromErrno(-held);
  }
  return dosOk;
}

int FileSharing::join(int handle, int access, int sharing, bool passMarks) {
  bool reads = access == 0 || access == 2;
  bool writes = access == 1 || access == 2;
  bool deniesRead = deniesReading(sharing);
  bool deniesWrite = deniesWriting(sharing);

  // The guard is held only for the few calls below; another opener that
  // keeps it longer (a program of its own using flock) counts as a conflict,
  // which the open retries.
  int result = System::tryLockFile(handle);
  // 500 tries one millisecond apart give the guard's holder at least about half a second.
  for (int attempt = 0; result == -EWOULDBLOCK && attempt < guardAttempts; ++attempt) {
    System::sleepMilliseconds(1);
    result = System::tryLockFile(handle);
  }
  if (result == -EWOULDBLOCK)
    return dosAccessDenied;
  if (result < 0)
    return dosErrorFromErrno(-result);

  struct Check {
    bool wanted;
    ReservedByte byte;
  };
  // Example: access 2 with sharing 0x20 tests bytes 2, 3 and 1, and also 4 and 5 without
  // passMarks; it then holds 0, 1 and 3.
  const Check checks[] = {
      {reads, denyReadByte},
      {writes, denyWriteByte},
      {deniesRead, readersByte},
      {deniesWrite, writersByte},
      {reads && !passMarks, waitToDenyReadByte},
      {writes && !passMarks, waitToDenyWriteByte},
  };
  int error = dosOk;
  for (const Check &check : checks) {
    if (!check.wanted)
      continue;
    int held = heldByOthers(handle, check.byte);
    if (held != 0) {
      error = held > 0 ? dosAccessDenied : dosErrorFromErrno(-held);
      break;
    }
  }

  const Check holds[] = {
      {reads, readersByte},
      {writes, writersByte},
      {deniesRead, denyReadByte},
      {deniesWrite, denyWriteByte},
  };
  for (const Check &check : holds) {
    if (error != dosOk || !check.wanted)
      continue;
    int held = hold(handle, check.byte);
    if (held < 0)
      error = dosErrorFromErrno(-held);
  }
  if (error != dosOk) {
    // Gives back whatever was taken before the failure while the guard is still held, so the next
    // opener to get the guard finds no half-recorded mode. Bytes 4 and 5 are outside this range.
    System::setLock(handle, reservedBase, 4, System::unlock);
  }
  System::unlockFile(handle);
  return error;
}
