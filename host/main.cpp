// tvxhost: the host BBS that loads and runs the plug-in modules.
#include "host/bbs/BbsCommands.h"
#include "host/loader/RunCommand.h"
#include "host/messages/MessageCommands.h"

#include <csignal>
#include <cstdio>
#include <cstring>

// The other commands come from the parts around the core (host/bbs, host/messages, host/serve,
// host/door); a build without one of them says so instead of failing to link.
int initCommand(int argc, char **argv) __attribute__((weak));
int localCommand(int argc, char **argv) __attribute__((weak));
int userCommand(int argc, char **argv) __attribute__((weak));
int areaCommand(int argc, char **argv) __attribute__((weak));
int messagesCommand(int argc, char **argv) __attribute__((weak));
int serveCommand(int argc, char **argv) __attribute__((weak));
int doorCommand(int argc, char **argv) __attribute__((weak));

namespace {

const char usage[] = "usage: tvxhost COMMAND [words]\n"
                     "\n"
                     "  init DIR           make a ready demo BBS in DIR\n"
                     "  local --dir DIR    a caller session at this terminal\n"
                     "  serve --dir DIR    the telnet server, one node process per caller\n"
                     "  door ...           a plug-in as a door of another BBS, from its drop file\n"
                     "  run --dir DIR ...  one plug-in for one user with scripted keys\n"
                     "  user --dir DIR ... the sysop's user administration\n"
                     "  area --dir DIR ... the sysop's message areas\n"
                     "  messages --dir DIR AREA  the messages of an area\n"
                     "\n"
                     "tvxhost COMMAND --help tells more about each.\n";

struct Command {
  const char *name;
  int (*function)(int, char **);
};

const Command commands[] = {
    {"init", &initCommand}, {"local", &localCommand},       {"serve", &serveCommand},
    {"door", &doorCommand}, {"run", &runCommand},           {"user", &userCommand},
    {"area", &areaCommand}, {"messages", &messagesCommand},
};

} // namespace

int main(int argc, char **argv) {
  // A connection that goes away shows as a failed write or the end of input, which the session
  // handles as a hang-up (and still saves the caller's record), instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const Command &command : commands)
    if (std::strcmp(argv[1], command.name) == 0) {
      if (command.function == nullptr) {
        std::fprintf(stderr, "tvxhost: the command %s is not part of this build\n", argv[1]);
        return 1;
      }
      return command.function(argc - 1, argv + 1);
    }
  std::fprintf(stderr, "tvxhost: unknown command %s\n\n%s", argv[1], usage);
  return 2;
}
