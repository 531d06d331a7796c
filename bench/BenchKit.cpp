/*
 * Reads a benchmark's options, times whole child processes and sets up the demo BBS they work on.
 * Board::run only builds a command line; runProcess or bestOf starts it, and bestOf folds the
 * single runs together through keepFastest. A failed run is passed on as a Run whose ok is false,
 * so callers check ok before using the figures, and ready() before using a Board.
 */
#include "bench/BenchKit.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "testkit/Program.h"

namespace bench {

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Words::help(const std::string &usage) const {
  if (!flag("--help") && !flag("-h"))
    return false;
  std::fputs(usage.c_str(), stdout);
  if (usage.find("--host") != std::string::npos)
    std::puts("  --host PATH  the tvxhost program (default: the build's host/tvxhost)");
  if (usage.find("--repeats") != std::string::npos)
    std::puts("  --repeats N  runs of each measurement; the fastest counts");
  return true;
}

// The first occurrence wins, and a name that is the last word has no value and gives the fallback.
// The next word is taken as it is, even if it starts with "--".
std::string Words::value(const char *name, const std::string &fallback) const {
  for (size_t i = 0; i + 1 < words_.size(); ++i)
    if (words_[i] == name)
      return words_[i + 1];
  return fallback;
}

int Words::number(const char *name, int fallback) const {
  std::string text = value(name, "");
  // atoi turns text that is not a number into 0; repeats() raises that to 1.
  return text.empty() ? fallback : std::atoi(text.c_str());
}

bool Words::flag(const char *name) const {
  return std::find(words_.begin(), words_.end(), name) != words_.end();
}

std::string Words::host() const {
  return value("--host", std::string(TVX_BUILD_DIR) + "/host/tvxhost");
}

Run runProcess(const std::vector<std::string> &words, bool keepErrors) {
  Run run;
  std::fflush(stdout); // nothing buffered may be written twice by the child
  ProgramStart how;
  how.keepErrors = keepErrors;
  Clock::time_point start = Clock::now();
  pid_t child = startProgram(words, how);
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, so the peak of an earlier, larger run cannot leak
  // into the figures.
  if (child < 0 || wait4(child, &status, 0, &usage) != child)
    return run;
  run.seconds = since(start);
  run.maxRssKilobytes = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

Run runShell(const std::string &commandLine) {
  return runProcess({"/bin/sh", "-c", commandLine}, true);
}

bool keepFastest(Run &best, const Run &run, bool first) {
  if (!run.ok)
    return false;
  // best starts at 0 seconds, which no run could beat, hence first. Runs of 2.0 s with 300 KB and
  // 1.5 s with 280 KB leave 1.5 s and 300 KB.
  if (first || run.seconds < best.seconds)
    best.seconds = run.seconds;
  best.maxRssKilobytes = std::max(best.maxRssKilobytes, run.maxRssKilobytes);
  best.ok = true;
  return true;
}

Run bestOf(int repeats, const std::vector<std::string> &words) {
  Run best;
  for (int i = 0; i < repeats; ++i)
    if (!keepFastest(best, runProcess(words), i == 0))
      return Run();
  return best;
}

Board::Board(const std::string &host, const std::string &tag)
    : host_(host), scratch_("tvx-bench-" + tag), bbs_(scratch_.file("bbs")) {
  ready_ = !scratch_.path().empty() && runProcess({host_, "init", bbs_}, true).ok;
  if (!ready_)
    std::fprintf(stderr, "bench: tvxhost init %s failed (host %s)\n", bbs_.c_str(), host_.c_str());
}

Board::~Board() {
  if (kept_) {
    // Members are destroyed after this body, so the variable is set before scratch_ goes.
    setenv("TVX_KEEP_TEST_FOLDERS", "1", 1); // the temporary folder stays
    std::printf("kept %s\n", bbs_.c_str());
  }
}

std::vector<std::string> Board::run(const std::string &module,
                                    const std::vector<std::string> &words, const std::string &keys,
                                    const std::vector<std::string> &options) const {
  std::vector<std::string> command = {host_,    "run",   "--dir",  bbs_,
                                      "--user", "Sysop", "--keys", keys};
  // Options go before the module name, and the module's own words after it.
  command.insert(command.end(), options.begin(), options.end());
  command.push_back(module);
  command.insert(command.end(), words.begin(), words.end());
  return command;
}

} // namespace bench
