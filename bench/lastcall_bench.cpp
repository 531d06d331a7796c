// Lastcall's cost must not grow with the caller log: listing 10 callers from a
// 1,000,000-record BINLOG.TX may take at most 1.2 times as long as from a 1,000-record one
// (whole process through `tvxhost run`), and its peak memory is bounded by the count. A node
// filter that matches nobody reads the whole log: that run may take at most 2 times as long as
// `cat` of the same log to /dev/null (page-cached, whole processes, the same run).
//
//   lastcall_bench [--host PATH] [--repeats N]
// Exit code 0 when both goals hold, 1 when one does not, 2 when a run fails.
#include "bench/lastcall_bench_support.h"

int main(int argc, char **argv) {
  if (bench::helpAsked(
          argc, argv,
          "usage: lastcall_bench [--host PATH] [--repeats N]\n"
          "Lists 10 callers from a 1,000-record and a 1,000,000-record BINLOG.TX through\n"
          "`tvxhost run` and compares time and peak memory (goal: at most 1.2 times as long).\n"
          "  --host PATH  the tvxhost program (default: the build's host/tvxhost)\n"
          "  --repeats N  runs of each measurement; the fastest counts\n"))
    return 0;
  std::string host = bench::hostProgram(argc, argv);
  int repeats = bench::repeatsOption(argc, argv, 15);
  struct Size {
    long records;
    std::string bbs;
    bench::RunResult run;
  } sizes[] = {{1000, "", {}}, {1000000, "", {}}};

  for (Size &size : sizes) {
    size.bbs = bench::makeBbs(host, ("lastcall-" + std::to_string(size.records)).c_str());
    if (size.bbs.empty() || !bench::writeCallerLog(size.bbs + "/BINLOG.TX", size.records)) {
      std::fprintf(stderr, "lastcall_bench: cannot make the BBS with %ld records (host %s)\n",
                   size.records, host.c_str());
      return 2;
    }
  }
  // Alternate the two sizes so that both meet the same machine load.
  for (int i = 0; i < repeats; ++i) {
    for (Size &size : sizes) {
      bench::RunResult run =
          bench::runProcess(bench::runCommand(host, size.bbs, "lastcall", {"10"}));
      if (!run.ok) {
        std::fprintf(stderr, "lastcall_bench: tvxhost run failed\n");
        return 2;
      }
      if (i == 0 || run.seconds < size.run.seconds)
        size.run.seconds = run.seconds;
      size.run.maxRssKilobytes = std::max(size.run.maxRssKilobytes, run.maxRssKilobytes);
    }
  }
  // The whole log for nothing: /N=99 matches no record; against cat, alternating.
  std::string log = sizes[1].bbs + "/BINLOG.TX";
  bench::runProcess({"/bin/cat", log}); // into the page cache
  bench::RunResult none, cat;
  for (int i = 0; i < repeats; ++i) {
    bench::RunResult run =
        bench::runProcess(bench::runCommand(host, sizes[1].bbs, "lastcall", {"10", "/N=99"}));
    bench::RunResult reference = bench::runProcess({"/bin/cat", log});
    if (!run.ok || !reference.ok) {
      std::fprintf(stderr, "lastcall_bench: a run of the node filter or of cat failed\n");
      return 2;
    }
    if (i == 0 || run.seconds < none.seconds)
      none.seconds = run.seconds;
    if (i == 0 || reference.seconds < cat.seconds)
      cat.seconds = reference.seconds;
  }
  for (Size &size : sizes) {
    std::printf("%8ld records: %.4f s (best of %d), peak memory %ld KB\n", size.records,
                size.run.seconds, repeats, size.run.maxRssKilobytes);
    std::filesystem::remove_all(size.bbs);
  }
  double filterRatio = none.seconds / cat.seconds;
  bool filterOk = filterRatio <= 2.0;
  std::printf("node filter matching nobody over 1,000,000 records: %.4f s, cat %.4f s: %.2f x cat "
              "(goal <= 2): %s\n",
              none.seconds, cat.seconds, filterRatio, filterOk ? "ok" : "MISSED");
  double ratio = sizes[1].run.seconds / sizes[0].run.seconds;
  long memoryGrowth = sizes[1].run.maxRssKilobytes - sizes[0].run.maxRssKilobytes;
  bool timeOk = ratio <= 1.2;
  bool memoryOk = memoryGrowth < 1024; // the 200 MB file must not show in the memory
  std::printf("time ratio %.3f (goal <= 1.2): %s\n", ratio, timeOk ? "ok" : "MISSED");
  std::printf("memory growth %ld KB (goal < 1024 KB): %s\n", memoryGrowth,
              memoryOk ? "ok" : "MISSED");
  return timeOk && memoryOk && filterOk ? 0 : 1;
}
