#pragma once

#include "horautil/Console.h"

// The maintenance program: writes the banner, finds the host's configuration
// and the bank directory, and runs the command named by the first word.
//
//   HoraUtil CLR                 clear every account
//   HoraUtil MNT maxdays         remove old bankbook records
//   HoraUtil RPT filename [days] write a report file
//   HoraUtil CVT ratspath        convert the RATS accounts
//
// words are the command line (the first the program's path). The result is
// the exit code: 0 when the command succeeded or the usage was asked for, 1
// when it failed, the configuration could not be read, or no known command
// was given.
int runHoraUtil(int count, char **words, Console &console);

// The usage text.
void showUsage(Console &console);

// The program's own path as the directory rules read it: argv[0] made
// absolute, or the running executable when argv[0] has no directory (the
// program was found through PATH); as a DOS path when a drive of TVX_DRIVES
// holds it.
String programPath(const char *argument0);
