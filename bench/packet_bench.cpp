// The mail door's packet build as the caller waits for it: `tvxhost run mailpack` with the keys
// P (build: scan, DOOR.ID, CONTROL.DAT, compression through _PACKUP.BAT and the pkzip shim),
// N to "download now?" and X, over 60,000 new messages in 20 areas (a packet holds at most
// 65,535), terminal output included (to /dev/null). The reference, in the same run: the sqlite3
// tool selecting the same rows to /dev/null plus `zip -q` of the same packet files
// (MESSAGES.DAT, the index files, CONTROL.DAT, DOOR.ID). Goal: the build at most 1.25 times the
// reference. The best of a few runs of each, alternating.
//
//   packet_bench [--host PATH] [--repeats N] [--messages N] [--keep]
// --keep leaves the BBS folder in place and prints it with the build's command, for a profiler.
// Exit code 0 when the goal holds, 1 when it does not, 2 when a run fails.
#include "bench/lastcall_bench_support.h"
#include "common/HostUserRecord.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>

namespace {

constexpr int areas = 20;

bool fill(const std::string &database, int messages) {
  sqlite3 *db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK)
    return false;
  bool ok =
      sqlite3_exec(db, "BEGIN; DELETE FROM messages; DELETE FROM last_read; DELETE FROM areas",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  for (int a = 1; a <= areas && ok; ++a) {
    std::string sql = "INSERT INTO areas (number, name) VALUES (" + std::to_string(a) +
                      ", 'Benchmark area " + std::to_string(a) + "')";
    ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt *insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO messages (area, number, sender, recipient, subject, "
                                "attributes, year, month, day, hour, minute, reply_to, body) "
                                "VALUES (?, ?, 'Anna Koivu', ?, 'Benchmark message', 0, 2026, 12, "
                                "20, 12, 30, 0, ?)",
                                -1, &insert, nullptr) == SQLITE_OK;
  std::string body;
  for (int line = 0; line < 10; ++line)
    body += "The quick brown fox jumps over the lazy dog, line " + std::to_string(line) + ".\n";
  int perArea = messages / areas;
  for (int a = 1; a <= areas && ok; ++a)
    for (int n = 1; n <= perArea && ok; ++n) {
      sqlite3_bind_int(insert, 1, a);
      sqlite3_bind_int(insert, 2, n);
      sqlite3_bind_text(insert, 3, n % 50 == 0 ? "Sysop" : "All", -1, SQLITE_STATIC);
      sqlite3_bind_blob(insert, 4, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
      ok = sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
    }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// The sysop (record 0 of Users.Tvx) takes every benchmark area, all its messages.
bool selectAreas(const std::string &users, int perArea) {
  std::fstream file(users, std::ios::binary | std::ios::in | std::ios::out);
  std::vector<std::uint8_t> record(UserLayout::size);
  if (!file.read(reinterpret_cast<char *>(record.data()), UserLayout::size))
    return false;
  HostUserRecord user(record.data());
  AreaSet selection = user.areaSet();
  for (int a = 1; a <= areas; ++a)
    selection.set(a);
  user.setAreaSet(selection);
  UserLayout::maximumMessages.set(record.data(), static_cast<std::uint16_t>(perArea));
  UserLayout::packetLimit.set(record.data(), 0xFFFF);
  file.seekp(0);
  return static_cast<bool>(file.write(reinterpret_cast<char *>(record.data()), UserLayout::size));
}

std::string option(int argc, char **argv, const char *name, const std::string &fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0)
      return argv[i + 1];
  return fallback;
}

} // namespace

int main(int argc, char **argv) {
  if (bench::helpAsked(argc, argv,
                       "usage: packet_bench [--host PATH] [--repeats N] [--messages N] [--keep]\n"
                       "Times the mail door's packet build through tvxhost run against sqlite3\n"
                       "selecting the same rows plus zip of the same packet files.\n"
                       "--keep leaves the BBS and prints the build's command.\n"))
    return 0;
  std::string host = bench::hostProgram(argc, argv);
  int repeats = bench::repeatsOption(argc, argv, 5);
  int messages = std::atoi(option(argc, argv, "--messages", "60000").c_str());
  bool keep = false;
  for (int i = 1; i < argc; ++i)
    keep = keep || std::strcmp(argv[i], "--keep") == 0;
  if (messages < areas || messages > 65535) {
    std::fprintf(stderr, "packet_bench: --messages must be %d to 65535\n", areas);
    return 2;
  }
  std::string bbs = bench::makeBbs(host, "packet");
  if (bbs.empty() || !fill(bbs + "/Messages.db", messages) ||
      !selectAreas(bbs + "/Users.Tvx", messages / areas)) {
    std::fprintf(stderr, "packet_bench: cannot make the BBS (host %s)\n", host.c_str());
    return 2;
  }
  std::string transfers = bbs + "/Caller";
  std::string unpacked = bbs + "/Unpacked";
  std::filesystem::create_directories(transfers);
  std::filesystem::create_directories(unpacked);
  auto door = [&](const char *keys) {
    return std::vector<std::string>{host,      "run",     "--dir", bbs,       "--user",
                                    "Sysop",   "--keys",  keys,    "--quiet", "--transfer-folder",
                                    transfers, "mailpack"};
  };
  // The packet files of one build, downloaded with the local protocol and unpacked: the files
  // the reference zips.
  if (!bench::runProcess(door("CPL\\r-P\\wY\\rX")).ok ||
      !bench::runProcess({"/usr/bin/unzip", "-q", "-o", transfers + "/TVXDEMO.QWK", "-d", unpacked})
           .ok) {
    std::fprintf(stderr, "packet_bench: the first build or its unzip failed\n");
    return 2;
  }
  long files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(unpacked))
    files += entry.is_regular_file() ? 1 : 0;
  auto size = std::filesystem::file_size(unpacked + "/MESSAGES.DAT");

  std::string select =
      "sqlite3 " + bbs +
      "/Messages.db \"SELECT number, sender, recipient, subject, attributes, year, "
      "month, day, hour, minute, reply_to, body FROM messages WHERE area BETWEEN 1 "
      "AND " +
      std::to_string(areas) + " ORDER BY area, number\" > /dev/null";
  std::string zip = "cd " + unpacked + " && rm -f ../reference.zip && zip -q ../reference.zip *";
  double build = 0, reference = 0, selectBest = 0, zipBest = 0;
  for (int i = 0; i < repeats; ++i) {
    // Every build finds all messages new: the download of the first one moved the pointers.
    if (std::system(("sqlite3 " + bbs + "/Messages.db 'DELETE FROM last_read'").c_str()) != 0)
      return 2;
    bench::RunResult run = bench::runProcess(door("P\\wN\\rX"));
    auto start = std::chrono::steady_clock::now();
    int selected = std::system(select.c_str());
    double selectSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    int zipped = std::system(zip.c_str());
    double zipSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.ok || selected != 0 || zipped != 0) {
      std::fprintf(stderr, "packet_bench: a run failed\n");
      return 2;
    }
    if (i == 0 || run.seconds < build)
      build = run.seconds;
    if (i == 0 || selectSeconds + zipSeconds < reference) {
      reference = selectSeconds + zipSeconds;
      selectBest = selectSeconds;
      zipBest = zipSeconds;
    }
  }
  double ratio = build / reference;
  bool ok = ratio <= 1.25;
  std::printf("packet of %d messages (%ld files, MESSAGES.DAT %ju bytes)\n", messages, files,
              static_cast<uintmax_t>(size));
  std::printf("packet build as the caller waits: %.3f s (best of %d)\n", build, repeats);
  std::printf("sqlite3 select %.3f s + zip -q %.3f s = %.3f s\n", selectBest, zipBest, reference);
  std::printf("archive %ju bytes, zip's of the same files %ju bytes\n",
              static_cast<uintmax_t>(std::filesystem::file_size(transfers + "/TVXDEMO.QWK")),
              static_cast<uintmax_t>(std::filesystem::file_size(bbs + "/reference.zip")));
  std::printf("ratio %.2f x (select + zip), %.2f x select (goal <= 1.25 x select + zip): %s\n",
              ratio, build / selectBest, ok ? "ok" : "MISSED");
  if (keep) {
    std::printf("kept %s; a build (after sqlite3 %s/Messages.db 'DELETE FROM last_read'):\n",
                bbs.c_str(), bbs.c_str());
    for (const std::string &word : door("P\\wN\\rX"))
      std::printf("'%s' ", word.c_str());
    std::printf("\n");
  } else {
    std::filesystem::remove_all(bbs);
  }
  return ok ? 0 : 1;
}
