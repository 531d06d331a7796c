#pragma once
// The lines a caller types during the log-on and the sign-up: a prompted line through the
// session's line input, and a secret (a password) read from the terminal with a star shown for
// each character. Both end the line on the screen and hold for as long as the call lasts.
#include <string>

#include "host/services/Session.h"
#include "host/terminal/Terminal.h"

namespace LineInput {

// Shows prompt and reads a line of at most width - 1 characters (the room of a record field
// of width bytes). False when the call ended meanwhile.
bool line(Session &session, const std::string &prompt, int width, std::string &text);

// Reads a secret of at most maximumLength characters. skipLeadingLineFeed: a line feed as the
// first key is the second half of the CR LF that ended the line before (a name), not an empty
// secret. False when the call ended meanwhile (hang-up, the time used up); the session knows how.
bool secret(Session &session, Terminal &terminal, int maximumLength, bool skipLeadingLineFeed,
            std::string &secret);

} // namespace LineInput
