#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/PendingWrites.h"
#include "common/UserIndexFile.h"
#include "host/storage/users/BbsUser.h"
#include "host/storage/users/ExtensionMirror.h"

class RecordHandle;

// The journal of the user base, Users.Jnl in the BBS folder: one change of the user base as it
// will stand when it is done. A writer fills in every record it changes as its new bytes in the
// three user files (Users.Tvx, UsersTx.Bbs, UsersIdx.Bbs) and every write of a plug-in's file
// that belongs to the change (a bankbook record at the offset it is to take), saves the journal
// whole, then writes the files, then removes the journal. A node killed on the way leaves the
// journal; the next writer or reader of the user base writes it out again before anything else
// (replay). A journal cut short by a kill while it was being saved fails its checksum: nothing of
// that change had been written yet, so it is dropped.
//
// The file: "TVXUJ1" and two zero bytes, the number of records and of file writes (32-bit
// each), the records (32-bit number, 1331 + 711 + 8 bytes), the file writes
// (PendingWrites::encode), and the CRC-32 of all that before it.
class UserJournal {
public:
  static constexpr const char *fileName = "Users.Jnl";
  static constexpr int indexSize = IndexLayout::size;

  struct Record {
    int number = 0;
    BbsUser user;
    std::array<std::uint8_t, ExtensionMirror::extensionSize> extension{};
    std::array<std::uint8_t, indexSize> index{};
  };

  std::vector<Record> records;
  std::vector<PendingWrites::Write> writes; // each with the offset it goes to

  // Saves the journal whole at path. False (nothing left behind) when it cannot.
  bool save(const std::string &path) const;
  // Reads the journal at path. False when there is none or it is not whole.
  bool load(const std::string &path);
  static bool exists(const std::string &path);
  static void remove(const std::string &path);

  // Writes the records into the three files (user file and UsersTx.Bbs open, the index by
  // path). False at
  // the first write that fails.
  bool writeRecords(RecordHandle &userFile, RecordHandle &extensionFile,
                    const std::string &indexPath) const;
  // Writes the file writes again after a kill: a write whose bytes stand at its offset is done;
  // an append whose place another writer took since goes to the end of the file instead.
  bool replayWrites() const;
};
