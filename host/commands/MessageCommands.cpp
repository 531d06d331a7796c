/*
 * Implements two commands on the message base of a BBS folder: area lists, adds or changes message
 * areas, and messages prints what was posted in one of them. Both pass their arguments through
 * parseWords into a Words value, test it for help, errors and unsuitable words in that order, and
 * open the base only afterwards. Wrong words go through badWords and end with 2, a base or area
 * that cannot be used ends with 1. Nothing here keeps state between calls; area and message
 * records are local copies, and only area add and area set write one back.
 */
#include "host/commands/MessageCommands.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/core/CommandLine.h"
#include "host/storage/messages/MessageBaseFolder.h"
#include "host/terminal/Cp437.h"

namespace {

// Applies to new areas only. As it is set before applyOptions runs, --sysop 100 replaces it.
constexpr std::uint16_t defaultSysopLevel = 255;

const char *areaUsage =
    "usage: tvxhost area --dir DIR list\n"
    "       tvxhost area --dir DIR add NUMBER NAME [options]\n"
    "       tvxhost area --dir DIR set NUMBER [--name NAME] [options]\n"
    "Message areas of the BBS in DIR. Area numbers run from 1 to 1000.\n"
    "options:\n"
    "  --kind K     mixed (public or private, the default), private or public\n"
    "  --read R     access needed to read: LEVEL or LEVEL/FLAGS, e.g. 10 or 50/AB\n"
    "  --write W    access needed to write\n"
    "  --sysop S    access that reads every private message of the area (default 255)\n"
    "  --short T    short title (up to 20 characters)\n"
    "  --qwk T      name that offline readers show (up to 20 characters)\n";

const char *messagesUsage =
    "usage: tvxhost messages --dir DIR AREA [--text] [--utf8|--cp437]\n"
    "Lists the messages posted in an area; --text shows their bodies.\n"
    "  --utf8      show the CP437 characters as UTF-8 (the default), as tvxhost local does\n"
    "  --cp437     print the CP437 bytes unchanged, for a BBS terminal program\n";

// The words of area and messages: the options with a value by name, the switches, and the
// other words in order.
struct Words {
  // Holds only the options that were given, so a missing key means that the default or the stored
  // value applies.
  std::map<std::string, std::string> options;
  std::vector<std::string> plain;
  bool help = false;
  bool text = false;
  bool utf8 = false;
  bool cp437 = false;
  // Empty when the words parsed without fault; both commands test it before they use the other
  // fields.
  std::string error;
};

// Each command names the options that take a value, while the four switches and -h are accepted
// for both. A command that has no use for a switch must refuse it itself.
Words parseWords(int argc, char **argv, std::set<std::string> valueOptions) {
  CommandLine line(
      argc, argv,
      {std::move(valueOptions), {"help", "text", "utf8", "cp437"}, {{"-h", "help"}}, false, {}});
  Words words;
  words.options = line.values();
  words.plain = line.words();
  words.help = line.has("help");
  words.text = line.has("text");
  words.utf8 = line.has("utf8");
  words.cp437 = line.has("cp437");
  words.error = line.error();
  return words;
}

// Accepts decimal digits only, so signs, blanks and the empty text fail, and number is left
// untouched on failure.
bool parseNumber(const std::string &text, int &number) {
  // Five digits give at most 99999, so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 5)
    return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    // For 305 the value goes 3, 30, 305.
    value = value * 10 + (c - '0');
  }
  number = value;
  return true;
}

int badWords(const std::string &error, const char *usage) {
  std::fprintf(stderr, "tvxhost: %s\n%s", error.c_str(), usage);
  return 2;
}

// Applies the options to an area; false with a message on a bad value.
bool applyOptions(const Words &words, MessageArea &area, std::string &error) {
  // Fields whose option is absent are not touched, which is how set changes one property and keeps
  // the rest.
  for (const auto &[name, value] : words.options) {
    if (name == "dir")
      continue;
    if (name == "name") {
      area.name = value;
    } else if (name == "kind") {
      if (!MessageArea::parseKind(value, area.kind)) {
        error = "unknown kind " + value + " (mixed, private or public)";
        return false;
      }
    } else if (name == "read" || name == "write" || name == "sysop") {
      // The conditional yields the field itself, not a copy, so the parsed access lands in area.
      AccessRequirement &requirement = name == "read"    ? area.readAccess
                                       : name == "write" ? area.writeAccess
                                                         : area.sysopAccess;
      if (!AccessRequirement::parse(value, requirement)) {
        error = "bad access " + value + " for --" + name + " (LEVEL or LEVEL/FLAGS)";
        return false;
      }
    } else if (name == "short") {
      area.shortName = value;
    } else if (name == "qwk") {
      area.qwkName = value;
    }
  }
  // A width itself is already too long, hence >= and not >. The test comes last so that it sees
  // the final name, wherever it came from.
  if (area.name.empty() || area.name.size() >= MessageArea::nameWidth) {
    error = "an area name has 1 to 30 characters";
    return false;
  }
  if (area.shortName.size() >= MessageArea::shortNameWidth ||
      area.qwkName.size() >= MessageArea::shortNameWidth) {
    error = "short and QWK names have up to 20 characters";
    return false;
  }
  return true;
}

void listAreas(MessageBase &base) {
  std::printf("%4s  %-7s  %-8s  %-8s  %-8s  %6s  %-20s  %s\n", "Area", "Kind", "Read", "Write",
              "Sysop", "Msgs", "QWK name", "Name");
  for (const MessageArea &area : base.areas())
    std::printf("%4d  %-7s  %-8s  %-8s  %-8s  %6ld  %-20s  %s\n", area.number,
                MessageArea::kindName(area.kind), area.readAccess.toText().c_str(),
                area.writeAccess.toText().c_str(), area.sysopAccess.toText().c_str(),
                static_cast<long>(base.messageCount(area.number)), area.qwkName.c_str(),
                area.name.c_str());
}

} // namespace

int areaCommand(int argc, char **argv) {
  Words words =
      parseWords(argc, argv, {"dir", "name", "kind", "read", "write", "sysop", "short", "qwk"});
  // Help is tested ahead of the errors, so --help prints the usage and returns 0 even beside a
  // wrong option.
  if (words.help) {
    std::fputs(areaUsage, stdout);
    return 0;
  }
  if (!words.error.empty())
    return badWords(words.error, areaUsage);
  if (words.text || words.utf8 || words.cp437)
    return badWords(std::string("unknown option ") + (words.text   ? "--text"
                                                      : words.utf8 ? "--utf8"
                                                                   : "--cp437"),
                    areaUsage);
  if (words.plain.empty())
    return badWords("which action: list, add or set?", areaUsage);
  std::string action = words.plain[0];
  // Looking with count first keeps operator[] from adding an empty dir entry when the option is
  // missing.
  std::string directory = words.options.count("dir") ? words.options["dir"] : ".";

  if (action == "list") {
    // Any option other than --dir makes the map larger than allowed: --dir and --kind together
    // give 2 > 1.
    if (words.plain.size() != 1 || words.options.size() > (words.options.count("dir") ? 1u : 0u))
      return badWords("list takes no further words", areaUsage);
    std::string error;
    auto base = MessageBaseFolder::open(directory, true, error);
    if (!base) {
      std::fprintf(stderr, "tvxhost: %s\n", error.c_str());
      return 1;
    }
    listAreas(*base);
    return 0;
  }
  if (action != "add" && action != "set")
    return badWords("unknown action " + action, areaUsage);
  size_t expected = action == "add" ? 3 : 2;
  int number = 0;
  if (words.plain.size() != expected)
    return badWords(action == "add" ? "add needs NUMBER and NAME" : "set needs NUMBER", areaUsage);
  // The range is tested only after parseNumber succeeded: 1000 passes, while 0 and 1001 parse but
  // are refused here.
  if (!parseNumber(words.plain[1], number) || number < MessageArea::firstNumber ||
      number > MessageArea::lastNumber)
    return badWords("area numbers run from 1 to 1000", areaUsage);
  if (action == "add" && words.options.count("name"))
    return badWords("add takes the name as a word, not --name", areaUsage);

  std::string error;
  auto base = MessageBaseFolder::open(directory, action == "set", error);
  if (!base) {
    std::fprintf(stderr, "tvxhost: %s\n", error.c_str());
    return 1;
  }
  MessageArea area;
  // Add needs a free number and set a used one, so the same answer is an error for one and the
  // normal case for the other.
  bool exists = base->readArea(number, area);
  if (action == "add") {
    if (exists) {
      std::fprintf(stderr, "tvxhost: area %d exists already (%s); use set to change it\n", number,
                   area.name.c_str());
      return 1;
    }
    // Resets the record that was passed to readArea, so a new area begins with the defaults of
    // MessageArea.
    area = MessageArea();
    area.number = number;
    area.name = words.plain[2];
    // Private messages stay private unless the sysop says otherwise.
    area.sysopAccess.minimumLevel = defaultSysopLevel;
  } else if (!exists) {
    std::fprintf(stderr, "tvxhost: area %d is not defined; use add\n", number);
    return 1;
  }
  if (!applyOptions(words, area, error))
    return badWords(error, areaUsage);
  // The only place where an area is stored; every earlier return leaves the existing record as it
  // was.
  if (!base->writeArea(area)) {
    std::fprintf(stderr, "tvxhost: %s\n", base->lastError().c_str());
    return 1;
  }
  std::printf("Area %d %s: %s\n", number, action == "add" ? "added" : "changed", area.name.c_str());
  return 0;
}

// Reads one area from the lowest message number up and prints a line for each message, with the
// body below it if --text was given. An area without messages prints its heading and still returns
// 0.
int messagesCommand(int argc, char **argv) {
  Words words = parseWords(argc, argv, {"dir"});
  if (words.help) {
    std::fputs(messagesUsage, stdout);
    return 0;
  }
  if (!words.error.empty())
    return badWords(words.error, messagesUsage);
  if (words.utf8 && words.cp437)
    return badWords("give --utf8 or --cp437, not both", messagesUsage);
  int number = 0;
  // Only the form of the number is tested here; whether such an area exists is left to readArea
  // below.
  if (words.plain.size() != 1 || !parseNumber(words.plain[0], number))
    return badWords("give one area number", messagesUsage);
  // The message base holds CP437 bytes; on a UTF-8 terminal the characters above 0x7F are shown
  // as tvxhost local shows them. ASCII and control bytes stay as they are.
  auto shown = [&words](const std::string &text) {
    if (words.cp437)
      return text;
    std::string utf8;
    for (char c : text) {
      // Where char is signed, a byte above 0x7F is negative and would pass the test for ASCII. The
      // cast makes 0x81, the CP437 ü, compare as 129, so it goes through cp437ToUtf8.
      auto byte = static_cast<std::uint8_t>(c);
      if (byte < 0x80)
        utf8 += c;
      else
        utf8 += cp437ToUtf8(byte);
    }
    return utf8;
  };
  std::string directory = words.options.count("dir") ? words.options["dir"] : ".";
  std::string error;
  auto base = MessageBaseFolder::open(directory, true, error);
  if (!base) {
    std::fprintf(stderr, "tvxhost: %s\n", error.c_str());
    return 1;
  }
  MessageArea area;
  if (!base->readArea(number, area)) {
    std::fprintf(stderr, "tvxhost: area %d is not defined\n", number);
    return 1;
  }
  std::printf("Area %d: %s, %ld messages\n", area.number, shown(area.name).c_str(),
              static_cast<long>(base->messageCount(number)));
  StoredMessage message;
  // Each search starts one past the message just found, so gaps in the numbers do no harm: with
  // messages 1, 2 and 5 the searches start at 1, 2, 3 and 6, and the last finds nothing and ends
  // the loop.
  for (std::int32_t from = 1;
       base->findMessage(number, from, MessageBase::Direction::forward, message);
       from = message.number + 1) {
    // P marks a private message and R one with the received attribute; a blank takes the place of
    // a missing mark so that the columns stay in line.
    std::printf("%6ld  %02d-%02d-%04d %02d:%02d  %c%c  %-25s -> %-25s  %s\n",
                static_cast<long>(message.number), message.month, message.day, message.year,
                message.hour, message.minute, message.isPrivate() ? 'P' : ' ',
                (message.attributes & StoredMessage::attributeReceived) ? 'R' : ' ',
                shown(message.from).c_str(), shown(message.to).c_str(),
                shown(message.subject).c_str());
    // Zero stands for a message that answers no other.
    if (message.replyTo != 0)
      std::printf("        (reply to %ld)\n", static_cast<long>(message.replyTo));
    if (words.text) {
      std::string body = message.text;
      size_t start = 0;
      // Splits the body at line feeds. "Hi\nBob\n" prints two lines and then stops, as start has
      // reached the size; an empty line in the middle is still printed, and an empty body prints
      // nothing.
      while (start < body.size()) {
        size_t end = body.find('\n', start);
        // The last line may lack a line feed; it then runs to the end of the body, and the step
        // below moves start past the size, which ends the loop.
        if (end == std::string::npos)
          end = body.size();
        std::printf("        | %s\n", shown(body.substr(start, end - start)).c_str());
        start = end + 1;
      }
    }
  }
  return 0;
}
