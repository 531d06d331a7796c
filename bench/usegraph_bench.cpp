// Usegraph streams the caller log: each graph kind over a 1,000,000-record BINLOG.TX (200 MB)
// may take at most 2 times as long as `cat` of the same file to /dev/null (page-cached, whole
// process), and its peak memory is the same as over a 1,000-record log. This holds for a log in
// date order and for one whose date changes on every record.
//
//   usegraph_bench [--host PATH] [--repeats N]
// Exit code 0 when every goal holds, 1 when one does not, 2 when a run fails.
#include "bench/lastcall_bench_support.h"

int main(int argc, char **argv) {
  if (bench::helpAsked(
          argc, argv,
          "usage: usegraph_bench [--host PATH] [--repeats N]\n"
          "Draws each graph kind over a 1,000,000-record BINLOG.TX through `tvxhost run`\n"
          "and compares the time with cat of the same file (goal: at most 2 times as long).\n"
          "  --host PATH  the tvxhost program (default: the build's host/tvxhost)\n"
          "  --repeats N  runs of each measurement; the fastest counts\n"))
    return 0;
  std::string host = bench::hostProgram(argc, argv);
  int repeats = bench::repeatsOption(argc, argv, 5);
  std::string big = bench::makeBbs(host, "usegraph-big");
  std::string small = bench::makeBbs(host, "usegraph-small");
  if (big.empty() || small.empty() || !bench::writeCallerLog(big + "/BINLOG.TX", 1000000) ||
      !bench::writeCallerLog(small + "/BINLOG.TX", 1000)) {
    std::fprintf(stderr, "usegraph_bench: cannot make the BBS folders (host %s)\n", host.c_str());
    return 2;
  }
  bool allOk = true;
  for (bool inOrder : {true, false}) {
    std::string log = big + "/BINLOG.TX";
    if (!inOrder && !bench::writeCallerLog(log, 1000000, false))
      return 2;
    bench::runProcess({"/bin/cat", log}); // into the page cache
    bench::RunResult cat = bench::bestOf(repeats, {"/bin/cat", log});
    if (!cat.ok)
      return 2;
    std::printf("%s: cat of %ld MB: %.4f s (best of %d)\n",
                inOrder ? "log in date order" : "log whose date changes on every record",
                static_cast<long>(std::filesystem::file_size(log) >> 20), cat.seconds, repeats);
    for (const char *kind : {"Speed", "LastDays", "Hourly", "Weekly", "AvgSpeed"}) {
      bench::RunResult large =
          bench::bestOf(repeats, bench::runCommand(host, big, "usegraph", {kind}));
      bench::RunResult little =
          bench::bestOf(repeats, bench::runCommand(host, small, "usegraph", {kind}));
      if (!large.ok || !little.ok) {
        std::fprintf(stderr, "usegraph_bench: tvxhost run of %s failed\n", kind);
        return 2;
      }
      double ratio = large.seconds / cat.seconds;
      long growth = large.maxRssKilobytes - little.maxRssKilobytes;
      bool ok = ratio <= 2.0 && growth < 1024;
      allOk = allOk && ok;
      std::printf("  %-9s %.4f s = %.2f x cat (goal <= 2), peak memory %ld KB, %+ld KB over a "
                  "1000-record log: %s\n",
                  kind, large.seconds, ratio, large.maxRssKilobytes, growth, ok ? "ok" : "MISSED");
    }
  }
  std::filesystem::remove_all(big);
  std::filesystem::remove_all(small);
  return allOk ? 0 : 1;
}
