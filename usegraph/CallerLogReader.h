#pragma once
// Reads the host's caller log BINLOG.TX once from the first record to the last into the
// statistic of one graph kind, through a 16 KB stream buffer (memory does not grow with the log).
#include <cstdint>

#include "usegraph/UsageStatistics.h"

// The messages the caller sees and the host log lines.
namespace CallerLogTexts {
constexpr const char reading[] = "\n\x07\x0c\nReading data...";
constexpr const char readError[] =
    "\x01"
    "Error reading log file! Please inform sysop!\n\n\x07Press \x03[Enter]\x07 to continue.\t";
constexpr const char cannotOpen[] = "Unable to open BINLOG.TX";
constexpr const char corrupted[] = "BINLOG.TX corrupted!";
} // namespace CallerLogTexts

// Shows "Reading data...", adds every whole record of systemDirectory + "BINLOG.TX" (a DOS
// path ending in "\") to the statistics and finishes them. Answers the largest distance, or -1
// when the log cannot be opened or holds a corrupt record: the host log then has the reason and
// the caller has seen the read-error text. A short last record ends the reading like the end of
// the file.
int32_t readCallerLog(const char *systemDirectory, UsageStatistics &statistics);
