// tvxhost: the host BBS that loads and runs the plug-in modules.
#include "host/commands/BbsCommands.h"
#include "host/commands/DoorCommand.h"
#include "host/commands/MessageCommands.h"
#include "host/commands/RunCommand.h"
#include "host/commands/ServeCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Command {
  const char *name;
  const char *words;   // what follows the name in the listing
  const char *meaning; // one line
  int (*function)(int, char **);
};

const Command commands[] = {
    {"init", "DIR", "make a ready demo BBS in DIR", &initCommand},
    {"local", "--dir DIR", "a caller session at this terminal", &localCommand},
    {"serve", "--dir DIR", "the telnet server, one node process per caller", &serveCommand},
    {"door", "...", "a plug-in as a door of another BBS, from its drop file", &doorCommand},
    {"run", "--dir DIR ...", "one plug-in for one user with scripted keys", &runCommand},
    {"user", "--dir DIR ...", "the sysop's user administration", &userCommand},
    {"area", "--dir DIR ...", "the sysop's message areas", &areaCommand},
    {"messages", "--dir DIR AREA", "the messages of an area", &messagesCommand},
};

std::string usage() {
  std::string text = "usage: tvxhost COMMAND [words]\n\n";
  for (const Command &command : commands) {
    std::string left = std::string("  ") + command.name + " " + command.words;
    left.resize(std::max<size_t>(left.size() + 1, 28), ' ');
    text += left + command.meaning + "\n";
  }
  text += "\ntvxhost COMMAND --help tells more about each.\n";
  return text;
}

} // namespace

int main(int argc, char **argv) {
  // A connection that goes away shows as a failed write or the end of input, which the session
  // handles as a hang-up (and still saves the caller's record), instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(usage().c_str(), argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  // What the host makes holds password hashes, private mail and logs: only the BBS's own user may
  // read it (files 0600, folders 0700). Files that exist keep their modes. A door works in the
  // folders of another BBS, whose files keep that board's modes.
  if (std::strcmp(argv[1], "door") != 0)
    umask(077);
  for (const Command &command : commands)
    if (std::strcmp(argv[1], command.name) == 0)
      return command.function(argc - 1, argv + 1);
  std::fprintf(stderr, "tvxhost: unknown command %s\n\n%s", argv[1], usage().c_str());
  return 2;
}
