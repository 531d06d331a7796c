#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Runs one external program with an argument vector, never through a shell: the program is looked
// up only in the fixed folders of toolFolders, it gets a small fixed environment (PATH of those
// folders, HOME and TMPDIR set to its working folder, LANG=C), stdin from /dev/null unless
// descriptors are given, and its output is collected for the host log. A run that takes longer
// than its limit, or whose stop condition comes true, is killed with its whole process group.
//
// The program starts a session of its own, so it has no controlling terminal: it can read neither
// the sysop's console nor the caller's keys through /dev/tty (an archiver that asks for a password
// fails at once). Only a transfer program given the caller's line (Options::foreground) may
// stay on that terminal: when the line is the host's controlling terminal, the program runs in a
// process group of its own as the terminal's foreground group for its run, so the terminal does
// not stop it and a hang-up reaches it; the host's group takes the terminal back afterwards.
class ProcessRunner {
public:
  static constexpr const char *toolFolders = "/usr/local/bin:/usr/bin:/bin";

  struct Options {
    std::string workingFolder; // Linux folder the program starts in
    int timeoutSeconds = 300;  // 0: no limit
    int inputDescriptor = -1;  // becomes the program's stdin (-1: /dev/null)
    int outputDescriptor = -1; // becomes its stdout (-1: collected in Result::output)
    std::vector<std::string> extraEnvironment; // "NAME=value" entries
    // The program is the transfer program on the caller's line (inputDescriptor).
    bool foreground = false;
    // The largest file the program may write, bytes (0: no limit); a bigger one ends it.
    std::uint64_t fileSizeLimit = 0;
    // Looked at while the program runs; true kills it (the caller has hung up).
    std::function<bool()> stopWhen;
  };

  struct Result {
    bool started = false; // false: the program was not found or could not be started
    bool timedOut = false;
    bool stopped = false; // killed because stopWhen came true
    int exitCode = -1;    // the exit status, or -1 when killed by a signal
    std::string output;   // stdout (unless redirected) and stderr, at most 64 KB
  };

  // The full path of a program in toolFolders, or "" when it is not there.
  static std::string findTool(const std::string &name);
  // argv[0] names the program; it is looked up with findTool.
  static Result run(const std::vector<std::string> &argv, const Options &options);
};
