#pragma once

#include <cstdint>

#include "common/Date.h"
#include "common/ItemList.h"
#include "common/String.h"

class RatsRecord;

// RatsAccount: the account that a caller had in the RATS time bank, as the
// conversion keeps it in an ItemList. The balances are the low 16 bits of
// the 32-bit RATS balances; the date is the record's day, month and year
// words through Date::set, so a full year such as 1994 is stored as 94.
class RatsAccount : public ListItem {
public:
  // Whether a record (name already turned into text) holds an account worth
  // taking: a time or kbyte balance that is not 0 (32-bit tests).
  static bool isTaken(const RatsRecord &record);

  explicit RatsAccount(const RatsRecord &record);

  const String &name() const { return name_; }
  std::uint16_t timeBalance() const { return timeBalance_; }
  std::uint16_t kbyteBalance() const { return kbyteBalance_; }
  const Date &date() const { return date_; }

private:
  String name_;
  std::uint16_t timeBalance_;
  std::uint16_t kbyteBalance_;
  Date date_;
};
