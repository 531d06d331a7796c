#pragma once
// What the benchmarks share: their words (--help, --repeats, --host and their own options), whole
// processes run and timed (with their peak memory), and a demo BBS made by `tvxhost init` in a
// temporary folder of the test kit. A benchmark keeps only what it measures.
#include <chrono>
#include <string>
#include <vector>

#include "testkit/TempFolder.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds since start.
double since(Clock::time_point start);

// The words of a benchmark. --help and -h print the usage (with the lines of the shared options
// the benchmark names) and ask the benchmark to end.
class Words {
public:
  Words(int argc, char **argv) : words_(argv + 1, argv + argc) {}

  // True (after printing the usage and the lines of the shared options that the usage names)
  // when the words ask for --help.
  bool help(const std::string &usage) const;
  // The word after name, else fallback.
  std::string value(const char *name, const std::string &fallback) const;
  int number(const char *name, int fallback) const;
  bool flag(const char *name) const;
  // --repeats N (at least 1): the runs of each measurement; the fastest counts.
  int repeats(int fallback) const { return std::max(1, number("--repeats", fallback)); }
  // --host PATH: the tvxhost program, else the build's host/tvxhost.
  std::string host() const;

private:
  std::vector<std::string> words_;
};

// A whole process: whether it ended with exit code 0, its wall time and its peak memory.
struct Run {
  bool ok = false;
  double seconds = 0;
  long maxRssKilobytes = 0;
};

// Runs a program (words[0] a path) to its end, reading /dev/null, with its output and errors
// sent to /dev/null (keepErrors: errors to this program's).
Run runProcess(const std::vector<std::string> &words, bool keepErrors = false);
// A shell command line (through /bin/sh -c), its output to /dev/null, its errors kept.
Run runShell(const std::string &commandLine);
// The fastest of `repeats` runs (the least disturbed by the rest of the machine), with the
// largest peak memory seen; not ok as soon as one run fails.
Run bestOf(int repeats, const std::vector<std::string> &words);
// Keeps in best the faster of best and run (the first run when first), with the larger peak
// memory; false when run failed.
bool keepFastest(Run &best, const Run &run, bool first);

// A fresh demo BBS made by `tvxhost init` in a temporary folder (the BBS is its subfolder
// "bbs"), removed with the folder at the end unless kept.
class Board {
public:
  Board(const std::string &host, const std::string &tag);
  ~Board();
  Board(const Board &) = delete;
  Board &operator=(const Board &) = delete;

  // False (after saying why) when init failed.
  bool ready() const { return ready_; }
  const std::string &host() const { return host_; }
  const std::string &folder() const { return bbs_; }
  std::string path(const std::string &name) const { return bbs_ + "/" + name; }
  // A file or folder beside the BBS, in the temporary folder.
  std::string scratch(const std::string &name) const { return scratch_.file(name); }
  // Leaves the folder in place at the end (printed there), for a profiler.
  void keep() { kept_ = true; }

  // `tvxhost run` of a module for the demo sysop with these keys and options (by default the
  // capture thrown away). The keys "\r" (no stop key) answer Lastcall's and Usegraph's final
  // wait for Enter, after which the keys run out and the run ends.
  std::vector<std::string> run(const std::string &module, const std::vector<std::string> &words,
                               const std::string &keys = "\\r",
                               const std::vector<std::string> &options = {"--capture",
                                                                          "/dev/null"}) const;

private:
  std::string host_;
  TempFolder scratch_;
  std::string bbs_;
  bool ready_ = false;
  bool kept_ = false;
};

} // namespace bench
