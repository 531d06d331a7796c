#pragma once
// The state of one run of the time bank for one caller: the bank's home directory, the rules
// loaded last, the menu marker, and what the bank reads of the caller's user record and of the
// host (time and kbytes left today, today's date, the sysop's name).
//
// The caller's account lives in the host's current-user record; every change is made there
// directly and the host stores it.
#include <cstdint>
#include <string>

#include "bank/AccountFields.h"
#include "bank/BankLimits.h"
#include "bank/BankRules.h"
#include "common/Date.h"
#include "common/ItemList.h"
#include "common/String.h"

// An item of a list of user record numbers.
class UserNumberItem : public ListItem {
public:
  explicit UserNumberItem(std::int32_t number) : number(number) {}
  std::int32_t number;
};

// The bank's name, version and title, as the screens show them.
constexpr const char *bankName = "Horavex";
constexpr const char *bankVersion = "2.00";
constexpr const char *bankTitle = "Talvenix Advanced TimeBank";

class BankSession {
public:
  // programPath: the module's own path (the first word of the run); the home directory is
  // taken from it unless HORAVEX is set.
  explicit BankSession(const char *programPath);

  const String &home() const { return home_; }
  BankRules rules;

  // The rules of the caller's security level, read afresh.
  void loadRules();

  // The caller's account in the current-user record.
  AccountFields account() const;
  String callerName() const;
  std::uint16_t callerLevel() const;
  // Whether the caller's terminal has ANSI or AVATAR graphics.
  bool callerHasGraphics() const;
  // Sets the terminal-option bit 0x8 of the caller (the bank runs full-screen).
  void markFullScreen();
  // The caller's name equals the sysop name of the host configuration, ignoring case.
  bool callerIsSysop() const;

  Date today() const;
  // The four today counters to 0 when the account was last used on another day.
  void dailyReset();
  // lastUsedDate := today.
  void touchLastUsed();

  // Records are written unless the caller is the sysop and the rules hide the sysop.
  bool bankbookEnabled() const;
  // Appends a record for the caller when bankbookEnabled(); a file that cannot be written
  // drops the record without a message.
  void writeRecord(std::uint16_t amount, std::uint16_t type, const char *otherName = nullptr);
  // Appends a record for any user, whatever bankbookEnabled() says.
  //
  // Records go with the account change they tell of: they are staged for the host
  // (stageBankbookRecord), which appends them in the same step as it next stores the user
  // records (HostUserChanged, HostWriteUser, the save at the end of the bank), so a node killed
  // in between leaves the account and its records both changed or neither. A session start
  // (type 0), which changes no account, and every record where the host's base directory has no
  // Linux path, are appended at once.
  void writeBankbook(const char *userName, const char *otherName, std::uint16_t amount,
                     std::uint16_t type);
  // Whether records are staged (see writeBankbook); else they are appended at once.
  bool stagesRecords() const;
  // The file the staged writes go to (common/PendingWrites.h); empty when there is none.
  std::string pendingFile() const;

  // The caller's daily download limit (of the host's level table) less the kbytes downloaded
  // today. A level below every row of the table has no limit to look up and counts as a limit
  // of 0: nothing is left to deposit or to take.
  std::int32_t kbytesLeftToday() const;
  // Makes kbytesLeftToday() grow by delta (the kbytes downloaded today shrink by it).
  void adjustKbytesLeft(std::int32_t delta);
  // Another user's record (1331 bytes) by record number: the caller's own number gives a copy
  // of the current-user record, any other is read through the host. False when the host has
  // no such record.
  bool readUserRecord(std::int32_t recordNumber, std::uint8_t *buffer) const;
  // Stores a record read with readUserRecord: into the current-user record for the caller's
  // own number, through the host for any other. Other callers' accounts change only this way.
  bool writeUserRecord(std::int32_t recordNumber, const std::uint8_t *buffer) const;

  // Time and kbytes left, from the host.
  LiveAllowance live() const;

  // The caller's record number in the host's user base.
  std::int32_t callerNumber() const;
  // The directory of the host's user files (UsersTx.Bbs, UsersIdx.Bbs): the one the host
  // configuration names, else the host's system directory.
  String userFileDirectory() const;
  // A date in the order the caller chose for dates (the date-order byte of the caller's record).
  String dateInCallerOrder(const Date &date) const;
  // The template of the caller's date order, which heads the date columns.
  const char *callerDateTemplate() const;

  // The user record numbers the last user search found (UserNumberItem), in file order.
  ItemList searchResult;

  // The menu marker, (0, 0) when none is drawn.
  std::int16_t markerColumn = 0;
  std::int16_t markerRow = 0;

private:
  String home_;
};
