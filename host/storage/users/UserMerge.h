#pragma once

#include "host/storage/users/BbsUser.h"

// Merges the changes of one session into a user record that others may have
// changed meanwhile. A caller on line on one node keeps the record as it was
// read at log-on; when another node changes the same user's record (a
// transfer to him, the sysop menu, HoraUtil), the save at log-off must lose
// neither change. The merge applies to the record as it is now on disk only
// what this session changed:
//
// - the counters (kbytes downloaded today and the time bank's eight
//   counters) are added up: the session's difference is added to the value
//   on disk, in the counter's own width (16-bit counters wrap);
// - every other byte the session changed takes the session's value; the
//   bytes it did not change keep the value on disk.
class UserMerge {
public:
  // Returns current with the changes from asRead to changed applied.
  static BbsUser apply(const BbsUser &current, const BbsUser &asRead, const BbsUser &changed);
};
