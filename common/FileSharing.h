#pragma once

#include <cstdint>

// DOS sharing modes between the openers of a file, in every process, built
// on open-file-description locks.
//
// Every open file description that takes part records its access and deny
// mode as shared (read) locks on four reserved bytes far beyond any data
// offset of the system (byte-range locks of the data use 32-bit offsets):
//
// | offset            | held by openers that ... |
// |-------------------|--------------------------|
// | reservedBase + 0  | read the file            |
// | reservedBase + 1  | write the file           |
// | reservedBase + 2  | deny reading to others   |
// | reservedBase + 3  | deny writing to others   |
//
// A new opener may join when nobody denies what it wants to do and nobody
// does what it wants to deny; the check and the recording happen under an
// exclusive whole-file lock (flock) of the new opener, so two openers can
// not both pass at the same moment. The locks vanish with the handle.
class FileSharing {
public:
  static constexpr std::int64_t reservedBase = std::int64_t(1) << 62;

  // Access: 0 read, 1 write, 2 read and write.
  // Sharing: the mode bits 0x10 deny all, 0x20 deny write, 0x30 deny read,
  // 0x40 or 0 deny none.
  // Returns dosOk and holds the mode's locks, dosAccessDenied when another
  // opener's mode conflicts (nothing held), or another DOS error.
  static int join(int handle, int access, int sharing);
};
