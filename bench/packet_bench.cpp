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
#include "bench/BenchKit.h"
#include "common/HostUserRecord.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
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

} // namespace

int main(int argc, char **argv) {
  bench::Words words(argc, argv);
  if (words.help("usage: packet_bench [--host PATH] [--repeats N] [--messages N] [--keep]\n"
                 "Times the mail door's packet build through tvxhost run against sqlite3\n"
                 "selecting the same rows plus zip of the same packet files.\n"
                 "--keep leaves the BBS and prints the build's command.\n"))
    return 0;
  int repeats = words.repeats(5);
  int messages = words.number("--messages", 60000);
  if (messages < areas || messages > 65535) {
    std::fprintf(stderr, "packet_bench: --messages must be %d to 65535\n", areas);
    return 2;
  }
  bench::Board board(words.host(), "packet");
  const std::string &bbs = board.folder();
  if (!board.ready() || !fill(board.path("Messages.db"), messages) ||
      !selectAreas(board.path("Users.Tvx"), messages / areas)) {
    std::fprintf(stderr, "packet_bench: cannot make the BBS\n");
    return 2;
  }
  if (words.flag("--keep"))
    board.keep();
  std::string transfers = board.path("Caller");
  std::string unpacked = board.path("Unpacked");
  std::filesystem::create_directories(transfers);
  std::filesystem::create_directories(unpacked);
  auto door = [&](const char *keys) {
    return board.run("mailpack", {}, keys, {"--quiet", "--transfer-folder", transfers});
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
  std::string forget = "sqlite3 " + bbs + "/Messages.db 'DELETE FROM last_read'";
  double reference = 0, selectBest = 0, zipBest = 0;
  bench::Run build;
  for (int i = 0; i < repeats; ++i) {
    // Every build finds all messages new: the download of the first one moved the pointers.
    if (!bench::runShell(forget).ok)
      return 2;
    bench::Run run = bench::runProcess(door("P\\wN\\rX"));
    bench::Run selected = bench::runShell(select);
    bench::Run zipped = bench::runShell(zip);
    if (!bench::keepFastest(build, run, i == 0) || !selected.ok || !zipped.ok) {
      std::fprintf(stderr, "packet_bench: a run failed\n");
      return 2;
    }
    if (i == 0 || selected.seconds + zipped.seconds < reference) {
      reference = selected.seconds + zipped.seconds;
      selectBest = selected.seconds;
      zipBest = zipped.seconds;
    }
  }
  double ratio = build.seconds / reference;
  bool ok = ratio <= 1.25;
  std::printf("packet of %d messages (%ld files, MESSAGES.DAT %ju bytes)\n", messages, files,
              static_cast<uintmax_t>(size));
  std::printf("packet build as the caller waits: %.3f s (best of %d)\n", build.seconds, repeats);
  std::printf("sqlite3 select %.3f s + zip -q %.3f s = %.3f s\n", selectBest, zipBest, reference);
  std::printf("archive %ju bytes, zip's of the same files %ju bytes\n",
              static_cast<uintmax_t>(std::filesystem::file_size(transfers + "/TVXDEMO.QWK")),
              static_cast<uintmax_t>(std::filesystem::file_size(board.path("reference.zip"))));
  std::printf("ratio %.2f x (select + zip), %.2f x select (goal <= 1.25 x select + zip): %s\n",
              ratio, build.seconds / selectBest, ok ? "ok" : "MISSED");
  if (words.flag("--keep")) {
    std::printf("a build (after %s):\n", forget.c_str());
    for (const std::string &word : door("P\\wN\\rX"))
      std::printf("'%s' ", word.c_str());
    std::printf("\n");
  }
  return ok ? 0 : 1;
}
