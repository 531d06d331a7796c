/*
 * Moves user records between callers' buffers and the user base, and keeps in asRead_ the record
 * each buffer last had in common with the base. read() sets that copy, write() and writeTogether()
 * pass it to the base as the starting point and renew it after success, and recordCopied() hands
 * it on to another buffer. The key is the buffer's address, so a caller must write from the buffer
 * it read into, or report the copy, to have its changes merged.
 */
#include "host/storage/users/BbsUserStore.h"

#include <cstring>

static_assert(userRecordSize == BbsUser::recordSize, "one size of the host user record");

BbsUserStore::BbsUserStore(const BbsFolder &folder) : base_(folder) {}

bool BbsUserStore::read(int32_t n, uint8_t *record) {
  BbsUser user;
  if (record == nullptr || !base_.read(n, user))
    return false;
  std::memcpy(record, user.data(), BbsUser::recordSize);
  asRead_[record] = AsRead{n, user};
  return true;
}

bool BbsUserStore::write(int32_t n, const uint8_t *record) {
  if (record == nullptr)
    return false;
  BbsUser changed;
  std::memcpy(changed.data(), record, BbsUser::recordSize);
  auto remembered = asRead_.find(record);
  bool written = false;
  // With 10 users, numbered from 0, write(10, ...) appends; it succeeds only if add() gives back
  // that same number.
  if (n == base_.count())
    written = base_.add(changed) == n;
  else if (remembered != asRead_.end() && remembered->second.number == n)
    written = base_.save(n, remembered->second.record, changed);
  else
    written = base_.write(n, changed);
  // The writer's buffer is its view of the record now: a later write from it
  // adds only what changed after this one.
  if (written)
    asRead_[record] = AsRead{n, changed};
  return written;
}

bool BbsUserStore::writeTogether(const std::vector<std::pair<int32_t, const uint8_t *>> &records,
                                 const std::vector<PendingWrites::Write> &writes) {
  std::vector<UserBase::Change> changes(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A null buffer ends the call before the base is touched, so none of the records is stored.
    if (records[i].second == nullptr)
      return false;
    changes[i].number = records[i].first;
    std::memcpy(changes[i].changed.data(), records[i].second, BbsUser::recordSize);
    // The change points into the map's own entry, which stays in place because asRead_ is not
    // altered until store() has returned.
    auto remembered = asRead_.find(records[i].second);
    if (remembered != asRead_.end() && remembered->second.number == records[i].first)
      changes[i].asRead = &remembered->second.record;
  }
  if (!base_.store(changes, writes))
    return false;
  for (std::size_t i = 0; i < records.size(); ++i)
    asRead_[records[i].second] = AsRead{records[i].first, changes[i].changed};
  return true;
}

void BbsUserStore::recordCopied(const uint8_t *from, const uint8_t *to) {
  auto remembered = asRead_.find(from);
  if (remembered == asRead_.end() || from == to)
    return;
  AsRead copy = remembered->second;
  asRead_[to] = copy;
}

int32_t BbsUserStore::find(const std::string &name) {
  return base_.find(name);
}

int32_t BbsUserStore::count() {
  return base_.count();
}
