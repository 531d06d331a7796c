/*
 * Keeps the user file, the extension file and the name index in step; the three share one record
 * number. A change is gathered in a journal as whole records, the journal is saved, the files are
 * written and the journal is removed. A change cut short in between is finished by whoever next
 * takes the lock through hold(). That lock is one byte in the user file, and the helpers that work
 * on an open handle expect it to be held already. Failures leave their reason in lastError_.
 */
#include "host/storage/users/UserBase.h"

#include <fcntl.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "common/DataFile.h"
#include "common/LittleEndian.h"
#include "common/NameCrc.h"
#include "common/System.h"
#include "host/storage/users/ExtensionMirror.h"
#include "host/storage/users/RecordHandle.h"
#include "host/storage/users/UserJournal.h"
#include "host/storage/users/UserMerge.h"

namespace {

constexpr int indexSize = UserJournal::indexSize;
// A byte far beyond any record: writers of the user base hold it exclusively, readers shared.
constexpr std::int64_t baseLockOffset = std::int64_t(1) << 40;
// Widened before the multiplication, so the offset is not limited to the range of int.
std::int64_t recordStart(int number) {
  return std::int64_t(number) * BbsUser::recordSize;
}

} // namespace

UserBase::UserBase(const BbsFolder &folder)
    : folder_(folder), journalPath_(folder.directory() + "/" + UserJournal::fileName) {}

// Returns false so that a caller can record the error and give up in one statement.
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
    return "the user base is locked by another node";
  case errorFile:
    return "the user files could not be read or written";
  case errorDamaged:
    return "the user file Users.Tvx is damaged (it ends in a cut-off record)";
  }
  return "unknown error";
}

std::uint32_t UserBase::indexChecksum(const std::string &name) {
  return nameCrc(name.c_str());
}

// When this returns false, no lock is held and the caller must not release.
bool UserBase::hold(RecordHandle &file, bool exclusive) {
  System::LockType type = exclusive ? System::lockWrite : System::lockRead;
  if (!file.lock(baseLockOffset, 1, type))
    return fail(errorLocked);
  // Looked for only under the lock: a writer at work has its journal on disk too, and it must not
  // be replayed while that writer is still busy.
  if (!UserJournal::exists(journalPath_))
    return true;
  if (exclusive) {
    if (replay(file))
      return true;
    release(file);
    return fail(errorFile);
  }
  // A reader that finds a change a killed writer left: it is written out, under the exclusive
  // lock, before anything is read.
  release(file);
  {
    // The reader's handle is open for reading only, so the replay needs one of its own. The shared
    // lock had to go first, as it would keep the exclusive one waiting.
    RecordHandle writer(folder_.path(BbsFolder::userFile), O_RDWR);
    if (writer.isOpen() && writer.lock(baseLockOffset, 1, System::lockWrite)) {
      // Asked again, since another process may have finished the change between the two locks.
      if (UserJournal::exists(journalPath_))
        replay(writer);
      writer.unlock(baseLockOffset, 1);
    }
  }
  return file.lock(baseLockOffset, 1, type) || fail(errorLocked);
}

void UserBase::release(RecordHandle &file) {
  file.unlock(baseLockOffset, 1);
}

// Needs the exclusive lock on file. A replay that fails halfway can be repeated from the start:
// the journal holds whole records and writes whose places are already fixed, so a second pass puts
// the same bytes in the same places.
bool UserBase::replay(RecordHandle &file) {
  UserJournal journal;
  if (!journal.load(journalPath_)) {
    // Cut short while it was being saved: nothing of that change was written yet.
    UserJournal::remove(journalPath_);
    return true;
  }
  RecordHandle extension(folder_.path(BbsFolder::extensionFile), O_RDWR | O_CREAT);
  bool done = extension.isOpen() &&
              journal.writeRecords(file, extension, folder_.path(BbsFolder::indexFile)) &&
              journal.replayWrites();
  if (done)
    UserJournal::remove(journalPath_);
  return done;
}

// Takes no lock and counts whole records only. A missing file counts as an empty base, not as an
// error.
int UserBase::count() {
  lastError_ = ok;
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDONLY);
  if (!file.isOpen())
    return 0;
  std::int64_t size = file.size();
  return size < 0 ? 0 : static_cast<int>(size / BbsUser::recordSize);
}

std::string UserBase::damage() {
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDONLY);
  std::int64_t size = file.isOpen() ? file.size() : 0;
  std::int64_t piece = size % BbsUser::recordSize;
  if (piece <= 0)
    return "";
  // Record numbers start at 0, so the count of whole records is also the number of the cut-off
  // one: after three whole records the text names record 3.
  return "the user file Users.Tvx is damaged: it ends in a cut-off record (record " +
         std::to_string(size / BbsUser::recordSize) + " has " + std::to_string(piece) + " of " +
         std::to_string(BbsUser::recordSize) +
         " bytes); that user cannot be read and no new user is taken until the file is mended";
}

// Needs the lock. The user file supplies the record, then the bank fields of the extension record
// are laid over it. A caller that already has the extension file open passes its handle; otherwise
// one is opened for this call.
bool UserBase::readRecord(RecordHandle &file, int number, BbsUser &user, RecordHandle *extension) {
  if (number < 0)
    return fail(errorNoSuchRecord);
  std::int64_t got = file.readAt(recordStart(number), user.data(), BbsUser::recordSize);
  if (got < 0)
    return fail(errorFile);
  // A short read means that the number lies past the last whole record.
  if (got != BbsUser::recordSize)
    return fail(errorNoSuchRecord);
  std::optional<RecordHandle> ownExtension;
  if (extension == nullptr)
    extension = &ownExtension.emplace(folder_.path(BbsFolder::extensionFile), O_RDONLY);
  if (extension->isOpen()) {
    std::uint8_t bytes[ExtensionMirror::extensionSize];
    std::int64_t offset = std::int64_t(number) * ExtensionMirror::extensionSize;
    // A missing, short or foreign extension record is no error: the user keeps the bank values of
    // the user file.
    if (extension->readAt(offset, bytes, sizeof bytes) == static_cast<std::int64_t>(sizeof bytes) &&
        ExtensionMirror::belongsTo(bytes, user))
      ExtensionMirror::bankFromExtension(bytes, user);
  }
  lastError_ = ok;
  return true;
}

bool UserBase::read(int number, BbsUser &user) {
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDONLY);
  if (!file.isOpen() || number < 0)
    return fail(errorNoSuchRecord);
  if (!hold(file, false))
    return false;
  bool done = readRecord(file, number, user);
  release(file);
  return done;
}

// Builds the full images of one user's records in all three files and puts them in the journal;
// nothing is written to the files here.
void UserBase::journalRecord(int number, const BbsUser &user, UserJournal &journal,
                             RecordHandle &extension) {
  UserJournal::Record record;
  record.number = number;
  record.user = user;
  // The bytes of the other two files that are not mirrored stay as they are (a missing or
  // short record has none: zeros).
  extension.readAt(std::int64_t(number) * ExtensionMirror::extensionSize, record.extension.data(),
                   record.extension.size());
  // Must follow the read of the old extension bytes, which would otherwise overwrite the new
  // fields.
  ExtensionMirror::toExtension(user, record.extension.data());
  RecordHandle indexFile(folder_.path(BbsFolder::indexFile), O_RDONLY);
  if (indexFile.isOpen())
    indexFile.readAt(std::int64_t(number) * indexSize, record.index.data(), record.index.size());
  IndexLayout::nameCrc.set(record.index.data(), indexChecksum(user.name()));
  // The journal has one entry for a number; a later image replaces the earlier one whole.
  for (UserJournal::Record &known : journal.records)
    if (known.number == number) {
      known = record;
      return;
    }
  journal.records.push_back(record);
}

// Adds to the journal the records below upTo that the extension file or the index is too short to
// hold, built from the user file. With 10 whole extension records, 8 index entries and upTo 12,
// these are records 8 to 11.
bool UserBase::addRepairs(RecordHandle &file, int upTo, UserJournal &journal,
                          RecordHandle &extension) {
  auto wholeRecords = [](const std::string &path, int size) {
    RecordHandle other(path, O_RDONLY);
    std::int64_t length = other.isOpen() ? other.size() : 0;
    return static_cast<int>(std::max<std::int64_t>(0, length) / size);
  };
  std::int64_t extensionLength = std::max<std::int64_t>(0, extension.size());
  int sound = std::min(static_cast<int>(extensionLength / ExtensionMirror::extensionSize),
                       wholeRecords(folder_.path(BbsFolder::indexFile), indexSize));
  for (int n = sound; n < upTo; ++n) {
    bool known = std::any_of(journal.records.begin(), journal.records.end(),
                             [n](const UserJournal::Record &record) { return record.number == n; });
    // A record that is being changed has its image already. A new one could not even be read, as
    // it is not in the user file yet.
    if (known)
      continue;
    BbsUser user;
    if (!readRecord(file, n, user, &extension))
      return false;
    journalRecord(n, user, journal, extension);
  }
  return true;
}

// Needs the exclusive lock. All changes are checked and turned into journal records before any
// record is written, so one refused change refuses the whole batch. New records get their number
// in changes.
bool UserBase::storeHeld(RecordHandle &file, RecordHandle &extension, std::vector<Change> &changes,
                         const std::vector<PendingWrites::Write> &writes,
                         std::vector<BbsUser> *stored) {
  std::int64_t size = file.size();
  if (size < 0)
    return fail(errorFile);
  int total = static_cast<int>(size / BbsUser::recordSize);
  // A cut-off tail stops new users only. With two and a half records total is 2, and a new user
  // would get number 2, the place of the cut-off record; changes to records 0 and 1 are not
  // affected.
  bool damaged = size % BbsUser::recordSize != 0;
  UserJournal journal;
  std::vector<BbsUser> results;
  int next = total;
  int upTo = 0;
  for (Change &change : changes) {
    BbsUser result = change.changed;
    if (change.isNew) {
      if (damaged)
        return fail(errorDamaged);
      if (findHeld(file, change.changed.name(), &extension) >= 0)
        return fail(errorNameTaken);
      // Two new users after 10 records get 10 and 11, though the file has not grown yet.
      change.number = next++;
    } else {
      if (change.number < 0 || change.number >= total)
        return fail(errorNoSuchRecord);
      // With asRead, the record is read afresh under the lock and merged with what the caller saw
      // and what he made of it. Without it, changed is stored as it stands.
      if (change.asRead != nullptr) {
        BbsUser current;
        if (!readRecord(file, change.number, current, &extension))
          return false;
        result = UserMerge::apply(current, *change.asRead, change.changed);
      }
    }
    journalRecord(change.number, result, journal, extension);
    results.push_back(result);
    upTo = std::max(upTo, change.number + 1);
  }
  // The records of UsersTx.Bbs and UsersIdx.Bbs below these are rebuilt where they are missing,
  // rather than left as zeros when the files grow.
  if (!addRepairs(file, upTo, journal, extension))
    return false;

  // Appends take the place at the end of their file now, and keep it (the file's append lock)
  // until they are written.
  std::map<std::string, std::unique_ptr<DataFile>> appendFiles;
  // The next free place in each append file. With an end at 1000, appends of 200 and 50 bytes go
  // to 1000 and 1200, which leaves 1250.
  std::map<std::string, std::int64_t> appendEnds;
  // Works on a copy of each write, so a place found here goes into the journal and not into the
  // caller's list. A negative offset marks an append.
  for (PendingWrites::Write write : writes) {
    if (write.offset < 0) {
      // Inside this block, file is the append file of this path and not the user file.
      auto &file = appendFiles[write.path];
      if (file == nullptr) {
        file = std::make_unique<DataFile>();
        if (!PendingWrites::openShared(*file, write, write.appendLock >= 0))
          return fail(errorFile);
        appendEnds[write.path] = PendingWrites::recordEnd(*file, write);
        if (appendEnds[write.path] < 0)
          return fail(errorFile);
      }
      write.offset = appendEnds[write.path];
      appendEnds[write.path] += static_cast<std::int64_t>(write.bytes.size());
    }
    // The journal gets the fixed offset, so a replay writes to the same place instead of appending
    // a second time.
    journal.writes.push_back(write);
  }

  std::string indexPath = folder_.path(BbsFolder::indexFile);
  // The change stands once the journal is saved whole (a full disk or a read-only folder
  // refuses it, and nothing is changed). Should a file refuse a write after that, the journal
  // stays and the next reader or writer writes it out.
  if (!journal.save(journalPath_))
    return fail(errorFile);
  bool written = journal.writeRecords(file, extension, indexPath);
  // After the first failure the rest is not tried; the journal still holds all of it.
  for (const PendingWrites::Write &write : journal.writes)
    written = written && PendingWrites::apply(write);
  if (written)
    UserJournal::remove(journalPath_);
  // Reached even when written is false: the saved journal already makes the change binding, so the
  // caller gets the results and true.
  if (stored != nullptr)
    *stored = results;
  lastError_ = ok;
  return true;
}

// One call is one change: the records and the extra writes share a single journal.
bool UserBase::store(std::vector<Change> &changes, const std::vector<PendingWrites::Write> &writes,
                     std::vector<BbsUser> *stored) {
  // UsersTx.Bbs is opened before the user base's lock is taken: while HoraUtil rewrites it the
  // open waits, and other nodes go on reading meanwhile.
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDWR | O_CREAT);
  RecordHandle extension(folder_.path(BbsFolder::extensionFile), O_RDWR | O_CREAT);
  if (!file.isOpen() || !extension.isOpen())
    return fail(errorFile);
  if (!hold(file, true))
    return false;
  bool done = storeHeld(file, extension, changes, writes, stored);
  release(file);
  return done;
}

// Replaces the record without a merge, so what others changed since it was read is lost; save() is
// the merging way. The early check against count() also keeps a bad number from creating the
// files, and storeHeld checks the number again under the lock.
bool UserBase::write(int number, const BbsUser &user) {
  if (number < 0 || number >= count())
    return fail(errorNoSuchRecord);
  std::vector<Change> changes(1);
  changes[0].number = number;
  changes[0].changed = user;
  return store(changes, {});
}

// stored receives the merged record, which can differ from changed when another node wrote in the
// meantime.
bool UserBase::save(int number, const BbsUser &asRead, const BbsUser &changed, BbsUser *stored) {
  if (number < 0)
    return fail(errorNoSuchRecord);
  std::vector<Change> changes(1);
  changes[0].number = number;
  changes[0].changed = changed;
  changes[0].asRead = &asRead;
  std::vector<BbsUser> results;
  if (!store(changes, {}, &results))
    return false;
  if (stored != nullptr)
    *stored = results[0];
  return true;
}

// Returns the number of the new record, or the error code when the name is refused or the store
// fails.
int UserBase::add(const BbsUser &user) {
  std::string name = user.name();
  // Names come from callers and other boards' drop files and are shown to every caller (lists,
  // messages): control bytes (ESC sequences, line ends) have no place in them.
  bool control = std::any_of(name.begin(), name.end(), [](char c) {
    // Without the cast, a signed char such as 0xE4 would be -28, fall below 0x20 and be refused as
    // a control character.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  // The field keeps one byte for the closing NUL.
  if (name.empty() || name.size() > BbsUser::nameWidth - 1 || control) {
    fail(errorBadName);
    return errorBadName;
  }
  std::vector<Change> changes(1);
  changes[0].changed = user;
  changes[0].isNew = true;
  if (!store(changes, {}))
    return lastError_;
  return changes[0].number;
}

// Needs the lock. The index only proposes records whose checksum fits; the name in the user
// record, compared without case, decides. Records that are not active do not match, so their names
// can be taken again.
int UserBase::findHeld(RecordHandle &file, const std::string &name, RecordHandle *extension) {
  if (name.empty())
    return -1;
  std::uint32_t checksum = indexChecksum(name);
  auto matches = [&](int number) {
    BbsUser user;
    return readRecord(file, number, user, extension) && user.isActive() &&
           strcasecmp(user.name().c_str(), name.c_str()) == 0;
  };
  std::int64_t size = file.size();
  int total = size < 0 ? 0 : static_cast<int>(size / BbsUser::recordSize);
  RecordHandle indexFile(folder_.path(BbsFolder::indexFile), O_RDONLY);
  std::vector<bool> tried(static_cast<size_t>(total), false);
  if (indexFile.isOpen()) {
    std::vector<std::uint8_t> index(static_cast<size_t>(total) * indexSize);
    std::int64_t got = indexFile.readAt(0, index.data(), index.size());
    // A short or unreadable index just proposes fewer records or none.
    for (int i = 0; got > 0 && i < got / indexSize; ++i) {
      if (IndexLayout::nameCrc.get(&index[static_cast<size_t>(i) * indexSize]) != checksum)
        continue;
      // Marked whether it matches or not, so the full scan below does not read it twice.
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
  // A record passed over may have left an error behind, but a name that is not found is no error.
  lastError_ = ok;
  return -1;
}

// Returns -1 for an unknown name and also when the base cannot be opened or locked.
int UserBase::find(const std::string &name) {
  if (name.empty())
    return -1;
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDONLY);
  if (!file.isOpen() || !hold(file, false))
    return -1;
  int number = findHeld(file, name);
  release(file);
  return number;
}

// The position in users is the record number, so inactive records are kept in the list. After a
// failed read, users holds the records before it.
bool UserBase::readAll(std::vector<BbsUser> &users) {
  users.clear();
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDONLY);
  if (!file.isOpen()) {
    lastError_ = ok;
    return true;
  }
  if (!hold(file, false))
    return false;
  std::int64_t size = file.size();
  int total = size < 0 ? 0 : static_cast<int>(size / BbsUser::recordSize);
  bool done = true;
  for (int i = 0; i < total && done; ++i) {
    BbsUser user;
    done = readRecord(file, i, user);
    if (done)
      users.push_back(user);
  }
  release(file);
  if (done)
    lastError_ = ok;
  return done;
}

// Returns how many records were rebuilt, or -1 on failure. The user file is opened without
// creating it, while a missing extension file is created and then filled.
int UserBase::repair() {
  RecordHandle file(folder_.path(BbsFolder::userFile), O_RDWR);
  if (!file.isOpen())
    return 0; // no user file: nothing to rebuild from
  RecordHandle extension(folder_.path(BbsFolder::extensionFile), O_RDWR | O_CREAT);
  if (!hold(file, true))
    return -1;
  std::int64_t size = file.size();
  UserJournal journal;
  bool done = size >= 0 && extension.isOpen() &&
              addRepairs(file, static_cast<int>(size / BbsUser::recordSize), journal, extension);
  int rebuilt = static_cast<int>(journal.records.size());
  if (done && rebuilt > 0) {
    // Saved before the first write, as in storeHeld, so a rebuild cut short can be finished too.
    done = journal.save(journalPath_) &&
           journal.writeRecords(file, extension, folder_.path(BbsFolder::indexFile));
    // A journal left after a failed write is written out by the next writer.
    if (done)
      UserJournal::remove(journalPath_);
  }
  release(file);
  if (!done) {
    fail(errorFile);
    return -1;
  }
  lastError_ = ok;
  return rebuilt;
}

// Reports trouble with 0 and a finished rebuild with 1; when nothing was missing, the rebuild
// reports nothing. The rebuild does not mend a cut-off user record, so that report comes again at
// the next check until the file is mended.
void UserBase::checkUp(const std::function<void(int, const std::string &)> &report) {
  std::string damaged = damage();
  if (!damaged.empty())
    report(0, damaged);
  int rebuilt = repair();
  if (rebuilt > 0)
    report(1, "rebuilt " + std::to_string(rebuilt) + (rebuilt == 1 ? " record" : " records") +
                  " of UsersTx.Bbs and UsersIdx.Bbs that were missing, from Users.Tvx");
  else if (rebuilt < 0)
    report(0, std::string("cannot rebuild the missing records of UsersTx.Bbs: ") + errorText());
}
