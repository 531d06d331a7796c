// HoraUtil's rewrites must run at the speed of the disk: MNT over a 1,000,000-record
// Horavex.Bin and CLR over 100,000 UsersTx.Bbs records may each take at most 3 times as long
// as `cp` of the same file (whole processes, wall clock; the best of a few runs of each).
//
//   horautil_bench [--program PATH] [--repeats N] [--dir FOLDER]
// Exit code 0 when both goals hold, 1 when one does not, 2 when a run fails.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long bankbookRecords = 1000000;
constexpr int bankbookRecordSize = 128;
constexpr long userRecords = 100000;
constexpr int userRecordSize = 711;

std::string option(int argc, char **argv, const char *name, const std::string &fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) {
      return argv[i + 1];
    }
  }
  return fallback;
}

// Runs a program to its end; the wall-clock seconds, or a negative value when it failed.
double timedRun(const std::vector<std::string> &arguments) {
  std::fflush(stdout); // nothing buffered may be written twice by the child
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
      argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
      _exit(126);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The three date bytes of a day in the last 60 days (today's date is taken from the clock).
void storeDaysAgo(std::uint8_t *bytes, int days) {
  std::time_t when = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
  std::tm parts{};
  localtime_r(&when, &parts);
  bytes[0] = static_cast<std::uint8_t>(parts.tm_mday);
  bytes[1] = static_cast<std::uint8_t>(parts.tm_mon + 1);
  bytes[2] = static_cast<std::uint8_t>(parts.tm_year);
}

bool writeBankbook(const std::string &path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<std::uint8_t> record(bankbookRecordSize);
  for (long i = 0; i < bankbookRecords; ++i) {
    std::fill(record.begin(), record.end(), 0);
    std::snprintf(reinterpret_cast<char *>(record.data()), 36, "Caller %ld", i % 5000);
    storeDaysAgo(record.data() + 72, static_cast<int>(60 - i * 60 / bankbookRecords));
    record[78] = static_cast<std::uint8_t>(i);
    record[80] = i % 7 == 0 ? 0 : 10;
    out.write(reinterpret_cast<const char *>(record.data()), bankbookRecordSize);
  }
  return out.good();
}

bool writeUsers(const std::string &path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<std::uint8_t> record(userRecordSize);
  for (long i = 0; i < userRecords; ++i) {
    for (int j = 0; j < userRecordSize; ++j) {
      record[j] = static_cast<std::uint8_t>(i + j);
    }
    std::memset(record.data(), 0, 36);
    std::snprintf(reinterpret_cast<char *>(record.data()), 36, "Caller %ld", i);
    out.write(reinterpret_cast<const char *>(record.data()), userRecordSize);
  }
  return out.good();
}

struct Goal {
  const char *what;
  std::string pristine; // the generated file, copied in before every run
  std::string target;   // the file the command works on
  std::vector<std::string> words;
  double copySeconds = 0;
  double commandSeconds = 0;
};

} // namespace

int main(int argc, char **argv) {
  const std::string program =
      option(argc, argv, "--program", std::string(TVX_BUILD_DIR) + "/horautil/horautil");
  const int repeats = std::atoi(option(argc, argv, "--repeats", "3").c_str());
  const std::string base = option(argc, argv, "--dir", std::filesystem::temp_directory_path());
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "horautil_bench: no program at %s (build the target horautil)\n",
                 program.c_str());
    return 2;
  }
  std::string root = base + "/horautil-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(root);
  std::vector<std::uint8_t> config(2000, 0);
  std::memcpy(config.data() + 0xEF, "C:\\", 3);
  std::ofstream(root + "/CONFIG.TVX", std::ios::binary)
      .write(reinterpret_cast<const char *>(config.data()), 2000);
  setenv("TVX_DRIVES", ("C=" + root).c_str(), 1);
  setenv("TALVENIX", "C:\\", 1);
  setenv("HORAVEX", "C:\\", 1);

  Goal goals[] = {
      {"MNT 30 over 1,000,000 bankbook records",
       root + "/bankbook.pristine",
       root + "/HORAVEX.BIN",
       {program, "MNT", "30"}},
      {"CLR over 100,000 user records",
       root + "/users.pristine",
       root + "/USERSTX.BBS",
       {program, "CLR"}},
  };
  if (!writeBankbook(goals[0].pristine) || !writeUsers(goals[1].pristine)) {
    std::fprintf(stderr, "horautil_bench: cannot write the data files in %s\n", root.c_str());
    std::filesystem::remove_all(root);
    return 2;
  }

  int result = 0;
  for (Goal &goal : goals) {
    for (int i = 0; i < repeats; ++i) {
      // cp of the same file is the yardstick and also puts a fresh file in place.
      double copy = timedRun({"cp", goal.pristine, goal.target});
      double command = copy < 0 ? -1 : timedRun(goal.words);
      if (copy < 0 || command < 0) {
        std::fprintf(stderr, "horautil_bench: a run failed (%s)\n", goal.what);
        std::filesystem::remove_all(root);
        return 2;
      }
      if (i == 0 || copy < goal.copySeconds) {
        goal.copySeconds = copy;
      }
      if (i == 0 || command < goal.commandSeconds) {
        goal.commandSeconds = command;
      }
    }
    double ratio = goal.commandSeconds / goal.copySeconds;
    bool ok = ratio <= 3.0;
    std::printf("%s: %.3f s, cp %.3f s, ratio %.2f (goal <= 3): %s\n", goal.what,
                goal.commandSeconds, goal.copySeconds, ratio, ok ? "ok" : "MISSED");
    if (!ok) {
      result = 1;
    }
  }
  std::filesystem::remove_all(root);
  return result;
}
