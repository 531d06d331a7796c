#pragma once

#include "common/String.h"

// The host's system directory when no host lends it (the maintenance
// program): the value of the first of the environment variables TALVENIX, TX
// and RA that is set and not empty, else the directory part of programPath
// (up to and including its last "\" or "/"; ".\" when it has none). A backslash is appended unless
// the text already ends with a separator; then the text is capitalised word
// by word (C:\TX gives C:\Tx\).
String systemDirectory(const char *programPath);
