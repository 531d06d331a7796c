// The mail door's reply import as the caller waits for it: `tvxhost run mailpack` uploading a
// reply packet of 10,000 replies with the local protocol (upload, unzip through the pkunzip shim,
// the import with its screen lines, to /dev/null). The reference, in the same run: the sqlite3
// tool running a script that posts the same rows (each numbered after the highest of its area)
// in one transaction. Both start from the same copy of the message base. Goal: the import at
// most 1.0 times the script. The best of a few runs of each, alternating.
//
//   reply_bench [--host PATH] [--repeats N] [--replies N] [--keep]
// --keep leaves the BBS folder (with Messages.pristine, the base before an import) in place.
// Exit code 0 when the goal holds, 1 when it does not, 2 when a run fails.
#include "bench/BenchKit.h"

#include <filesystem>
#include <fstream>

namespace {

std::string field(const std::string &text, size_t width) {
  std::string cut = text.substr(0, width);
  return cut + std::string(width - cut.size(), ' ');
}

struct Reply {
  int area;
  std::string subject;
  std::string body;
};

std::string replyPacket(const std::vector<Reply> &replies) {
  std::string packet = field("TVXDEMO", 128);
  for (const Reply &reply : replies) {
    std::string text;
    for (char c : reply.body)
      text += c == '\n' ? '\xE3' : c;
    size_t blocks = (text.size() + 127) / 128;
    text += std::string(blocks * 128 - text.size(), ' ');
    packet += ' ';
    packet += field(std::to_string(reply.area), 7) + "12-20-26" + "10:30" + field("ALL", 25) +
              field("SYSOP", 25) + field(reply.subject, 25) + std::string(12, ' ') +
              std::string(8, ' ') + field(std::to_string(blocks + 1), 6) + "\xE1" +
              std::string(1, static_cast<char>(reply.area)) + std::string(1, '\0') + "   " + text;
  }
  return packet;
}

// The same posts as one SQL script: each reply numbered after the highest of its area.
std::string postScript(const std::vector<Reply> &replies) {
  std::string script = "BEGIN IMMEDIATE;\n";
  for (const Reply &reply : replies) {
    std::string body;
    for (char c : reply.body)
      body += c == '\'' ? std::string("''") : std::string(1, c);
    script += "INSERT INTO messages (area, number, sender, recipient, subject, attributes, year, "
              "month, day, hour, minute, reply_to, body) SELECT " +
              std::to_string(reply.area) + ", COALESCE(MAX(number), 0) + 1, 'Sysop', 'All', '" +
              reply.subject + "', 0, 2026, 12, 20, 10, 30, 0, CAST('" + body +
              "' AS BLOB) FROM messages WHERE area = " + std::to_string(reply.area) + ";\n";
  }
  return script + "COMMIT;\n";
}

} // namespace

int main(int argc, char **argv) {
  bench::Words words(argc, argv);
  if (words.help("usage: reply_bench [--host PATH] [--repeats N] [--replies N] [--keep]\n"
                 "Times the mail door's upload and import of a reply packet through tvxhost\n"
                 "run against sqlite3 posting the same rows in one transaction.\n"
                 "--keep leaves the BBS (with Messages.pristine, the base before an import).\n"))
    return 0;
  int repeats = words.repeats(5);
  int count = words.number("--replies", 10000);
  bench::Board board(words.host(), "reply");
  if (!board.ready() || count < 1) {
    std::fprintf(stderr, "reply_bench: cannot make the BBS or --replies is not 1 or more\n");
    return 2;
  }
  if (words.flag("--keep"))
    board.keep();
  std::vector<Reply> replies;
  std::string body;
  for (int line = 0; line < 10; ++line)
    body += "The quick brown fox jumps over the lazy dog, line " + std::to_string(line) + ".\n";
  for (int i = 0; i < count; ++i)
    replies.push_back({1 + i % 5, "Benchmark reply " + std::to_string(i), body});
  std::string transfers = board.path("Caller");
  std::string build = board.path("Build");
  std::filesystem::create_directories(transfers);
  std::filesystem::create_directories(build);
  std::ofstream(build + "/TVXDEMO.MSG", std::ios::binary) << replyPacket(replies);
  std::ofstream(build + "/post.sql", std::ios::binary) << postScript(replies);
  std::string zip = "cd " + build + " && zip -q " + transfers + "/TVXDEMO.REP TVXDEMO.MSG";
  std::string base = board.path("Messages.db");
  std::string pristine = board.path("Messages.pristine");
  auto door = [&](const char *keys) {
    return board.run("mailpack", {}, keys, {"--quiet", "--transfer-folder", transfers});
  };
  // The door runs once to choose the local protocol; the base as it is then is the start of
  // every run.
  if (!bench::runShell(zip).ok || !bench::runProcess(door("CPL\\r-X")).ok) {
    std::fprintf(stderr, "reply_bench: cannot make the reply packet or choose the protocol\n");
    return 2;
  }
  std::filesystem::copy_file(base, pristine);
  std::string script = "sqlite3 " + base + " < " + build + "/post.sql";
  auto restore = [&] {
    for (const char *suffix : {"-wal", "-shm"})
      std::filesystem::remove(base + suffix);
    std::filesystem::copy_file(pristine, base, std::filesystem::copy_options::overwrite_existing);
  };
  std::string counted = board.scratch("count.txt");
  auto countRows = [&] {
    bench::runShell("sqlite3 " + base + " 'SELECT COUNT(*) FROM messages' > " + counted);
    std::ifstream in(counted);
    long rows = 0;
    in >> rows;
    return rows;
  };
  restore();
  long before = countRows();
  bench::Run import, reference;
  long imported = 0, posted = 0;
  for (int i = 0; i < repeats; ++i) {
    restore();
    bench::Run run = bench::runProcess(door("U\\rX"));
    imported = countRows() - before;
    restore();
    bench::Run taken = bench::runShell(script);
    posted = countRows() - before;
    if (!bench::keepFastest(import, run, i == 0) || !bench::keepFastest(reference, taken, i == 0)) {
      std::fprintf(stderr, "reply_bench: a run failed\n");
      return 2;
    }
  }
  double ratio = import.seconds / reference.seconds;
  bool ok = ratio <= 1.0 && imported == count && posted == count;
  std::printf("reply import of %d replies (%ld stored): %.3f s (best of %d)\n", count, imported,
              import.seconds, repeats);
  std::printf("sqlite3 script posting the same rows in one transaction (%ld stored): %.3f s\n",
              posted, reference.seconds);
  std::printf("ratio %.2f x (goal <= 1.0): %s\n", ratio, ok ? "ok" : "MISSED");
  return ok ? 0 : 1;
}
