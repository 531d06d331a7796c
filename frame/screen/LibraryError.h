#pragma once
// The common library's own error report: one line in the host's log, nothing on the caller's
// screen.

// The source name the library's log lines carry.
extern const char libraryErrorSource[];

// Formats the message (at most 127 characters) and writes "<PlugLibrary>: message" to the host
// log at level 0 (error).
void libraryError(const char *format, ...) __attribute__((format(printf, 1, 2)));
