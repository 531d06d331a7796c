#pragma once

#include <string>
#include <vector>

// Runs one external program with an argument vector, never through a shell: the program is looked
// up only in the fixed folders of toolFolders, it gets a small fixed environment (PATH of those
// folders, HOME and TMPDIR set to its working folder, LANG=C), stdin from /dev/null unless
// descriptors are given, and its output is collected for the host log. A run that takes longer
// than its limit is killed with its whole process group.
class ProcessRunner {
public:
  static constexpr const char *toolFolders = "/usr/local/bin:/usr/bin:/bin";

  struct Options {
    std::string workingFolder; // Linux folder the program starts in
    int timeoutSeconds = 300;  // 0: no limit
    int inputDescriptor = -1;  // becomes the program's stdin (-1: /dev/null)
    int outputDescriptor = -1; // becomes its stdout (-1: collected in Result::output)
    std::vector<std::string> extraEnvironment; // "NAME=value" entries
  };

  struct Result {
    bool started = false; // false: the program was not found or could not be started
    bool timedOut = false;
    int exitCode = -1;  // the exit status, or -1 when killed by a signal
    std::string output; // stdout (unless redirected) and stderr, at most 64 KB
  };

  // The full path of a program in toolFolders, or "" when it is not there.
  static std::string findTool(const std::string &name);
  // argv[0] names the program; it is looked up with findTool.
  static Result run(const std::vector<std::string> &argv, const Options &options);
};
