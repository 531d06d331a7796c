#pragma once
// Shared by the caller-log benchmarks (lastcall_bench, usegraph_bench): a generator of large
// BINLOG.TX files, a demo BBS made with `tvxhost init`, and whole-process runs of `tvxhost run`
// with their wall time and peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/CallerLogRecord.h"
#include "common/Date.h"

namespace bench {

// Writes `count` calls, oldest first, spread over the days before today (about 1400 calls a
// day, at most 700 days back), on four nodes with a mix of speeds; one in 50 calls has speed 0
// and one in 40 is hidden. With datesInOrder false, the calls keep their mix but the date
// jumps to another of the same days on every record. Answers false when the file cannot be
// written.
inline bool writeCallerLog(const std::string &path, long count, bool datesInOrder = true) {
  static const int32_t speeds[] = {2400, 9600, 14400, 16800, 19200, 28800, 33600, 1200};
  static const char *const names[] = {"Anna Andersson", "Bertil Berg", "Cecilia Carlsson",
                                      "David Dahl", "Eva Ek"};
  Date today;
  today.setToday();
  long days = std::min(700L, std::max(1L, count / 1400));
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  std::vector<char> buffer(1 << 20);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  CallerLogRecord record;
  for (long i = 0; i < count; ++i) {
    Date date;
    long place = datesInOrder ? i : i * 7919 % count; // 7919 is prime: every place once
    date.setDayNumber(today.dayNumber() - days + place * days / count);
    int minute = static_cast<int>(i * 7 % 1440);
    int length = static_cast<int>(i % 90);
    record.clear();
    record.setDate(date.day, date.month, 1900 + date.year);
    record.setLogin(minute / 60, minute % 60);
    record.setLogout((minute + length) / 60 % 24, (minute + length) % 60);
    record.setName(names[i % 5]);
    record.setSpeed(i % 50 == 0 ? 0 : speeds[i % 8]);
    record.setNode(static_cast<int16_t>(1 + i % 4));
    record.setFlags(i % 40 == 0 ? CallerLogLayout::flagHidden : 0);
    std::fwrite(record.bytes, 1, sizeof record.bytes, file);
  }
  return std::fclose(file) == 0;
}

struct RunResult {
  bool ok = false;
  double seconds = 0;
  long maxRssKilobytes = 0;
};

// Runs a program to its end with its output sent to /dev/null.
inline RunResult runProcess(const std::vector<std::string> &arguments) {
  RunResult result;
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    FILE *sink = std::fopen("/dev/null", "w");
    if (sink != nullptr) {
      dup2(fileno(sink), 1);
      dup2(fileno(sink), 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child)
    return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.maxRssKilobytes = usage.ru_maxrss;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// The fastest of `repeats` runs (the least disturbed by the rest of the machine), with the
// largest peak memory seen.
inline RunResult bestOf(int repeats, const std::vector<std::string> &arguments) {
  RunResult best;
  for (int i = 0; i < repeats; ++i) {
    RunResult run = runProcess(arguments);
    if (!run.ok)
      return run;
    if (!best.ok || run.seconds < best.seconds)
      best.seconds = run.seconds;
    best.maxRssKilobytes = std::max(best.maxRssKilobytes, run.maxRssKilobytes);
    best.ok = true;
  }
  return best;
}

// The host program: --host PATH, else the build's host/tvxhost.
inline std::string hostProgram(int argc, char **argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--host")
      return argv[i + 1];
  return std::string(TVX_BUILD_DIR) + "/host/tvxhost";
}

// True (after printing the usage) when the words ask for --help.
inline bool helpAsked(int argc, char **argv, const char *usage) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(usage, stdout);
      return true;
    }
  return false;
}

inline int repeatsOption(int argc, char **argv, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--repeats")
      return std::max(1, std::atoi(argv[i + 1]));
  return fallback;
}

// A fresh demo BBS in a temporary folder; "" on failure.
inline std::string makeBbs(const std::string &host, const char *tag) {
  std::string folder = (std::filesystem::temp_directory_path() /
                        (std::string("tvx-bench-") + tag + "-" + std::to_string(getpid())))
                           .string();
  std::filesystem::remove_all(folder);
  if (!runProcess({host, "init", folder}).ok)
    return "";
  return folder;
}

// `tvxhost run` of a module for the demo sysop. The one key, Enter, is no stop key: it answers
// the final wait for Enter, after which the keys run out and the run ends.
inline std::vector<std::string> runCommand(const std::string &host, const std::string &bbs,
                                           const std::string &module,
                                           const std::vector<std::string> &words) {
  std::vector<std::string> command = {host,     "run", "--dir",     bbs,         "--user", "Sysop",
                                      "--keys", "\\r", "--capture", "/dev/null", module};
  command.insert(command.end(), words.begin(), words.end());
  return command;
}

} // namespace bench
