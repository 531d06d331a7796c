#pragma once

// The commands of the maintenance program and the table that names them.
enum class UtilityCommand {
  usage,         // the usage text
  clearAccounts, // CLR: clear every account
  maintenance,   // MNT: remove old bankbook records
  report,        // RPT: write a report file
  convertRats,   // CVT: take over the accounts of the RATS database
};

struct CommandEntry {
  const char *name;
  UtilityCommand command;
};

// The table in search order. The words of the DOS program come first;
// "--help" and "-h" are the usual spellings on Linux and only show the usage.
extern const CommandEntry commandTable[];
extern const int commandTableSize;

// The entry whose name equals the word, compared without regard to case; the
// first match wins. Null when the word names no command.
const CommandEntry *findCommand(const char *word);
