#pragma once

#include <map>

#include "host/services/UserStore.h"
#include "host/storage/users/UserBase.h"

// The user store the host services work on, over the user base of a BBS
// folder. It remembers, for each buffer a record was read into, the record as
// it was read, and a write from that buffer stores only what changed since
// (UserMerge): a plug-in that reads another caller's record, changes it and
// writes it back (HostReadUser, HostWriteUser) keeps what that caller's own
// node saved meanwhile. The copy belongs to the buffer, not to the record
// number, so a second read of the same record into another buffer leaves the
// first buffer's copy alone: writing the first buffer back later still adds
// only its own changes. After each write the buffer's copy is what it held
// then. A buffer with no copy of that record is written whole.
class BbsUserStore : public UserStore {
public:
  explicit BbsUserStore(const BbsFolder &folder);

  bool read(int32_t n, uint8_t *record) override;
  // n == count() appends a new user (the name must not be taken).
  bool write(int32_t n, const uint8_t *record) override;
  // One change of the user base (UserBase::store): every record stores what changed since it
  // was read into its buffer, as write() does.
  bool writeTogether(const std::vector<std::pair<int32_t, const uint8_t *>> &records,
                     const std::vector<PendingWrites::Write> &writes) override;
  int32_t find(const std::string &name) override;
  int32_t count() override;
  void recordCopied(const uint8_t *from, const uint8_t *to) override;

  UserBase &base() { return base_; }

private:
  struct AsRead {
    int32_t number;
    BbsUser record;
  };
  UserBase base_;
  std::map<const uint8_t *, AsRead> asRead_; // buffer -> the record as read into it
};
