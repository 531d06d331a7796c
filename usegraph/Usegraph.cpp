#include "usegraph/Usegraph.h"

#include "frame/HostData.h"
#include "usegraph/CallerLogReader.h"
#include "usegraph/GraphDrawer.h"

int runUsegraph(int count, char **words) {
  UsegraphOptions options = UsegraphOptions::parse(count, words);
  Date today = hostToday();
  if (!today.isValid())
    today.setToday();
  UsageStatistics statistics(options.kind, options.dayLimit, today);
  // A log that is unreadable (-1) or whose counted calls all lie in the current day or week (0)
  // draws nothing.
  if (readCallerLog(hostSystemDirectory(), statistics) < 1)
    return 0;
  drawGraph(GraphRequest::build(options, statistics, today));
  return 0;
}
