#pragma once

#include <string>

// Lines of the server itself in the host log Tvxhost.Log of the BBS, in the form the sessions
// write theirs: "YYYY-MM-DD HH:MM:SS node N > text" for events, "!" instead of ">" for errors.
// Node 0 is the server.
namespace ServeLog {

constexpr const char *fileName = "Tvxhost.Log";

void write(const std::string &path, int node, bool error, const std::string &text);

} // namespace ServeLog
