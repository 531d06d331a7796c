#pragma once

#include <functional>
#include <string>
#include <vector>

class TelnetTestClient;

// What a test caller does on his own machine: runs his transfer program (rz or sz) on the line,
// and looks at what he received with ordinary commands.
namespace CallerSide {

// Runs the protocol program (argv, found on the PATH) in folder with its standard input and
// output on one end of a socket pair (standard error to /dev/null). While it runs (at most a
// minute) relay is called with the other end, moves what there is (waiting a little) and says
// false to stop; after the end drain gets both ends for what is left. The program's exit code,
// or -1 when it was stopped or could not start.
int runRelayed(const std::string &folder, const std::vector<std::string> &argv,
               const std::function<bool(int)> &relay, const std::function<void(int, int)> &drain);

// Runs the protocol program (argv, found on the PATH) in folder on one end of a socket pair and
// relays between it and the client's telnet connection until it ends (at most a minute). Its
// exit code, or -1 when it was stopped or could not start. Safe to call from several threads at
// once, one client each.
int runOnTheLine(TelnetTestClient &client, const std::string &folder,
                 const std::vector<std::string> &argv);

// The standard output of a shell command.
std::string commandOutput(const std::string &command);

} // namespace CallerSide
