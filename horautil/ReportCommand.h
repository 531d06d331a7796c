#pragma once

#include "common/String.h"
#include "horautil/UtilityContext.h"

// RPT filename [days]: writes a paged report of the bankbook records of the
// last days days and of every user with a balance. options are the words
// after RPT; days is read only when exactly two options are given, and
// without it the report covers the whole bankbook. True when the report was
// written from complete reads.
bool writeReport(UtilityContext &context, int optionCount, char **options);

// The name of the report file: the name cut at its first ".", with the
// extension "Rpt", capitalised word by word (rep.txt gives Rep.Rpt).
String reportFileName(const char *name);
