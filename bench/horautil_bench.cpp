// HoraUtil's rewrites must run at the speed of the disk: MNT over a 1,000,000-record
// Horavex.Bin and CLR over 100,000 UsersTx.Bbs records may each take at most 3 times as long
// as `cp` of the same file (whole processes, wall clock; the best of a few runs of each).
//
//   horautil_bench [--program PATH] [--repeats N]
// Exit code 0 when both goals hold, 1 when one does not, 2 when a run fails.
#include "bench/BenchKit.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long bankbookRecords = 1000000;
constexpr int bankbookRecordSize = 128;
constexpr long userRecords = 100000;
constexpr int userRecordSize = 711;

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
  bench::Words words(argc, argv);
  if (words.help("usage: horautil_bench [--program PATH] [--repeats N]\n"
                 "Times HoraUtil's MNT over 1,000,000 bankbook records and CLR over 100,000 user\n"
                 "records against cp of the same file (goal: at most 3 times as long).\n"
                 "  --program PATH  the horautil program (default: the build's)\n"))
    return 0;
  const std::string program =
      words.value("--program", std::string(TVX_BUILD_DIR) + "/horautil/horautil");
  const int repeats = words.repeats(3);
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "horautil_bench: no program at %s (build the target horautil)\n",
                 program.c_str());
    return 2;
  }
  TempFolder folder("tvx-bench-horautil");
  const std::string &root = folder.path();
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
    return 2;
  }

  int result = 0;
  for (Goal &goal : goals) {
    // cp of the same file is the yardstick and also puts a fresh file in place.
    bench::Run copy, command;
    for (int i = 0; i < repeats; ++i)
      if (!bench::keepFastest(
              copy, bench::runProcess({"/bin/cp", goal.pristine, goal.target}, true), i == 0) ||
          !bench::keepFastest(command, bench::runProcess(goal.words, true), i == 0)) {
        std::fprintf(stderr, "horautil_bench: a run failed (%s)\n", goal.what);
        return 2;
      }
    goal.copySeconds = copy.seconds;
    goal.commandSeconds = command.seconds;
    double ratio = goal.commandSeconds / goal.copySeconds;
    bool ok = ratio <= 3.0;
    std::printf("%s: %.3f s, cp %.3f s, ratio %.2f (goal <= 3): %s\n", goal.what,
                goal.commandSeconds, goal.copySeconds, ratio, ok ? "ok" : "MISSED");
    if (!ok) {
      result = 1;
    }
  }
  return result;
}
