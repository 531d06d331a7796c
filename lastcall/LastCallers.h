#pragma once
// The last callers list: the newest records of the host's caller log BINLOG.TX, newest first,
// shown as a box-drawn table.
#include <cstdint>
#include <string>
#include <vector>

#include "common/CallerLogRecord.h"

struct LastcallSettings {
  int16_t count = 10; // callers to list
  int16_t node = 0;   // 0: every node, else only this one

  // Reads the words after the module's own path (words[0]): a word that starts with a digit
  // sets the count (its leading digits; a later such word wins); /N=number, longer than three
  // characters with an upper-case N, sets the node (the third character is not looked at).
  static LastcallSettings parse(int count, char **words);
};

// The newest records of the log at linuxPath that are listed: speed not 0, flag bit 11 clear,
// and of the chosen node; at most settings.count of them, newest first. Reading goes backwards
// from the last whole record and stops at the first record of the file or at a read that does
// not return a whole record. False when the log cannot be opened.
bool readLastCallers(const std::string &linuxPath, const LastcallSettings &settings,
                     std::vector<CallerLogRecord> &callers);

// The table through the host: header, one row per caller, footer. A stop key or a stop at the
// More prompt ends the table without its footer.
void showLastCallers(const std::vector<CallerLogRecord> &callers);

// The three-letter name of a month byte; "???" for 0 and for anything above 12.
const char *lastcallMonthName(uint8_t month);

// One run of Lastcall: the log in the host system directory, listed. Nothing is shown when the
// log cannot be opened. Answers 0.
int runLastcall(int count, char **words);
