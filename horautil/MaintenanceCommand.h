#pragma once

#include "horautil/UtilityContext.h"

// MNT maxdays: removes the bankbook records older than maxdays days (the
// records of today and the maxdays - 1 days before stay). options are the
// words after MNT. True when the new bankbook is in place.
bool removeOldRecords(UtilityContext &context, int optionCount, char **options);

// The first day whose records are kept when days days are kept, today
// included. Never before 1 January 1900, the first day a Date can hold.
Date cutOffDate(const Date &today, int days);
