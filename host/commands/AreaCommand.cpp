/*
 * Implements tvxhost area, which lists, adds or changes the message areas of one BBS folder.
 * areaCommand turns the command line into Words, refuses words the chosen action does not take,
 * and only then opens the message base. For add it starts from a fresh MessageArea, for set from
 * the stored one; applyOptions lays the given options over that record and checks the result
 * before a single writeArea call stores it. Success gives 0, a failing base or area 1, and wrong
 * words the result of badWords.
 */
#include "host/commands/MessageCommands.h"
#include "host/commands/MessageWords.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/storage/messages/MessageBaseFolder.h"

namespace {

using namespace MessageWords;

// Only add assigns this level, before the options are applied, so --sysop still overrides it; set
// keeps the level already stored.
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

// Applies the options to an area; false with a message on a bad value.
bool applyOptions(const Words &words, MessageArea &area, std::string &error) {
  // The map yields the options in name order, not as typed: with both --write and --kind wrong,
  // the kind is the one reported.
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
      // The reference binds to the field inside area, so parse writes straight into the record.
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
  // Checked after the loop, so the limits also cover a name that add took from the plain words and
  // the fields that set read from the base.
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
  // The heading and the rows use the same column widths, so a change to one format needs the same
  // change in the other.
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
  if (words.help) {
    std::fputs(areaUsage, stdout);
    return 0;
  }
  if (!words.error.empty())
    return badWords(words.error, areaUsage);
  // These switches are known to the shared parser but mean nothing for an area, so they have to be
  // refused by hand.
  if (words.text || words.utf8 || words.cp437)
    return badWords(std::string("unknown option ") + (words.text   ? "--text"
                                                      : words.utf8 ? "--utf8"
                                                                   : "--cp437"),
                    areaUsage);
  if (words.plain.empty())
    return badWords("which action: list, add or set?", areaUsage);
  std::string action = words.plain[0];
  std::string directory = words.options.count("dir") ? words.options["dir"] : ".";

  if (action == "list") {
    // Only --dir may accompany list: with --dir alone the test is 1 > 1 and passes, while --kind
    // alone gives 1 > 0 and is refused.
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
  // The count includes the action itself: add 5 General makes 3 words and set 5 makes 2. A name
  // with spaces must be quoted to stay one word.
  size_t expected = action == "add" ? 3 : 2;
  int number = 0;
  if (words.plain.size() != expected)
    return badWords(action == "add" ? "add needs NUMBER and NAME" : "set needs NUMBER", areaUsage);
  if (!parseNumber(words.plain[1], number) || number < MessageArea::firstNumber ||
      number > MessageArea::lastNumber)
    return badWords("area numbers run from 1 to 1000", areaUsage);
  // Without this test --name would silently replace the word, as applyOptions runs after the name
  // is taken from it.
  if (action == "add" && words.options.count("name"))
    return badWords("add takes the name as a word, not --name", areaUsage);

  std::string error;
  auto base = MessageBaseFolder::open(directory, action == "set", error);
  if (!base) {
    std::fprintf(stderr, "tvxhost: %s\n", error.c_str());
    return 1;
  }
  MessageArea area;
  bool exists = base->readArea(number, area);
  if (action == "add") {
    if (exists) {
      std::fprintf(stderr, "tvxhost: area %d exists already (%s); use set to change it\n", number,
                   area.name.c_str());
      return 1;
    }
    area = MessageArea();
    area.number = number;
    area.name = words.plain[2];
    // Private messages stay private unless the sysop says otherwise.
    area.sysopAccess.minimumLevel = defaultSysopLevel;
  } else if (!exists) {
    std::fprintf(stderr, "tvxhost: area %d is not defined; use add\n", number);
    return 1;
  }
  // A bad value returns here before writeArea, so the half-changed copy is dropped and the stored
  // area keeps its old values.
  if (!applyOptions(words, area, error))
    return badWords(error, areaUsage);
  if (!base->writeArea(area)) {
    std::fprintf(stderr, "tvxhost: %s\n", base->lastError().c_str());
    return 1;
  }
  std::printf("Area %d %s: %s\n", number, action == "add" ? "added" : "changed", area.name.c_str());
  return 0;
}
