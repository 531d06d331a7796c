/*
 * Turns the text of a drop file into a DropFile. parse() cuts the text into trimmed lines, settles
 * the format by the file's name or else by its content, and hands the lines to the reader of that
 * format. The readers fetch lines by number through line() and number(), which answer missing or
 * unreadable ones with a fallback, so a short file still gives a usable result. Values are brought
 * into the ranges DropFile promises before they are stored. The one thing a file must supply, once
 * its format is known, is the caller's name.
 */
#include "host/connections/door/DropFileParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <strings.h>

namespace {

// Lines of the formats, counted from 1 as their descriptions do.
namespace Door32Line {
constexpr int commType = 1, handle = 2, baud = 3, bbsName = 4, userNumber = 5, realName = 6,
              alias = 7, level = 8, minutesLeft = 9, emulation = 10, node = 11;
}
namespace DoorSysLine {
constexpr int comPort = 1, baud = 2, node = 4, userName = 10, location = 11, level = 15,
              secondsLeft = 18, minutesLeft = 19, graphics = 20, screenLines = 21, userNumber = 26,
              sysopName = 35;
// Line 14 holds the caller's password; it is never read.
} // namespace DoorSysLine
namespace DorInfoLine {
constexpr int bbsName = 1, sysopFirst = 2, sysopLast = 3, comPort = 4, baud = 5, userFirst = 7,
              userLast = 8, location = 9, graphics = 10, level = 11, minutesLeft = 12;
}
namespace ChainLine {
constexpr int userNumber = 1, alias = 2, realName = 3, screenLines = 10, level = 11, ansi = 14,
              remote = 15, secondsLeft = 16, baud = 20, systemName = 22, sysopName = 23;
}

// A number past the end gives an empty string, so the readers need no length checks. The string is
// static because a reference to it is returned.
const std::string &line(const std::vector<std::string> &lines, int number) {
  static const std::string none;
  return number >= 1 && static_cast<size_t>(number) <= lines.size()
             ? lines[static_cast<size_t>(number - 1)]
             : none;
}

// The number at the start of a text (after blanks), or fallback when there is none.
long number(const std::string &text, long fallback) {
  const char *start = text.c_str();
  while (*start == ' ' || *start == '\t')
    ++start;
  char *end = nullptr;
  // strtol() stops at the first character that is no digit, so "2700.000" gives 2700; a text like
  // "KB" has no digits at the start and gives the fallback.
  long value = std::strtol(start, &end, 10);
  return end == start ? fallback : value;
}

// Stricter than number(): the whole text must be digits after an optional minus. "-5" passes,
// while "-", "5x" and "+5" do not.
bool isNumber(const std::string &text) {
  if (text.empty())
    return false;
  size_t i = text[0] == '-' ? 1 : 0;
  return i < text.size() &&
         std::all_of(text.begin() + static_cast<long>(i), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// "70000" becomes 65535, "-5" becomes 0, and a missing line gives 0 as well.
int readLevel(const std::string &text) {
  return static_cast<int>(std::clamp(number(text, 0), 0L, 65535L));
}

// A board that writes 99999 for unlimited gets 1440, one day; negative time becomes 0.
int clampMinutes(long minutes) {
  return static_cast<int>(std::clamp(minutes, 0L, long{DropFile::maximumMinutes}));
}

// "COM1:" or "COM1" -> 1; "COM0:" -> 0; anything else -> -1.
int readComPort(const std::string &text) {
  if (text.size() < 4 || strncasecmp(text.c_str(), "COM", 3) != 0)
    return -1;
  // What is left after the colon must be a number, so "COM:" and "COMX" both give -1.
  std::string digits = text.substr(3);
  if (!digits.empty() && digits.back() == ':')
    digits.pop_back();
  return isNumber(digits) ? static_cast<int>(number(digits, -1)) : -1;
}

// Avoids a stray blank when a person has just one name.
std::string joinName(const std::string &first, const std::string &last) {
  if (last.empty())
    return first;
  if (first.empty())
    return last;
  return first + " " + last;
}

// Finds the word anywhere in the line and in any case, as in "57600 BAUD,N,8,1".
bool containsBaud(const std::string &text) {
  for (size_t i = 0; i + 4 <= text.size(); ++i)
    if (strncasecmp(text.c_str() + i, "BAUD", 4) == 0)
      return true;
  return false;
}

// A value out of range becomes 0, which DropFile reads as not given, and is not cut to the
// maximum: 300 screen lines give 0, not 255.
int positive(long value, long maximum) {
  return value > 0 && value <= maximum ? static_cast<int>(value) : 0;
}

} // namespace

std::vector<std::string> DropFileParser::splitLines(const std::string &text) {
  // The text ends at the first Ctrl-Z, the DOS end-of-file mark; without one the whole text is
  // used.
  std::string body = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    std::string one =
        body.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!one.empty() && (one.back() == '\r' || one.back() == ' ' || one.back() == '\t'))
      one.pop_back();
    size_t lead = one.find_first_not_of(" \t");
    lines.push_back(lead == std::string::npos ? std::string() : one.substr(lead));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  // Blank lines at the end carry nothing.
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  return lines;
}

DropFormat DropFileParser::formatOfName(const std::string &fileName) {
  // Without a slash find_last_of() gives npos, and adding 1 wraps to 0, so the whole name is
  // taken.
  std::string name = fileName.substr(fileName.find_last_of('/') + 1);
  if (strcasecmp(name.c_str(), "door32.sys") == 0)
    return DropFormat::Door32;
  if (strcasecmp(name.c_str(), "door.sys") == 0)
    return DropFormat::DoorSys;
  if (strcasecmp(name.c_str(), "chain.txt") == 0)
    return DropFormat::Chain;
  // Eleven characters are DORINFO.DEF without a node, twelve are DORINFO1.DEF with one.
  if (name.size() >= 11 && name.size() <= 12 && strncasecmp(name.c_str(), "dorinfo", 7) == 0 &&
      strcasecmp(name.c_str() + name.size() - 4, ".def") == 0)
    return DropFormat::DorInfo;
  return DropFormat::None;
}

// DORINFO3.DEF gives 3 and DORINFOC.DEF gives 10 + 2 = 12, the reverse of the name the locator
// builds. A name without a node character gives 0.
int DropFileParser::nodeOfDorInfoName(const std::string &fileName) {
  std::string name = fileName.substr(fileName.find_last_of('/') + 1);
  if (formatOfName(name) != DropFormat::DorInfo || name.size() != 12)
    return 0;
  unsigned char x = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[7])));
  if (std::isdigit(x))
    return x - '0';
  if (x >= 'A' && x <= 'Z')
    return 10 + (x - 'A');
  return 0;
}

DropFormat DropFileParser::formatOfContent(const std::vector<std::string> &lines) {
  if (lines.empty())
    return DropFormat::None;
  const std::string &first = line(lines, 1);
  if (first.size() > 4 && first.back() == ':' && readComPort(first) >= 0)
    return DropFormat::DoorSys;
  const std::string &fifth = line(lines, DorInfoLine::baud);
  // back() needs a line that is not empty; the test before it ensures that, since readComPort()
  // gives -1 for an empty text.
  if ((readComPort(line(lines, DorInfoLine::comPort)) >= 0 &&
       line(lines, DorInfoLine::comPort).back() != ':') ||
      containsBaud(fifth))
    return DropFormat::DorInfo;
  if (lines.size() <= 13 && (first == "0" || first == "1" || first == "2") &&
      isNumber(line(lines, Door32Line::handle)))
    return DropFormat::Door32;
  if (lines.size() >= 20 && isNumber(first) && isNumber(line(lines, ChainLine::ansi)) &&
      isNumber(line(lines, ChainLine::remote)) &&
      number(line(lines, ChainLine::secondsLeft), -1) >= 0) // some write seconds as 2700.000
    return DropFormat::Chain;
  return DropFormat::None;
}

bool DropFileParser::parse(const std::string &text, const std::string &fileName, DropFile &drop,
                           std::string &error) {
  std::vector<std::string> lines = splitLines(text);
  // Cleared first, so that nothing from an earlier file stays in the fields this format does not
  // set.
  drop = DropFile();
  // The name outranks the content: a file called DOOR.SYS is read as one whatever its lines look
  // like. Content is examined only under an unknown name.
  DropFormat format = formatOfName(fileName);
  if (format == DropFormat::None)
    format = formatOfContent(lines);
  if (format == DropFormat::None) {
    error = "it is none of DOOR32.SYS, DOOR.SYS, DORINFOx.DEF and CHAIN.TXT";
    return false;
  }
  drop.format = format;
  switch (format) {
  case DropFormat::Door32:
    parseDoor32(lines, drop);
    break;
  case DropFormat::DoorSys:
    parseDoorSys(lines, drop);
    break;
  case DropFormat::DorInfo:
    parseDorInfo(lines, drop);
    // None of the lines read from this format holds a node, so it comes from the file name. Under
    // another name it stays 0.
    drop.node = nodeOfDorInfoName(fileName);
    break;
  case DropFormat::Chain:
    parseChain(lines, drop);
    break;
  case DropFormat::None:
    break;
  }
  // Missing lines leave defaults behind and are no error, but without an alias or real name there
  // is nobody to look up.
  if (drop.callerName().empty()) {
    error = std::string("the ") + dropFormatName(format) + " names no caller";
    return false;
  }
  return true;
}

void DropFileParser::parseDoor32(const std::vector<std::string> &lines, DropFile &drop) {
  using namespace Door32Line;
  // A missing or unknown type counts as local. This is the one format that can report Telnet, so
  // only here can the handle lead DoorRun to a socket.
  long type = number(line(lines, commType), 0);
  drop.comm = type == 2 ? DropComm::Telnet : type == 1 ? DropComm::Serial : DropComm::Local;
  long given = number(line(lines, handle), -1);
  // A handle of 0 counts as none too, and so does one too large for an int.
  drop.handle = given > 0 && given <= INT_MAX ? static_cast<int>(given) : -1;
  drop.baud = static_cast<std::int32_t>(std::max(0L, number(line(lines, baud), 0)));
  drop.bbsName = line(lines, bbsName);
  drop.userNumber = positive(number(line(lines, userNumber), 0), INT32_MAX);
  drop.realName = line(lines, realName);
  drop.alias = line(lines, alias);
  drop.level = readLevel(line(lines, Door32Line::level));
  // With comm type 0 and handle 5, a line of 3600 is therefore 60 minutes; with handle 0 the same
  // line would be 3600 minutes and be cut to a day.
  long minutes = number(line(lines, minutesLeft), 0);
  // A board that writes comm type 0 together with a handle puts seconds on this line.
  if (drop.comm == DropComm::Local && drop.handle > 0)
    minutes /= 60;
  drop.minutesLeft = clampMinutes(minutes);
  // A missing line falls back to 1 and ends at ANSI with the unknown numbers.
  switch (number(line(lines, emulation), 1)) {
  case 0:
    drop.emulation = Emulation::Ascii;
    break;
  case 2:
    drop.emulation = Emulation::Avatar;
    break;
  case 3:
    drop.emulation = Emulation::Rip;
    break;
  default:
    drop.emulation = Emulation::Ansi;
  }
  drop.node = positive(number(line(lines, node), 0), 65535);
}

void DropFileParser::parseDoorSys(const std::vector<std::string> &lines, DropFile &drop) {
  using namespace DoorSysLine;
  // COM0 and an unreadable port both mean a local call.
  drop.comm = readComPort(line(lines, comPort)) > 0 ? DropComm::Serial : DropComm::Local;
  drop.baud = static_cast<std::int32_t>(std::max(0L, number(line(lines, baud), 0)));
  drop.node = positive(number(line(lines, node), 0), 65535);
  // This format fills no alias, so callerName() falls back to this name.
  drop.realName = line(lines, userName);
  drop.location = line(lines, location);
  drop.level = readLevel(line(lines, DoorSysLine::level));
  // The line with minutes comes first. If it is missing, unreadable or negative, the seconds count
  // instead: 2700 gives 45 minutes.
  long minutes = number(line(lines, minutesLeft), -1);
  if (minutes < 0)
    minutes = number(line(lines, secondsLeft), 0) / 60;
  drop.minutesLeft = clampMinutes(minutes);
  // The qualified name is needed because the new reference hides the constant of the same name,
  // even in its own initializer.
  const std::string &graphics = line(lines, DoorSysLine::graphics);
  if (strcasecmp(graphics.c_str(), "NG") == 0 || strcasecmp(graphics.c_str(), "7E") == 0)
    drop.emulation = Emulation::Ascii;
  else if (strncasecmp(graphics.c_str(), "RIP", 3) == 0)
    drop.emulation = Emulation::Rip;
  else
    drop.emulation = Emulation::Ansi;
  drop.screenLines = positive(number(line(lines, screenLines), 0), 255);
  drop.userNumber = positive(number(line(lines, userNumber), 0), INT32_MAX);
  drop.sysopName = line(lines, sysopName);
}

void DropFileParser::parseDorInfo(const std::vector<std::string> &lines, DropFile &drop) {
  using namespace DorInfoLine;
  drop.bbsName = line(lines, bbsName);
  drop.sysopName = joinName(line(lines, sysopFirst), line(lines, sysopLast));
  drop.comm = readComPort(line(lines, comPort)) > 0 ? DropComm::Serial : DropComm::Local;
  drop.baud = static_cast<std::int32_t>(std::max(0L, number(line(lines, baud), 0)));
  drop.realName = joinName(line(lines, userFirst), line(lines, userLast));
  drop.location = line(lines, location);
  // Any graphics number from 1 up counts as ANSI; 0 or a missing line means plain ASCII.
  drop.emulation = number(line(lines, graphics), 0) >= 1 ? Emulation::Ansi : Emulation::Ascii;
  drop.level = readLevel(line(lines, DorInfoLine::level));
  drop.minutesLeft = clampMinutes(number(line(lines, minutesLeft), 0));
}

void DropFileParser::parseChain(const std::vector<std::string> &lines, DropFile &drop) {
  using namespace ChainLine;
  drop.userNumber = positive(number(line(lines, userNumber), 0), INT32_MAX);
  drop.alias = line(lines, alias);
  drop.realName = line(lines, realName);
  drop.screenLines = positive(number(line(lines, screenLines), 0), 255);
  drop.level = readLevel(line(lines, ChainLine::level));
  drop.emulation = number(line(lines, ansi), 0) == 1 ? Emulation::Ansi : Emulation::Ascii;
  drop.comm = number(line(lines, remote), 0) == 1 ? DropComm::Serial : DropComm::Local;
  // The time is given in seconds and cut to whole minutes: "2700.000" gives 45, and 59 seconds
  // give 0, with which DoorRun turns the caller away.
  drop.minutesLeft = clampMinutes(number(line(lines, secondsLeft), 0) / 60);
  // "KB" stands for a local call.
  drop.baud = static_cast<std::int32_t>(std::max(0L, number(line(lines, baud), 0)));
  drop.bbsName = line(lines, systemName);
  drop.sysopName = line(lines, sysopName);
}
