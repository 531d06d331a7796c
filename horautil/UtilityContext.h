#pragma once

#include <cstdint>
#include <functional>

#include "common/Date.h"
#include "common/String.h"
#include "horautil/Console.h"

// What every command of the maintenance program works with: the console, the
// directories found at start-up and today's date.
struct UtilityContext {
  explicit UtilityContext(Console &console) : console(console) {}

  // The user extension file UsersTx.Bbs in the user-file directory.
  String usersFileName() const;
  // The bankbook Horavex.Bin in the bank directory.
  String bankbookFileName() const;

  // Called once for every record a command walks: turns the progress mark.
  // Tests put their own observer here.
  void recordDone(std::int32_t index) {
    if (onRecord) {
      onRecord(index);
    } else {
      console.spin();
    }
  }

  Console &console;
  String userDirectory; // the host's user files, as the configuration names it
  String bankDirectory; // the bank's files (Horavex.Ini, Horavex.Bin)
  Date today;
  std::function<void(std::int32_t)> onRecord;
};

// The file name of a record file, as RecordFile::setName makes it: the
// directory, a backslash unless it ends with one (or is empty), and the
// name, capitalised word by word.
String recordFileName(const char *directory, const char *name);

// The numeric value of a command-line option as a signed 16-bit number:
// leading digits with an optional sign, 0 when there are none; larger
// values keep their low 16 bits.
std::int16_t optionNumber(const char *text);
