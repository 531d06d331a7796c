#pragma once
// The host's user base as the services see it: records of 1331 bytes (the host user record the
// plug-ins get), numbered from 0 in the same order as UsersTx.Bbs and UsersIdx.Bbs. The real
// store (host/storage/users) keeps those two files in step on every write and takes a record lock
// around it; tests use MemoryUserStore.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/HostUserRecord.h"
#include "common/PendingWrites.h"

// The record's fields: common/HostUserRecord.h.
constexpr int userRecordSize = UserLayout::size;

class UserStore {
public:
  virtual ~UserStore() = default;

  // Reads record n into record (1331 bytes); false when n is out of range or unreadable.
  virtual bool read(int32_t n, uint8_t *record) = 0;
  // Writes record n (1331 bytes), also the user's UsersTx.Bbs and UsersIdx.Bbs records; n may be
  // count() to append. False on any failure; nothing half-written is left on a failure.
  virtual bool write(int32_t n, const uint8_t *record) = 0;
  // Writes several records (number, 1331 bytes; numbers that exist) and the file writes a
  // plug-in staged with them (common/PendingWrites) as one change. The real store makes it one
  // step that a killed process leaves whole or not at all; this one writes the records one by
  // one and then does the file writes. False when a record could not be written (the file
  // writes are then not done).
  virtual bool writeTogether(const std::vector<std::pair<int32_t, const uint8_t *>> &records,
                             const std::vector<PendingWrites::Write> &writes) {
    for (const auto &record : records)
      if (!write(record.first, record.second))
        return false;
    for (const PendingWrites::Write &pending : writes)
      PendingWrites::apply(pending);
    return true;
  }
  // The record number of the user of that name (ignoring letter case), or -1.
  virtual int32_t find(const std::string &name) = 0;
  // Number of records.
  virtual int32_t count() = 0;
  // The record last read into (or written from) the buffer from is now held in to as well, as
  // when a host reads the caller's record into one buffer and serves it from another: a write
  // from to then stores what changed since that read, like a write from from. A store that
  // writes whole records has nothing to remember.
  virtual void recordCopied(const uint8_t *from, const uint8_t *to) {
    (void)from;
    (void)to;
  }
};
