#pragma once
// Read access to what the host lends a plug-in through the host data block. The host owns all
// of it; a plug-in reads it and changes fields of the user record in place, never frees it.
#include "common/Date.h"
#include "common/HostUserRecord.h"
#include "common/LevelTable.h"

#include <cstdint>

constexpr int hostUserRecordSize = 1331;
constexpr int hostConfigRecordSize = 2000;
constexpr int hostLevelRowSize = 28;

uint8_t *hostUserRecord();         // the current caller's record, 1331 bytes
Date hostToday();                  // today
const uint8_t *hostTodayBytes();   // today: day, month 1-12, year - 1900
uint16_t hostUserNumber();         // the caller's record number in the user files
LevelTable hostLevelTable();       // the access-level table
HostUserRecord hostUser();         // a view of the current caller's record
const uint8_t *hostLevelRows();    // access-level rows of 28 bytes
int hostLevelCount();              // number of rows
const char *hostBaseDirectory();   // DOS path ending in "\"
const char *hostSystemDirectory(); // DOS path ending in "\"
const uint8_t *hostConfigRecord(); // the 2000-byte configuration record
