#pragma once
// The directory of the bank's files Horavex.Ini and Horavex.Bin.
#include "common/String.h"

// The value of the environment variable HORAVEX when it is set; otherwise programPath with
// everything after its last "\" or "/" removed (the directory the plug-in or the utility was
// loaded from). A "\" is appended when the text does not end in one, then the text is
// capitalised word by word (C:\TX\HORAVEX\ becomes C:\Tx\Horavex\).
String homeDirectory(const char *programPath);
