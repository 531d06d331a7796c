/*
 * Copies one record, whose name must already be text, into a list item; each balance keeps its low
 * 16 bits, so 65537 becomes 1.
 */
#include "horautil/RatsAccount.h"

#include "horautil/RatsRecord.h"

bool RatsAccount::isTaken(const RatsRecord &record) {
  return record.timeBalance() != 0 || record.kbyteBalance() != 0;
}

RatsAccount::RatsAccount(const RatsRecord &record)
    : name_(record.name()), timeBalance_(static_cast<std::uint16_t>(record.timeBalance())),
      kbyteBalance_(static_cast<std::uint16_t>(record.kbyteBalance())) {
  date_.set(record.day(), record.month(), record.year());
}
