#pragma once
// The program banner: name, version and description over a notice line and a rule, each line
// centred in 79 columns (colour codes take no room).
#include "common/String.h"

// Three lines joined by "\n" (no final line feed), for standard output:
//   "<name> version <version>. <description>." centred / notice centred / 79 x 0xC4.
String makeBanner(const char *name, const char *version, const char *description,
                  const char *notice);

// The same for plug-in output, with colour codes: 7 before the name, 6 before the description,
// 5 before the notice and 7 before the rule.
String makeColourBanner(const char *name, const char *version, const char *description,
                        const char *notice);
