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
// | reservedBase + 4  | wait to deny reading     |
// | reservedBase + 5  | wait to deny writing     |
//
// A new opener may join when nobody denies what it wants to do and nobody
// does what it wants to deny; the check and the recording happen under an
// exclusive whole-file lock (flock) of the new opener, so two openers can
// not both pass at the same moment. The locks vanish with the handle.
//
// An opener refused because others read or write what it wants to deny
// (HoraUtil rewriting the user file while the nodes write it) marks that it
// waits, on a handle of its own; new openers that would read or write what
// it waits to deny are then refused and retry, so the waiting one gets in
// when the current openers have closed instead of never.
class FileSharing {
public:
  static constexpr std::int64_t reservedBase = std::int64_t(1) << 62;

  // Access: 0 read, 1 write, 2 read and write.
  // Sharing: the mode bits 0x10 deny all, 0x20 deny write, 0x30 deny read,
  // 0x40 or 0 deny none.
  // Returns dosOk and holds the mode's locks, dosAccessDenied when another
  // opener's mode conflicts or another opener waits to deny what it wants
  // (nothing held), or another DOS error. With passMarks (the opener waits
  // with a mark of its own, or holds other files) the marks do not refuse.
  static int join(int handle, int access, int sharing, bool passMarks = false);

  // Whether an opener with this sharing mode waits with a mark when refused.
  static bool waitsWhenRefused(int sharing);
  // Marks on handle (the opener's own, not the one it joins with) that an
  // opener waits to deny what sharing denies. The mark vanishes with the
  // handle. Returns dosOk or a DOS error.
  static int markWaiting(int handle, int sharing);
};
