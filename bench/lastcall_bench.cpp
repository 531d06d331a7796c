// Lastcall's cost must not grow with the caller log: listing 10 callers from a
// 1,000,000-record BINLOG.TX may take at most 1.2 times as long as from a 1,000-record one
// (whole process through `tvxhost run`), and its peak memory is bounded by the count. A node
// filter that matches nobody reads the whole log: that run may take at most 2 times as long as
// `cat` of the same log to /dev/null (page-cached, whole processes, the same run).
//
//   lastcall_bench [--host PATH] [--repeats N]
// Exit code 0 when both goals hold, 1 when one does not, 2 when a run fails.
#include "bench/BenchKit.h"
#include "bench/CallerLogFile.h"

#include <memory>

int main(int argc, char **argv) {
  bench::Words words(argc, argv);
  if (words.help("usage: lastcall_bench [--host PATH] [--repeats N]\n"
                 "Lists 10 callers from a 1,000-record and a 1,000,000-record BINLOG.TX through\n"
                 "`tvxhost run` and compares time and peak memory (goal: at most 1.2 times as\n"
                 "long); a node filter matching nobody over the large log against cat of it.\n"))
    return 0;
  int repeats = words.repeats(15);
  struct Size {
    long records;
    std::unique_ptr<bench::Board> board;
    bench::Run run;
  } sizes[] = {{1000, nullptr, {}}, {1000000, nullptr, {}}};

  for (Size &size : sizes) {
    size.board =
        std::make_unique<bench::Board>(words.host(), "lastcall-" + std::to_string(size.records));
    if (!size.board->ready() ||
        !bench::writeCallerLog(size.board->path("BINLOG.TX"), size.records)) {
      std::fprintf(stderr, "lastcall_bench: cannot make the BBS with %ld records\n", size.records);
      return 2;
    }
  }
  // Alternate the two sizes so that both meet the same machine load.
  for (int i = 0; i < repeats; ++i)
    for (Size &size : sizes)
      if (!bench::keepFastest(size.run, bench::runProcess(size.board->run("lastcall", {"10"})),
                              i == 0)) {
        std::fprintf(stderr, "lastcall_bench: tvxhost run failed\n");
        return 2;
      }
  // The whole log for nothing: /N=99 matches no record; against cat, alternating.
  const bench::Board &large = *sizes[1].board;
  std::string log = large.path("BINLOG.TX");
  bench::runProcess({"/bin/cat", log}); // into the page cache
  bench::Run none, cat;
  for (int i = 0; i < repeats; ++i)
    if (!bench::keepFastest(none, bench::runProcess(large.run("lastcall", {"10", "/N=99"})),
                            i == 0) ||
        !bench::keepFastest(cat, bench::runProcess({"/bin/cat", log}), i == 0)) {
      std::fprintf(stderr, "lastcall_bench: a run of the node filter or of cat failed\n");
      return 2;
    }
  for (const Size &size : sizes)
    std::printf("%8ld records: %.4f s (best of %d), peak memory %ld KB\n", size.records,
                size.run.seconds, repeats, size.run.maxRssKilobytes);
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
