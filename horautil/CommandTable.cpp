/*
 * Maps a command word to its entry by a linear search, with several spellings leading to the
 * usage.
 */
#include "horautil/CommandTable.h"

#include "common/String.h"

const CommandEntry commandTable[] = {
    {"/?", UtilityCommand::usage},        {"/h", UtilityCommand::usage},
    {"?", UtilityCommand::usage},         {"CLR", UtilityCommand::clearAccounts},
    {"MNT", UtilityCommand::maintenance}, {"RPT", UtilityCommand::report},
    {"CVT", UtilityCommand::convertRats}, {"--help", UtilityCommand::usage},
    {"-h", UtilityCommand::usage},
};

// Counted here because the header declares the array without a bound, so other files cannot apply
// sizeof to it.
const int commandTableSize = sizeof(commandTable) / sizeof(commandTable[0]);

const CommandEntry *findCommand(const char *word) {
  if (word == nullptr) {
    return nullptr;
  }
  String name(word);
  for (int i = 0; i < commandTableSize; ++i) {
    if (name == commandTable[i].name) {
      return &commandTable[i];
    }
  }
  return nullptr;
}
