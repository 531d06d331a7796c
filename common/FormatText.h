#pragma once

// printf-style formatting into a process-wide rotating area of 1024 bytes,
// for programs that are not plug-ins (a plug-in gets the host's formatting
// service of the same name from the frame, which takes precedence at link
// time). Each result starts where the previous one ended; once the fill
// point has reached 512 the next result starts at the beginning again. A
// result therefore stays valid only for a few further calls: use it at once.
// A result that does not fit in the rest of the area ends the program with
// exit code 1.
const char *FormatText(const char *format, ...) __attribute__((format(printf, 1, 2)));
