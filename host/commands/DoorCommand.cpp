#include "host/commands/DoorCommand.h"

#include "host/connections/door/DoorOptions.h"
#include "host/connections/door/DoorRun.h"

#include <cstdio>

int doorCommand(int argc, char **argv) {
  DoorOptions options;
  std::string error;
  if (!DoorOptions::parse(argc, argv, options, error)) {
    // Standard output: standard error may be the caller's screen as well, and the sysop who
    // tries the command at a shell sees it there too.
    std::printf("tvxhost door: %s\r\n(tvxhost door --help tells how)\r\n", error.c_str());
    std::fflush(stdout);
    return 2;
  }
  if (options.help) {
    std::fputs(DoorOptions::usage(), stdout);
    std::fflush(stdout);
    return 0;
  }
  DoorRun run(std::move(options));
  return run.execute();
}
