#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/PendingWrites.h"
#include "host/core/BbsFolder.h"
#include "host/storage/users/BbsUser.h"

class RecordHandle;
class UserJournal;

// The host's user base in a BBS folder: the user file Users.Tvx of 1331-byte
// records is the truth, and every write of a record also writes the user's
// record of the same number in UsersTx.Bbs (the mirrored fields, see
// ExtensionMirror) and in UsersIdx.Bbs (the checksum of the name). Record
// numbers start at 0 and are the same in the three files.
//
// Writers hold the user base's lock (an open-file-description lock on a byte
// of the user file far beyond any record, waited for up to 20 seconds), readers
// share it. A change goes through the journal (UserJournal): the records of
// one change, in all three files, and the plug-in's file writes that belong to
// it are all written or, when the process is killed on the way, written again
// by the next reader or writer; never half. Files are opened for one operation
// and closed again.
//
// Repairs: a UsersTx.Bbs or UsersIdx.Bbs record that is missing below a record
// written (a short file) is rebuilt from the user's record in Users.Tvx, never
// left as zeros. A Users.Tvx that ends in a piece of a record is damaged: that
// record is not read, damage() tells of it, and add() refuses new users until
// the sysop mends the file, so the damaged slot is never handed out.
//
// Failures return false or a negative UserBase::Error and leave the reason
// in lastError(); nothing is printed.
class UserBase {
public:
  enum Error {
    ok = 0,
    errorNoSuchRecord = -1, // record number out of range, or a short record
    errorNameTaken = -2,    // add: an active user has this name already
    errorBadName = -3,      // add: empty, longer than 35 characters or with control bytes
    errorLocked = -4,       // the user base stayed locked by another writer
    errorFile = -5,         // a file could not be opened, read or written
    errorDamaged = -6,      // add: the user file ends in a piece of a record
  };

  // One record of a change.
  struct Change {
    int number = 0;                  // the record; ignored for a new one
    BbsUser changed;                 // the record as it is to be
    const BbsUser *asRead = nullptr; // given: store only what changed since this read (UserMerge)
    bool isNew = false;              // a new user, appended (the name must be free)
  };

  explicit UserBase(const BbsFolder &folder);

  // Number of whole records in the user file (0 when it does not exist yet).
  int count();
  // Reads record number into user. The time bank's fields come from the
  // user's UsersTx.Bbs record when that belongs to the same name, since
  // HoraUtil changes them there.
  bool read(int number, BbsUser &user);
  // Replaces record number (which must exist) with user.
  bool write(int number, const BbsUser &user);
  // Stores the changes a session made: asRead is the record as the session
  // read it, changed as it is now; what others wrote to the record since is
  // kept (UserMerge). stored, when given, receives the record as written.
  bool save(int number, const BbsUser &asRead, const BbsUser &changed, BbsUser *stored = nullptr);
  // Stores several records and the file writes of a plug-in as one change (see above). The
  // numbers must differ. stored, when given, receives the records as written, in order; new
  // records get their numbers in changes. False with nothing changed on a failure.
  bool store(std::vector<Change> &changes, const std::vector<PendingWrites::Write> &writes,
             std::vector<BbsUser> *stored = nullptr);
  // Appends a new user; the record number, or a negative Error.
  int add(const BbsUser &user);
  // Record number of the active user of this name (letter case ignored), or
  // -1. The index narrows the search; the user file decides.
  int find(const std::string &name);
  // All records in order (deleted ones included), for listings.
  bool readAll(std::vector<BbsUser> &users);

  // What is wrong with the user file, as a sentence for the sysop and the log; empty when it
  // is sound (or missing).
  std::string damage();
  // Rebuilds every UsersTx.Bbs and UsersIdx.Bbs record that is missing or cut short from the
  // user's record in Users.Tvx. The number of records rebuilt, or -1 when that failed.
  int repair();

  // repair(), and a report of what was done and of what cannot be mended: report(level, text)
  // with level 0 for the damage of the user file, 1 for the records rebuilt. For the start of
  // a call and the sysop's listing.
  void checkUp(const std::function<void(int, const std::string &)> &report);

  Error lastError() const { return lastError_; }
  // A sentence for lastError(), for messages to the sysop.
  const char *errorText() const;

  // The checksum the index keeps for a name.
  static std::uint32_t indexChecksum(const std::string &name);

private:
  // Takes the user base's lock on the open user file: shared for readers, exclusive for
  // writers. A journal a killed writer left is written out first.
  bool hold(RecordHandle &file, bool exclusive);
  void release(RecordHandle &file);
  // With the exclusive lock held: writes out a journal left behind, and removes it.
  bool replay(RecordHandle &file);
  bool storeHeld(RecordHandle &file, RecordHandle &extension, std::vector<Change> &changes,
                 const std::vector<PendingWrites::Write> &writes, std::vector<BbsUser> *stored);
  // A writer holds UsersTx.Bbs open for writing (extension) from its first read to its last
  // write, so a HoraUtil rewrite of that file (which holds it deny write) either ends before the
  // change reads it or starts after the change is written.
  //
  // The record of the journal for user: its new bytes in the three files.
  void journalRecord(int number, const BbsUser &user, UserJournal &journal,
                     RecordHandle &extension);
  // Adds the records of the extension file and the index that are missing or short below
  // upTo (rebuilt from the user file) to the journal, unless it has them already.
  bool addRepairs(RecordHandle &file, int upTo, UserJournal &journal, RecordHandle &extension);
  // extension, when given, is UsersTx.Bbs held open; else it is opened for the read.
  bool readRecord(RecordHandle &file, int number, BbsUser &user, RecordHandle *extension = nullptr);
  int findHeld(RecordHandle &file, const std::string &name, RecordHandle *extension = nullptr);
  bool fail(Error error);

  BbsFolder folder_;
  std::string journalPath_;
  Error lastError_ = ok;
};
