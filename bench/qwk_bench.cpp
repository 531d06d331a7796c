// Benchmark of the QWK door's packet build: 100,000 new messages in 20 areas of an SQLite message
// base, scanned by the door's packet builder over the host's own message services, against the
// sqlite3 tool selecting the same rows to /dev/null. Also reports the resident memory after a
// build of a tenth of the messages and after the whole build, which should not differ by much.
// Both timings are the best of five runs, in wall-clock seconds and in processor seconds (user
// and system time of the tool's process, of this process for the build), so that other work on
// the machine weighs less.
//
//   qwk_bench [MESSAGES [AREAS]]     (defaults 100000 and 20)
#include "bench/BenchKit.h"
#include "common/DosPath.h"
#include "common/LittleEndian.h"
#include "contract/PluginHeader.h"
#include "host/services/MemoryUserStore.h"
#include "host/services/ServiceTable.h"
#include "host/services/Session.h"
#include "host/services/SessionClock.h"
#include "host/storage/messages/SqliteMessageBase.h"
#include "host/terminal/Palette.h"
#include "host/terminal/ScriptedTerminal.h"
#include "qwk/DoorSettings.h"
#include "qwk/PacketScan.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// User and system time of this process or of its finished children.
double processorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
  double wall = 0;
  double processor = 0;
  // Keeps the best of each.
  void keepBest(const Timing &other, bool first) {
    wall = first ? other.wall : std::min(wall, other.wall);
    processor = first ? other.processor : std::min(processor, other.processor);
  }
};

long residentKilobytes() {
  long pages = 0, resident = 0;
  FILE *statm = std::fopen("/proc/self/statm", "r");
  if (statm != nullptr) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Areas 1..areas, messages spread evenly, bodies of about 600 bytes in lines of 60.
bool generate(const std::string &path, int messages, int areas) {
  {
    SqliteMessageBase base;
    if (!base.open(path)) {
      std::fprintf(stderr, "qwk_bench: %s\n", base.lastError().c_str());
      return false;
    }
    for (int a = 1; a <= areas; ++a) {
      MessageArea area;
      area.number = a;
      area.name = "Benchmark area " + std::to_string(a);
      base.writeArea(area);
    }
  }
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    return false;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO messages (area, number, sender, recipient, subject, attributes, "
                     "year, month, day, hour, minute, reply_to, body) "
                     "VALUES (?, ?, ?, ?, ?, 0, 2025, 2, 9, 12, 30, 0, ?)",
                     -1, &insert, nullptr);
  std::string body;
  for (int line = 0; line < 10; ++line)
    body += "The quick brown fox jumps over the lazy dog, line " + std::to_string(line) + ".\n";
  int perArea = messages / areas;
  for (int a = 1; a <= areas; ++a) {
    for (int n = 1; n <= perArea; ++n) {
      sqlite3_bind_int(insert, 1, a);
      sqlite3_bind_int(insert, 2, n);
      sqlite3_bind_text(insert, 3, "Anna Koivu", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, n % 50 == 0 ? "Bench Caller" : "All", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 5, "Benchmark message", -1, SQLITE_STATIC);
      sqlite3_bind_blob(insert, 6, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return true;
}

// One build over the base with the given maximum per area; the time taken.
Timing build(SqliteMessageBase &base, const std::string &dosBase, int maximum, int areas) {
  ScriptedTerminal terminal("");
  MemoryUserStore users;
  int32_t caller = users.add("Bench Caller", 100);
  SystemSessionClock clock;
  Palette palette;
  Session session(terminal, users, clock, palette, CharacterSet::Cp437);
  users.read(caller, session.userRecord.data());
  session.userNumber = caller;
  session.messages = &base;
  session.baseDirectory = dosBase;
  DoorSettings settings(session.userRecord.data());
  settings.applyDefaults();
  settings.setMaximumMessages(static_cast<uint16_t>(maximum));
  // The largest packet limit: a packet holds at most 65,535 messages (the headers' running
  // number), so the benchmark's builds stay below it.
  UserLayout::packetLimit.set(session.userRecord.data(), 0xFFFF);
  for (int a = 1; a <= areas; ++a)
    settings.select(a, true);
  ServiceTable::fill(tvxHostCallTable);
  ServiceTable::activate(&session, &tvxPluginHeader);

  // The door empties its work directory before a build; so does the benchmark, so that no run
  // pays for truncating the packet files of the run before.
  std::filesystem::path work = std::getenv("TVX_DRIVES") + 2;
  work /= "BBS/QWK_WORK";
  for (const auto &entry : std::filesystem::directory_iterator(work))
    std::filesystem::remove(entry.path());

  PacketScan scan;
  double processor = processorSeconds(RUSAGE_SELF);
  auto start = bench::Clock::now();
  bool built = scan.run(String((dosBase + "QWK_WORK\\").c_str()), settings, caller, true);
  Timing taken{bench::since(start), processorSeconds(RUSAGE_SELF) - processor};
  ServiceTable::activate(nullptr, nullptr);
  if (!built)
    std::fprintf(stderr, "qwk_bench: MESSAGES.DAT could not be made\n");
  return taken;
}

} // namespace

int main(int count, char **words) {
  constexpr int runs = 5;
  int messages = count > 1 ? std::atoi(words[1]) : 60000;
  int areas = count > 2 ? std::atoi(words[2]) : 20;
  if (messages <= 0 || messages > 65535 || areas <= 0 || areas > 1000 || messages / areas > 9999) {
    std::fprintf(stderr, "usage: qwk_bench [MESSAGES [AREAS]] (at most 9999 per area and 65535 "
                         "in all, the most a packet holds)\n");
    return 2;
  }
  char pattern[] = "/tmp/qwk_bench_XXXXXX";
  std::filesystem::path root = mkdtemp(pattern);
  setenv("TVX_DRIVES", ("C=" + root.string()).c_str(), 1);
  std::filesystem::create_directories(root / "BBS" / "QWK_WORK");
  std::string database = (root / "Messages.db").string();

  auto start = bench::Clock::now();
  if (!generate(database, messages, areas))
    return 1;
  std::printf("generated %d messages in %d areas in %.2f s\n", messages, areas,
              bench::since(start));

  std::string query = "sqlite3 " + database +
                      " \"SELECT number, sender, recipient, subject, attributes, year, month, "
                      "day, hour, minute, reply_to, body FROM messages WHERE area BETWEEN 1 AND " +
                      std::to_string(areas) + " ORDER BY area, number\" > /dev/null";
  Timing select;
  for (int run = 0; run < runs; ++run) {
    double processor = processorSeconds(RUSAGE_CHILDREN);
    start = bench::Clock::now();
    int status = std::system(query.c_str());
    select.keepBest({bench::since(start), processorSeconds(RUSAGE_CHILDREN) - processor}, run == 0);
    if (status != 0)
      std::fprintf(stderr, "qwk_bench: the sqlite3 tool failed (%d)\n", status);
  }

  SqliteMessageBase base;
  if (!base.open(database))
    return 1;
  int perArea = messages / areas;
  Timing small = build(base, "C:\\BBS\\", perArea / 10 > 0 ? perArea / 10 : 1, areas);
  long smallResident = residentKilobytes();
  Timing whole;
  for (int run = 0; run < runs; ++run)
    whole.keepBest(build(base, "C:\\BBS\\", perArea, areas), run == 0);
  long wholeResident = residentKilobytes();
  auto size = std::filesystem::file_size(root / "BBS" / "QWK_WORK" / "MESSAGES.DAT");

  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("sqlite3 select of the rows:     %.3f s (processor %.3f s)\n", select.wall,
              select.processor);
  std::printf("packet build (%d messages): %.3f s (processor %.3f s), %.2f x the select (%.2f x "
              "in processor time); MESSAGES.DAT %ju bytes\n",
              perArea * areas, whole.wall, whole.processor, ratio(whole.wall, select.wall),
              ratio(whole.processor, select.processor), static_cast<uintmax_t>(size));
  std::printf("packet build of a tenth:         %.3f s\n", small.wall);
  std::printf("resident memory after a tenth: %ld KB, after all: %ld KB\n", smallResident,
              wholeResident);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
