/*
 * Keeps a user's data in step across three files that share one record number: the user record,
 * its extension record and its index entry. Public methods open the files, lock the record's bytes
 * in the user file and hand over to readRecord() or writeLocked(), which expect that lock to be
 * held. save() merges a session's changes into the current record under one lock, and add() uses a
 * further lock to choose a number. find() goes through the index first and then the user file.
 * Each failure is left in lastError_.
 */
#include "host/bbs/UserBase.h"

#include <fcntl.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/NameCrc.h"
#include "common/System.h"
#include "host/bbs/ExtensionMirror.h"
#include "host/bbs/RecordBytes.h"
#include "host/bbs/RecordHandle.h"
#include "host/bbs/UserMerge.h"

namespace {

constexpr int indexSize = 8;
// The checksum takes the first four bytes of an index entry; writes keep the other four as they
// were.
constexpr int indexChecksumOffset = 0;
// A byte far beyond any record: whoever holds it may append a record.
constexpr std::int64_t appendLockOffset = std::int64_t(1) << 40;
// Widened before multiplying: record 2,000,000 starts at 2,662,000,000, which is beyond a 32-bit
// int.
std::int64_t recordStart(int number) {
  return std::int64_t(number) * BbsUser::recordSize;
}

} // namespace

UserBase::UserBase(const BbsFolder &folder) : folder_(folder) {}

bool UserBase::fail(Error error) {
  lastError_ = error;
  return false;
}

const char *UserBase::errorText() const {
  switch (lastError_) {
  case ok:
    return "no error";
  case errorNoSuchRecord:
    return "there is no such user record";
  case errorNameTaken:
    return "a user of that name exists already";
  case errorBadName:
    return "a user name must have 1 to 35 characters and no control characters";
  case errorLocked:
    return "the user record is locked by another node";
  case errorFile:
    return "the user files could not be read or written";
  }
  return "unknown error";
}

std::uint32_t UserBase::indexChecksum(const std::string &name) {
  return nameCrc(name.c_str());
}

int UserBase::count() {
  lastError_ = ok;
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDONLY);
  if (!file.isOpen())
    return 0;
  std::int64_t size = file.size();
  // The division drops an incomplete record at the end: 2700 bytes count as 2 records of 1331.
  return size < 0 ? 0 : static_cast<int>(size / BbsUser::recordSize);
}

bool UserBase::readRecord(RecordHandle &file, int number, BbsUser &user, RecordHandle *extension) {
  if (number < 0)
    return fail(errorNoSuchRecord);
  std::int64_t got = file.readAt(recordStart(number), user.data(), BbsUser::recordSize);
  if (got < 0)
    return fail(errorFile);
  // A short read means the number lies at or past the end, or the last record is incomplete.
  if (got != BbsUser::recordSize)
    return fail(errorNoSuchRecord);
  // Keeps a handle opened here alive until the function returns, since extension then points into
  // it. It is opened without O_CREAT, so reading does not create the file.
  std::optional<RecordHandle> ownExtension;
  if (extension == nullptr)
    extension = &ownExtension.emplace(folder_.path(BbsFolder::extensionFile), O_RDONLY);
  if (extension->isOpen()) {
    std::uint8_t bytes[ExtensionMirror::extensionSize];
    std::int64_t offset = std::int64_t(number) * ExtensionMirror::extensionSize;
    // A missing, short or foreign extension record is not an error: the user then keeps the bank
    // fields of the user file.
    if (extension->readAt(offset, bytes, sizeof bytes) == static_cast<std::int64_t>(sizeof bytes) &&
        ExtensionMirror::belongsTo(bytes, user))
      ExtensionMirror::bankFromExtension(bytes, user);
  }
  lastError_ = ok;
  return true;
}

bool UserBase::read(int number, BbsUser &user) {
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDONLY);
  if (!file.isOpen())
    return fail(errorNoSuchRecord);
  // Tested before locking, since a negative number would give a negative file offset.
  if (number < 0)
    return fail(errorNoSuchRecord);
  if (!file.lock(recordStart(number), BbsUser::recordSize, System::lockRead))
    return fail(errorLocked);
  bool done = readRecord(file, number, user);
  file.unlock(recordStart(number), BbsUser::recordSize);
  return done;
}

bool UserBase::writeLocked(RecordHandle &file, int number, const BbsUser &user,
                           RecordHandle *heldExtension) {
  // UsersTx.Bbs first: while HoraUtil rewrites it this waits, before anything
  // is written.
  std::optional<RecordHandle> ownExtension;
  if (heldExtension == nullptr)
    heldExtension = &ownExtension.emplace(folder_.path(BbsFolder::extensionFile), O_RDWR | O_CREAT);
  RecordHandle &extensionFile = *heldExtension;

  // The old bytes of the three records, to put back when a later file fails,
  // so a failed write leaves the files as they were.
  std::int64_t userOffset = recordStart(number);
  BbsUser oldUser;
  std::int64_t oldUserLength = file.readAt(userOffset, oldUser.data(), BbsUser::recordSize);
  // A whole old record is written back. Where nothing stood before, the record was being appended,
  // so the file is cut back to its start and count() does not grow.
  auto restoreUser = [&] {
    if (oldUserLength == BbsUser::recordSize)
      file.writeAt(userOffset, oldUser.data(), BbsUser::recordSize);
    else if (oldUserLength == 0)
      file.truncate(userOffset);
  };
  if (oldUserLength < 0 || !file.writeAt(userOffset, user.data(), BbsUser::recordSize))
    return fail(errorFile);

  std::uint8_t oldExtension[ExtensionMirror::extensionSize] = {};
  std::uint8_t extension[ExtensionMirror::extensionSize] = {};
  std::int64_t extensionOffset = std::int64_t(number) * ExtensionMirror::extensionSize;
  // An extension file that did not open gives -1 and takes the same way out as a failed read. A
  // record not there yet reads short, and the rest of oldExtension stays zero.
  std::int64_t got = extensionFile.isOpen()
                         ? extensionFile.readAt(extensionOffset, oldExtension, sizeof oldExtension)
                         : -1;
  if (got < 0) {
    restoreUser();
    return fail(errorFile);
  }
  // The new record starts from the old bytes, so whatever toExtension() does not set is kept.
  std::memcpy(extension, oldExtension, sizeof extension);
  ExtensionMirror::toExtension(user, extension);
  if (!extensionFile.writeAt(extensionOffset, extension, sizeof extension)) {
    restoreUser();
    return fail(errorFile);
  }

  RecordHandle indexFile(folder_.path(BbsFolder::indexFile), O_RDWR | O_CREAT);
  std::uint8_t entry[indexSize] = {};
  std::int64_t indexOffset = std::int64_t(number) * indexSize;
  // A short read is accepted: an entry past the end of the index starts as zeros, and the write
  // extends the file.
  bool indexDone = indexFile.isOpen() && indexFile.readAt(indexOffset, entry, sizeof entry) >= 0;
  if (indexDone) {
    RecordBytes::put32(entry + indexChecksumOffset, indexChecksum(user.name()));
    indexDone = indexFile.writeAt(indexOffset, entry, sizeof entry);
  }
  if (!indexDone) {
    if (got == static_cast<std::int64_t>(sizeof oldExtension))
      extensionFile.writeAt(extensionOffset, oldExtension, sizeof oldExtension);
    restoreUser();
    return fail(errorFile);
  }
  lastError_ = ok;
  return true;
}

bool UserBase::write(int number, const BbsUser &user) {
  // A number equal to count() is refused too; appending goes through add(), which checks the name.
  if (number < 0 || number >= count())
    return fail(errorNoSuchRecord);
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDWR);
  if (!file.isOpen())
    return fail(errorFile);
  // The record lock comes before the extension file is opened, in the same order as in save().
  // Keep the orders alike, so that two writers do not wait for each other.
  if (!file.lock(recordStart(number), BbsUser::recordSize, System::lockWrite))
    return fail(errorLocked);
  RecordHandle extension(folder_.path(BbsFolder::extensionFile), O_RDWR | O_CREAT);
  bool done = extension.isOpen() ? writeLocked(file, number, user, &extension) : fail(errorFile);
  file.unlock(recordStart(number), BbsUser::recordSize);
  return done;
}

bool UserBase::save(int number, const BbsUser &asRead, const BbsUser &changed, BbsUser *stored) {
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDWR);
  if (!file.isOpen())
    return fail(errorFile);
  if (number < 0)
    return fail(errorNoSuchRecord);
  if (!file.lock(recordStart(number), BbsUser::recordSize, System::lockWrite))
    return fail(errorLocked);
  // UsersTx.Bbs is held for writing from the read to the write: a HoraUtil
  // rewrite (which holds it deny write) either ends before the read, so its
  // result is what the changes go onto, or starts after the write.
  RecordHandle extension(folder_.path(BbsFolder::extensionFile), O_RDWR | O_CREAT);
  BbsUser current;
  // Reads through the handle that holds the lock. Calling read() here would open the file again,
  // and its read lock would wait for this one's write lock until it timed out.
  bool done = extension.isOpen() ? readRecord(file, number, current, &extension) : fail(errorFile);
  if (done) {
    // For a balance read as 100, raised to 130 by another node meanwhile and changed to 110 here,
    // the merge gives 140.
    BbsUser merged = UserMerge::apply(current, asRead, changed);
    done = writeLocked(file, number, merged, &extension);
    // The caller's copy is set after a successful write only; on failure it is left alone.
    if (done && stored != nullptr)
      *stored = merged;
  }
  file.unlock(recordStart(number), BbsUser::recordSize);
  return done;
}

int UserBase::add(const BbsUser &user) {
  std::string name = user.name();
  // Names come from callers and other boards' drop files and are shown to every caller (lists,
  // messages): control bytes (ESC sequences, line ends) have no place in them.
  bool control = std::any_of(name.begin(), name.end(), [](char c) {
    // Without the cast, bytes from 0x80 up could be negative and count as control bytes, which
    // would refuse names with accented letters.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (name.empty() || name.size() > BbsUser::nameWidth - 1 || control) {
    fail(errorBadName);
    return errorBadName;
  }
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDWR | O_CREAT);
  if (!file.isOpen()) {
    fail(errorFile);
    return errorFile;
  }
  // Taken before the name is looked up and held until the record is written. Otherwise two
  // processes could both find the name free, or both pick the same number.
  if (!file.lock(appendLockOffset, 1, System::lockWrite)) {
    fail(errorLocked);
    return errorLocked;
  }
  int result;
  if (find(name) >= 0) {
    result = errorNameTaken;
  } else {
    std::int64_t size = file.size();
    // Rounds down, so an incomplete record at the end is overwritten: with 2700 bytes the new
    // number is 2, starting at 2662.
    int number = static_cast<int>((size < 0 ? 0 : size) / BbsUser::recordSize);
    // The append lock holds off other calls of add() only; readers and writers of a record look at
    // its own range.
    if (!file.lock(recordStart(number), BbsUser::recordSize, System::lockWrite)) {
      result = errorLocked;
    } else {
      result = writeLocked(file, number, user) ? number : errorFile;
      file.unlock(recordStart(number), BbsUser::recordSize);
    }
  }
  file.unlock(appendLockOffset, 1);
  // Set last, because find() and writeLocked() change lastError_ on the way.
  lastError_ = result >= 0 ? ok : static_cast<Error>(result);
  return result;
}

int UserBase::find(const std::string &name) {
  if (name.empty())
    return -1;
  std::uint32_t checksum = indexChecksum(name);
  // Equal checksums do not prove equal names, so the record itself is compared. Inactive users do
  // not match, which lets add() reuse the name of a deleted one.
  auto matches = [&](int number) {
    BbsUser user;
    return read(number, user) && user.isActive() &&
           strcasecmp(user.name().c_str(), name.c_str()) == 0;
  };
  int total = count();
  RecordHandle indexFile(folder_.path(BbsFolder::indexFile), O_RDONLY);
  // Marks the records the index pass has compared, so the second pass does not read them again.
  std::vector<bool> tried(static_cast<size_t>(total), false);
  if (indexFile.isOpen()) {
    std::vector<std::uint8_t> index(static_cast<size_t>(total) * indexSize);
    std::int64_t got = indexFile.readAt(0, index.data(), index.size());
    // Counts whole entries actually read. The index may be shorter than the user file; the second
    // pass covers the rest.
    for (int i = 0; got > 0 && i < got / indexSize; ++i) {
      if (RecordBytes::get32(&index[static_cast<size_t>(i) * indexSize]) != checksum)
        continue;
      tried[static_cast<size_t>(i)] = true;
      if (matches(i))
        return i;
    }
  }
  // The index may be out of step (an older copy, another program's rewrite):
  // the user file decides.
  for (int i = 0; i < total; ++i)
    if (!tried[static_cast<size_t>(i)] && matches(i))
      return i;
  // Reads that failed in matches() may have left an error, but a name not found is not one.
  lastError_ = ok;
  return -1;
}

bool UserBase::readAll(std::vector<BbsUser> &users) {
  users.clear();
  int total = count();
  for (int i = 0; i < total; ++i) {
    BbsUser user;
    // Each record is locked on its own, so the list is not a snapshot of one moment. On failure
    // users keeps the records read so far.
    if (!read(i, user))
      return false;
    users.push_back(user);
  }
  lastError_ = ok;
  return true;
}
