/*
 * Prepares a user record for a door call and marks the call in it afterwards. open() writes to the
 * user base only when it adds a caller; the new level, flags and counters stay in record_.
 * stampCall() sets the last call date, by which a later open() knows whether the daily counters
 * start again.
 */
#include "host/connections/door/DoorCaller.h"

#include <algorithm>
#include <cctype>

std::string DoorCaller::storedName(const std::string &name) {
  std::string stored = name.substr(0, BbsUser::nameWidth - 1);
  bool anyLower = std::any_of(stored.begin(), stored.end(),
                              [](unsigned char c) { return std::islower(c) != 0; });
  if (!anyLower) {
    bool wordStart = true;
    for (char &c : stored) {
      unsigned char byte = static_cast<unsigned char>(c);
      if (std::isalpha(byte))
        c = static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
      // An apostrophe does not start a new word, but a hyphen does: "ANN O'DAY-LEE" becomes "Ann
      // O'day-Lee".
      wordStart = !std::isalpha(byte) && byte != '\'';
    }
  }
  // Comes after the cut, which may itself leave a space at the end. A name of spaces ends up
  // empty, and open() refuses it.
  while (!stored.empty() && stored.back() == ' ')
    stored.pop_back();
  return stored;
}

bool DoorCaller::open(BbsUserStore &store, const DropFile &drop, const Date &today,
                      std::string &error) {
  std::string name = storedName(drop.callerName());
  if (name.empty()) {
    error = "the drop file names no caller";
    return false;
  }
  number_ = store.find(name);
  added_ = number_ < 0;
  if (added_) {
    BbsUser user;
    user.setName(name);
    user.setLevel(static_cast<std::uint16_t>(drop.level));
    user.setLocation(drop.location.substr(0, BbsUser::locationWidth - 1));
    user.setFirstCallDate(today);
    number_ = store.base().add(user);
    if (number_ < 0) {
      error = "cannot add " + name + " to the user base: " + store.base().errorText();
      return false;
    }
  }
  // Read through the store, so that the save at the end writes only what this call changed.
  if (!store.read(number_, record_.data())) {
    error = "cannot read the record of " + name + ": " + store.base().errorText();
    return false;
  }
  // For a user just added this already equals the drop file's level.
  levelBefore_ = record_.level();
  record_.setLevel(static_cast<std::uint16_t>(drop.level));
  std::uint32_t flags = record_.terminalFlags() & ~HostUserRecord::graphicsFlags;
  if (drop.emulation != Emulation::Ascii)
    flags |= BbsUser::terminalAnsi;
  record_.setTerminalFlags(flags);
  if (record_.lastCallDate() != today) {
    record_.setMinutesToday(0);
    record_.setKbytesToday(0);
  }
  return true;
}

void DoorCaller::stampCall(uint8_t *bytes, const Date &today, int hour, int minute) {
  BbsUser user;
  std::copy_n(bytes, BbsUser::recordSize, user.data());
  // Must be tested before the count goes up, or a first call would not be recognised.
  if (user.calls() == 0 || !user.firstCallDate().isValid())
    user.setFirstCallDate(today);
  user.setCalls(user.calls() + 1);
  user.setLastCallDate(today);
  user.setLastCallTime(hour, minute);
  std::copy_n(user.data(), BbsUser::recordSize, bytes);
}
