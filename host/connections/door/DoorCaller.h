#pragma once
// The caller of a door call in the BBS's own user base. The board knows him; our user base keeps
// what the plug-ins store in his record (time bank accounts, QWK settings), so he is found by
// name (letter case ignored) or added, and takes the drop file's security level and terminal
// each call. Added users get no password: they cannot log on at our own console.
#include "common/Date.h"
#include "host/connections/door/DropFile.h"
#include "host/storage/users/BbsUser.h"
#include "host/storage/users/BbsUserStore.h"

#include <string>

class DoorCaller {
public:
  // Finds or adds the caller and prepares his record for the session: level, terminal flags and,
  // on a new day, the daily counters. False with a sentence in error.
  bool open(BbsUserStore &store, const DropFile &drop, const Date &today, std::string &error);

  int number() const { return number_; }
  bool added() const { return added_; }
  int levelBefore() const { return levelBefore_; }
  // The record as the session starts with it.
  const BbsUser &record() const { return record_; }

  // Marks the call in the record the session leaves: calls, first and last call date and time.
  static void stampCall(uint8_t *record, const Date &today, int hour, int minute);
  // The name as it goes into the user base: cut to the field, an all-capitals name (some boards
  // write names so) in capitals and small letters.
  static std::string storedName(const std::string &name);

private:
  int number_ = -1;
  bool added_ = false;
  int levelBefore_ = 0;
  BbsUser record_;
};
