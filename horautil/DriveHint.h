#pragma once

#include <string>

// What to tell the sysop when a DOS path of HoraUtil names a drive that
// TVX_DRIVES does not map (or TVX_DRIVES is not set at all): which drive, and
// how to map it, as indented lines ending with a line feed. Empty when the
// path's drive is mapped or the path names no drive.
std::string unmappedDriveHint(const char *dosPath);
