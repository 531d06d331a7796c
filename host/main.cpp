// tvxhost: the host BBS that loads and runs the plug-in modules. This file is the entry of two
// programs in the same folder. tvxhost itself holds the commands that need none of the connection
// libraries (libtelnet, libssh and what it loads, libwebsockets), so a scripted run does not pay
// for loading them at every start; serve, door and init (which makes the SSH host key) it hands
// to tvxhost-connections, built from this file with TVX_HOST_CONNECTIONS and holding every
// command, by exec with the same words.
#include "host/commands/BbsCommands.h"
#include "host/commands/MessageCommands.h"
#include "host/commands/RunCommand.h"
#ifdef TVX_HOST_CONNECTIONS
#include "host/commands/DoorCommand.h"
#include "host/commands/ServeCommand.h"
#endif

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

// A command of tvxhost-connections; in tvxhost the entry is empty and the command is handed on.
#ifdef TVX_HOST_CONNECTIONS
#define CONNECTION_COMMAND(function) &function
#else
#define CONNECTION_COMMAND(function) nullptr
#endif

namespace {

struct Command {
  const char *name;
  const char *words;             // what follows the name in the listing
  const char *meaning;           // one line
  int (*function)(int, char **); // null: a command of tvxhost-connections
};

const Command commands[] = {
    {"init", "DIR", "make a ready demo BBS in DIR", CONNECTION_COMMAND(initCommand)},
    {"local", "--dir DIR", "a caller session at this terminal", &localCommand},
    {"serve", "--dir DIR", "the telnet server, one node process per caller",
     CONNECTION_COMMAND(serveCommand)},
    {"door", "...", "a plug-in as a door of another BBS, from its drop file",
     CONNECTION_COMMAND(doorCommand)},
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

// Replaces this process with tvxhost-connections beside this program, with the same words, so
// the command runs as the same process (its id, descriptors, signals and exit code). Returns only
// when it cannot be started.
int handOn(char **argv) {
  char buffer[4096];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) {
    // Never a name looked up in the current folder: only the program beside this one runs.
    std::fprintf(stderr, "tvxhost: cannot find this program's folder for %s: %s\n", argv[1],
                 std::strerror(errno));
    return 1;
  }
  std::string program(buffer, static_cast<size_t>(length));
  program = program.substr(0, program.rfind('/') + 1) + "tvxhost-connections";
  execv(program.c_str(), argv);
  std::fprintf(stderr, "tvxhost: cannot start %s for %s: %s\n", program.c_str(), argv[1],
               std::strerror(errno));
  return 1;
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
      return command.function != nullptr ? command.function(argc - 1, argv + 1) : handOn(argv);
  std::fprintf(stderr, "tvxhost: unknown command %s\n\n%s", argv[1], usage().c_str());
  return 2;
}
