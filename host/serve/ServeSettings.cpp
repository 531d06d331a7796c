/*
 * Reads the server's command line into the settings: CommandLine splits the words, and parse()
 * checks each value and writes it over the default. It stops at the first bad word and leaves
 * earlier fields changed, so the settings are complete only after a true return without help.
 */
#include "host/serve/ServeSettings.h"

#include <cstdlib>

#include "host/bbs/BbsFolder.h"
#include "host/bbs/CommandLine.h"

namespace {

// The whole text has to be a number: "4x" stops strtol at the x and is refused. value is
// overwritten even when the result is false.
bool readNumber(const std::string &text, long minimum, long maximum, long &value) {
  char *end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == 0 && value >= minimum && value <= maximum;
}

} // namespace

bool ServeSettings::parse(int argc, char **argv, std::string &error, bool &help) {
  CommandLine line(argc, argv, {"dir", "listen", "nodes", "idle", "new-level", "speed", "probe"},
                   {"sign-up", "utf8", "help"});
  // Help is looked for before the other words are judged, so it does not fail over them.
  help = line.has("help");
  if (help)
    return true;
  if (!line.isValid()) {
    error = line.error();
    return false;
  }
  if (!line.words().empty()) {
    error = "unexpected word " + line.words().front();
    return false;
  }
  directory = BbsFolder::absolute(line.value("dir", directory));
  long value = 0;
  if (line.has("listen")) {
    std::string listen = line.value("listen");
    // Without a colon the text is a port alone and the address stays as it was; ":2323" empties
    // the address and is refused.
    std::size_t colon = listen.rfind(':');
    std::string portText = colon == std::string::npos ? listen : listen.substr(colon + 1);
    if (colon != std::string::npos)
      address = listen.substr(0, colon);
    if (address.empty() || !readNumber(portText, 0, 65535, value)) {
      error = "--listen needs ADDRESS:PORT, for example 127.0.0.1:2323";
      return false;
    }
    port = static_cast<int>(value);
  }
  struct NumberOption {
    const char *name;
    long minimum, maximum;
    int *target;
  };
  // The table writes through int pointers; these copies start from the current values, so an
  // option not given changes nothing.
  int newLevelValue = newLevel;
  int speedValue = speed;
  const NumberOption numbers[] = {
      {"nodes", 1, 255, &nodes},
      {"idle", 0, 86400, &idleSeconds},
      {"new-level", 0, 65535, &newLevelValue},
      {"speed", 1, 0x7FFFFFFF, &speedValue},
      {"probe", 0, 10000, &probeMilliseconds},
  };
  for (const NumberOption &option : numbers) {
    if (!line.has(option.name))
      continue;
    if (!readNumber(line.value(option.name), option.minimum, option.maximum, value)) {
      error = std::string("--") + option.name + " needs a number from " +
              std::to_string(option.minimum) + " to " + std::to_string(option.maximum);
      return false;
    }
    *option.target = static_cast<int>(value);
  }
  newLevel = newLevelValue;
  speed = speedValue;
  signUp = line.has("sign-up");
  utf8 = line.has("utf8");
  return true;
}
