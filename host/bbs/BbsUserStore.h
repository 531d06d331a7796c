#pragma once

#include <map>

#include "host/bbs/UserBase.h"
#include "host/services/UserStore.h"

// The user store the host services work on, over the user base of a BBS
// folder. It remembers each record as it last read it, and a write of that
// record stores only what changed since (UserMerge): a plug-in that reads
// another caller's record, changes it and writes it back (HostReadUser,
// HostWriteUser) keeps what that caller's own node saved meanwhile. A
// record never read through this store is written whole.
class BbsUserStore : public UserStore {
public:
  explicit BbsUserStore(const BbsFolder &folder);

  bool read(int32_t n, uint8_t *record) override;
  // n == count() appends a new user (the name must not be taken).
  bool write(int32_t n, const uint8_t *record) override;
  int32_t find(const std::string &name) override;
  int32_t count() override;

  UserBase &base() { return base_; }

private:
  UserBase base_;
  std::map<int32_t, BbsUser> asRead_;
};
