#include "host/bbs/BbsUserStore.h"

#include <cstring>

static_assert(userRecordSize == BbsUser::recordSize, "one size of the host user record");

BbsUserStore::BbsUserStore(const BbsFolder &folder) : base_(folder) {}

bool BbsUserStore::read(int32_t n, uint8_t *record) {
  BbsUser user;
  if (!base_.read(n, user))
    return false;
  std::memcpy(record, user.data(), BbsUser::recordSize);
  asRead_[n] = user;
  return true;
}

bool BbsUserStore::write(int32_t n, const uint8_t *record) {
  BbsUser changed;
  std::memcpy(changed.data(), record, BbsUser::recordSize);
  int32_t total = base_.count();
  if (n == total)
    return base_.add(changed) == n;
  auto remembered = asRead_.find(n);
  if (remembered == asRead_.end())
    return base_.write(n, changed);
  if (!base_.save(n, remembered->second, changed))
    return false;
  // The writer's buffer is its view of the record now: a later write from it
  // adds only what changed after this one.
  remembered->second = changed;
  return true;
}

int32_t BbsUserStore::find(const std::string &name) {
  return base_.find(name);
}

int32_t BbsUserStore::count() {
  return base_.count();
}
