#pragma once

#include <string>
#include <vector>

#include "host/bbs/BbsFolder.h"
#include "host/bbs/BbsUser.h"

class RecordHandle;

// The host's user base in a BBS folder: the user file Users.Tvx of 1331-byte
// records is the truth, and every write of a record also writes the user's
// record of the same number in UsersTx.Bbs (the mirrored fields, see
// ExtensionMirror) and in UsersIdx.Bbs (the checksum of the name). Record
// numbers start at 0 and are the same in the three files.
//
// Each write holds a write lock on the record's bytes in the user file (an
// open-file-description lock, waited for up to 20 seconds), so writers in
// several processes never interleave on one user; new records are appended
// under a lock of their own so two processes adding users at once get
// different numbers. Files are opened for one operation and closed again.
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
    errorLocked = -4,       // the record stayed locked by another writer
    errorFile = -5,         // a file could not be opened, read or written
  };

  explicit UserBase(const BbsFolder &folder);

  // Number of records in the user file (0 when it does not exist yet).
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
  // Appends a new user; the record number, or a negative Error.
  int add(const BbsUser &user);
  // Record number of the active user of this name (letter case ignored), or
  // -1. The index narrows the search; the user file decides.
  int find(const std::string &name);
  // All records in order (deleted ones included), for listings.
  bool readAll(std::vector<BbsUser> &users);

  Error lastError() const { return lastError_; }
  // A sentence for lastError(), for messages to the sysop.
  const char *errorText() const;

  // The checksum the index keeps for a name.
  static std::uint32_t indexChecksum(const std::string &name);

private:
  // extension, when given, is UsersTx.Bbs open for reading and writing, held
  // from the read of a record to its write so that a HoraUtil rewrite of the
  // file can not come between them.
  bool writeLocked(RecordHandle &file, int number, const BbsUser &user,
                   RecordHandle *extension = nullptr);
  bool readRecord(RecordHandle &file, int number, BbsUser &user, RecordHandle *extension = nullptr);
  bool fail(Error error);

  BbsFolder folder_;
  Error lastError_ = ok;
};
