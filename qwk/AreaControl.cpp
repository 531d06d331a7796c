/*
 * Turns text commands into changes of the caller's area selection or last-read pointers.
 * readToDoor splits each line into words and hands a recognised command to apply, which checks the
 * area and the caller's access before it changes anything; lines it does not recognise go to
 * refuse. Both apply and refuse log at once and append a line to lines_. report prints those
 * lines, so it has to run after the commands.
 */
#include "qwk/AreaControl.h"

#include "common/DataFile.h"
#include "frame/HostServices.h"
#include "qwk/HostAreaRecord.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr uint16_t readBuffer = 1024;
constexpr int longestLine = 128;
constexpr int mostLines = 2000;

const char *commandName(AreaControl::Command command) {
  switch (command) {
  case AreaControl::Command::add:
    return "ADD";
  case AreaControl::Command::drop:
    return "DROP";
  default:
    return "RESET";
  }
}

// A text from the reply packet fit to show and log: control characters become blanks.
std::string printable(const char *text) {
  // The cast keeps bytes above 127 from comparing as negative numbers where char is signed, which
  // would blank them too. The result is cut at 128 characters.
  std::string shown;
  for (; *text != 0 && shown.size() < longestLine; ++text)
    shown += static_cast<unsigned char>(*text) < ' ' ? ' ' : *text;
  return shown;
}

// A whole decimal number, 1 to 1000 for an area; -1 when the word is not one.
long number(const char *word, long largest) {
  // Nine digits at most, so the value fits a 32-bit long and atol cannot overflow. A zero gets
  // through here; for an area, apply then refuses it as unknown.
  if (word == nullptr || *word == 0 || std::strlen(word) > 9)
    return -1;
  for (const char *c = word; *c != 0; ++c)
    if (*c < '0' || *c > '9')
      return -1;
  long value = std::atol(word);
  return value <= largest ? value : -1;
}

} // namespace

bool AreaControl::command(const String &subject, Command &command) const {
  // When the result is false, the command parameter is left unset. RESET without permission ends
  // there like an unknown word.
  if (subject == "ADD")
    command = Command::add;
  else if (subject == "DROP")
    command = Command::drop;
  else if (subject == "RESET" && resetAllowed_)
    command = Command::reset;
  else
    return false;
  return true;
}

void AreaControl::refuse(const char *what, const char *why) {
  std::string line = "\x01  ";
  line += printable(what);
  line += ": ";
  line += why;
  line += '\n';
  lines_.push_back(line);
  HostLog(1, "QWK: %s refused (%s)", printable(what).c_str(), why);
}

void AreaControl::apply(Command command, int area, int32_t count) {
  char what[48];
  std::snprintf(what, sizeof what, "%s area %d", commandName(command), area);
  HostAreaRecord record;
  // The range is tested before the cast to int16_t, so the cast cannot turn a large number into
  // some other area.
  if (area < 1 || area > DoorSettings::lastArea || !record.read(static_cast<int16_t>(area))) {
    refuse(what, "unknown area");
    return;
  }
  if (HostCheckAccess(record.readAccess()) == 0) {
    refuse(what, "no read access");
    return;
  }
  std::string name = printable(record.name().text());
  std::string done;
  switch (command) {
  case Command::add:
    door_.settings.select(area, true);
    done = "added to your selection";
    break;
  case Command::drop:
    door_.settings.select(area, false);
    done = "dropped from your selection";
    break;
  case Command::reset: {
    int32_t highest = HostHighestMessage(static_cast<int16_t>(area));
    // The pointer is the last message taken as read. With a highest number of 480 and a count of
    // 50 it becomes 430, so 431 to 480 come again. A count of -1, or one of 480 or more, gives 0
    // and thus the whole area.
    int32_t pointer = count < 0 || count >= highest ? 0 : highest - count;
    HostSetLastRead(static_cast<int16_t>(area), door_.user, pointer);
    // Door::upload reads this list and makes the scan forget these areas; otherwise the pointers
    // of an earlier build could overwrite the one set here.
    door_.pointersSet.push_back(static_cast<uint16_t>(area));
    done = "pointer set to ";
    done += std::to_string(pointer);
    break;
  }
  }
  char line[160];
  std::snprintf(line, sizeof line, "\x07  Area \x03%d\x07 (\x03%s\x07) %s\n", area, name.c_str(),
                done.c_str());
  lines_.push_back(line);
  HostLog(1, "QWK: Area %d (%s) %s", area, name.c_str(), done.c_str());
}

bool AreaControl::readToDoor() {
  DataFile file;
  if (!file.open(door_.work.file(toDoorName).text(), DataFile::modeRead | DataFile::modeText,
                 readBuffer))
    return false;
  char line[longestLine + 2];
  for (int lines = 0; lines < mostLines && file.readLine(line, sizeof line - 1); ++lines) {
    line[std::strcspn(line, "\r\n")] = 0;
    // strtok writes zeros into the text it splits, so it works on a copy and refuse can still show
    // the whole line.
    char copy[sizeof line];
    std::memcpy(copy, line, sizeof line);
    // Unused entries stay null, which number answers with -1. The fourth slot exists to notice
    // surplus words: "RESET 3 50 x" gives a count of 4 and is refused.
    char *words[4] = {};
    int count = 0;
    for (char *word = std::strtok(copy, " \t"); word != nullptr && count < 4;
         word = std::strtok(nullptr, " \t"))
      words[count++] = word;
    if (count == 0)
      continue;
    long area = number(words[1], DoorSettings::lastArea);
    Command found;
    bool known = false;
    int32_t messages = -1;
    if (strcasecmp(words[0], "AREA") == 0 && count == 3 && area >= 0 &&
        (std::strcmp(words[2], "a") == 0 || std::strcmp(words[2], "D") == 0)) {
      found = words[2][0] == 'a' ? Command::add : Command::drop;
      known = true;
    } else if (count >= 2 && area >= 0 && command(String(words[0]), found)) {
      if (found == Command::reset && count == 3)
        messages = static_cast<int32_t>(number(words[2], 999999999));
      // "RESET 3" keeps messages at -1, the whole area. "RESET 3 5x" also yields -1, but with
      // three words that is refused, so a mistyped count does not reset everything.
      known = count == 2 || (found == Command::reset && count == 3 && messages >= 0);
    }
    if (known)
      apply(found, static_cast<int>(area), messages);
    else
      refuse(line, "not supported");
  }
  file.close();
  return true;
}

void AreaControl::report() const {
  if (lines_.empty())
    return;
  HostPrintf("\n\x02"
             "Area selection:\n");
  for (const std::string &line : lines_)
    HostPrintf("%s", line.c_str());
}
