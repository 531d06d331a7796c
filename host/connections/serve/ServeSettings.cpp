/*
 * Turns the server's command line into checked settings and converts between an address with its
 * port and one text. parse() reads the words through CommandLine, sends the three listening
 * addresses through splitAddress() and the numeric options through one table, and stops at the
 * first bad word with a message for the user. An option that is not given keeps the default from
 * the header. A false return may come after some fields were already stored, so the settings count
 * only after a true one.
 */
#include "host/connections/serve/ServeSettings.h"

#include <cstdlib>

#include "host/core/BbsFolder.h"
#include "host/core/CommandLine.h"

namespace {

// Takes the whole text or nothing: strtol stops at the first character it can't use, so "12x"
// leaves end on the x and fails. Empty text is tested separately because strtol reads it as 0 with
// end on the terminator.
bool readNumber(const std::string &text, long minimum, long maximum, long &value) {
  char *end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == 0 && value >= minimum && value <= maximum;
}

} // namespace

// Cuts at the last colon: "[::1]:2323" gives "::1" and 2323, while "::1:2323" is turned down. Both
// outputs stay untouched on failure, since they are written after the last check.
bool ServeSettings::splitAddress(const std::string &text, std::string &address, int &port) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0)
    return false;
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  else if (host.find(':') != std::string::npos)
    return false; // an IPv6 address needs its brackets, or its last part reads as the port
  long value = 0;
  if (host.empty() || !readNumber(text.substr(colon + 1), 0, 65535, value))
    return false;
  address = host;
  port = static_cast<int>(value);
  return true;
}

std::string ServeSettings::joinAddress(const std::string &address, int port) {
  bool six = address.find(':') != std::string::npos;
  return (six ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

bool ServeSettings::parse(int argc, char **argv, std::string &error, bool &help) {
  CommandLine line(argc, argv,
                   {"dir", "listen", "ssh", "web", "nodes", "idle", "new-level", "speed", "probe",
                    "fail-delay", "ban-after", "ban", "logon-time", "drain", "per-address"},
                   {"sign-up", "utf8", "no-telnet", "help"});
  // Looked at before isValid(), so --help is answered even beside words that are wrong.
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
  if (line.has("listen") && !splitAddress(line.value("listen"), address, port)) {
    error = "--listen needs ADDRESS:PORT, for example 127.0.0.1:2323 or [::1]:2323";
    return false;
  }
  ssh = line.has("ssh");
  if (ssh && !splitAddress(line.value("ssh"), sshAddress, sshPort)) {
    error = "--ssh needs ADDRESS:PORT, for example 127.0.0.1:2222 or [::]:22";
    return false;
  }
  web = line.has("web");
  if (web && !splitAddress(line.value("web"), webAddress, webPort)) {
    error = "--web needs ADDRESS:PORT, for example 127.0.0.1:8023 or [::]:80";
    return false;
  }
  telnet = !line.has("no-telnet");
  if (!telnet && !ssh && !web) {
    error = "--no-telnet leaves no way in: give --ssh ADDRESS:PORT or --web ADDRESS:PORT";
    return false;
  }
  struct NumberOption {
    const char *name;
    long minimum, maximum;
    int *target;
  };
  // The table stores through int pointers, so these two go through int copies. They start from the
  // defaults, which keeps a newLevel of -1 when the option is absent; the option itself accepts
  // nothing below 0.
  int newLevelValue = newLevel;
  int speedValue = speed;
  const NumberOption numbers[] = {
      {"nodes", 1, 255, &nodes},
      {"idle", 0, 86400, &idleSeconds},
      {"new-level", 0, 65535, &newLevelValue},
      {"speed", 1, 0x7FFFFFFF, &speedValue},
      {"probe", 0, 10000, &probeMilliseconds},
      {"fail-delay", 0, 60000, &failDelayMs},
      {"ban-after", 0, 1000000, &banAfter},
      {"ban", 1, 604800, &banSeconds},
      {"logon-time", 0, 3600, &logOnSeconds},
      {"drain", 0, 3600, &drainSeconds},
      {"per-address", 0, 255, &perAddress},
  };
  for (const NumberOption &option : numbers) {
    if (!line.has(option.name))
      continue;
    // With "--nodes 300" the range 1 to 255 fails, and the message quotes both limits from the
    // same table row.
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
