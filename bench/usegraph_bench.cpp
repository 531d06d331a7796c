// Usegraph streams the caller log: each graph kind over a 1,000,000-record BINLOG.TX (200 MB)
// may take at most 2 times as long as `cat` of the same file to /dev/null (page-cached, whole
// process), and its peak memory is the same as over a 1,000-record log. This holds for a log in
// date order and for one whose date changes on every record.
//
//   usegraph_bench [--host PATH] [--repeats N]
// Exit code 0 when every goal holds, 1 when one does not, 2 when a run fails.
#include "bench/BenchKit.h"
#include "bench/CallerLogFile.h"

#include <filesystem>

int main(int argc, char **argv) {
  bench::Words words(argc, argv);
  if (words.help(
          "usage: usegraph_bench [--host PATH] [--repeats N]\n"
          "Draws each graph kind over a 1,000,000-record BINLOG.TX through `tvxhost run`\n"
          "and compares the time with cat of the same file (goal: at most 2 times as long).\n"))
    return 0;
  int repeats = words.repeats(5);
  bench::Board big(words.host(), "usegraph-big");
  bench::Board small(words.host(), "usegraph-small");
  if (!big.ready() || !small.ready() || !bench::writeCallerLog(big.path("BINLOG.TX"), 1000000) ||
      !bench::writeCallerLog(small.path("BINLOG.TX"), 1000)) {
    std::fprintf(stderr, "usegraph_bench: cannot make the BBS folders\n");
    return 2;
  }
  bool allOk = true;
  for (bool inOrder : {true, false}) {
    std::string log = big.path("BINLOG.TX");
    if (!inOrder && !bench::writeCallerLog(log, 1000000, false))
      return 2;
    bench::runProcess({"/bin/cat", log}); // into the page cache
    std::printf("%s (%ld MB), each kind against cat of it, alternating (best of %d):\n",
                inOrder ? "log in date order" : "log whose date changes on every record",
                static_cast<long>(std::filesystem::file_size(log) >> 20), repeats);
    for (const char *kind : {"Speed", "LastDays", "Hourly", "Weekly", "AvgSpeed"}) {
      bench::Run large, cat;
      for (int i = 0; i < repeats; ++i)
        if (!bench::keepFastest(large, bench::runProcess(big.run("usegraph", {kind})), i == 0) ||
            !bench::keepFastest(cat, bench::runProcess({"/bin/cat", log}), i == 0)) {
          std::fprintf(stderr, "usegraph_bench: tvxhost run of %s or cat failed\n", kind);
          return 2;
        }
      bench::Run little = bench::bestOf(repeats, small.run("usegraph", {kind}));
      if (!little.ok) {
        std::fprintf(stderr, "usegraph_bench: tvxhost run of %s failed\n", kind);
        return 2;
      }
      double ratio = large.seconds / cat.seconds;
      long growth = large.maxRssKilobytes - little.maxRssKilobytes;
      bool ok = ratio <= 2.0 && growth < 1024;
      allOk = allOk && ok;
      std::printf("  %-9s %.4f s, cat %.4f s: %.2f x cat (goal <= 2), peak memory %ld KB, %+ld KB "
                  "over a 1000-record log: %s\n",
                  kind, large.seconds, cat.seconds, ratio, large.maxRssKilobytes, growth,
                  ok ? "ok" : "MISSED");
    }
  }
  return allOk ? 0 : 1;
}
