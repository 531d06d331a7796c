/*
 * Turns the words of the door command into DoorOptions. CommandLine walks through the words and
 * asks doorSpelling() about each; that function uses identify() to bring the many door-kit
 * spellings down to one name per option. parse() then maps the names back to Option values, checks
 * the numbers and stores them. Checks across options, such as a missing folder or module, come
 * last, when all words have been seen.
 */
#include "host/connections/door/DoorOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "host/core/BbsFolder.h"
#include "host/core/CommandLine.h"

namespace {

// The limits and defaults in this text are written out by hand, so a change to the numbers in
// parse() has to be made here too.
const char usageText[] =
    "usage: tvxhost door --dir DIR [-D FILE] [-N NODE] [-L] [--socket N] [--cp437|--utf8]\n"
    "                    MODULE [WORDS...]\n"
    "\n"
    "Runs one plug-in module as a door of another BBS: the board starts this command with a\n"
    "drop file and the caller on standard input and output (a pty) or on a telnet socket. The\n"
    "caller is found in the user base of the BBS in DIR by name, or added to it, with the\n"
    "security level and time left of the drop file; what the plug-ins keep in the user record\n"
    "(time bank accounts, QWK settings) stays there between calls.\n"
    "\n"
    "  --dir DIR              the BBS folder (made by tvxhost init); drive C: for the plug-in\n"
    "  -D, -DROPFILE PATH     the drop file, or the folder that holds it (default: the current\n"
    "                         folder): DOOR32.SYS, DOOR.SYS, DORINFOx.DEF or CHAIN.TXT; also\n"
    "                         joined as /DPATH or -DPATH\n"
    "  -N, -NODE N            the node number (default: the drop file's, else 1); also -N3;\n"
    "                         the call works in the node's folder Nodes/N in DIR\n"
    "  -L, -LOCAL             the sysop at this terminal; without a drop file the caller is\n"
    "                         the first user of the BBS\n"
    "  --socket N, -SOCKET N, -HANDLE N\n"
    "                         the caller is on the telnet socket N (DOOR32.SYS comm type 2\n"
    "                         with a handle says the same)\n"
    "  --port N               connect to the caller's telnet stream on 127.0.0.1 port N\n"
    "  -MAXTIME M             at most M minutes in the door, whatever the drop file says\n"
    "  --idle SECONDS         end the call after this long without a key (default 200, 0: never);\n"
    "                         the caller is warned 10 seconds ahead\n"
    "  --cp437                send the box and line characters as CP437 (the default)\n"
    "  --utf8                 send them as UTF-8, for ordinary terminals\n"
    "  --                     the next word is the module, even if it looks like an option\n"
    "\n"
    "MODULE is a name such as horavex (NAME.so in DIR, else in the modules folder of the build)\n"
    "or a path to a module file. Nothing is written to standard error (it may reach the caller);\n"
    "the door logs to Door<NODE>.Log in DIR. At the end it stores the caller's record, writes\n"
    "MODUSER.DAT beside the drop file when the time or level changed, and adds a line to\n"
    "DoorLedger.Txt in DIR.\n"
    "\n"
    "Exit codes: 0 the module ran (also when the caller hung up), 1 the BBS, drop file, module or\n"
    "user could not be used, 2 bad words.\n";

// Accepts a number only if it takes up the whole text and lies within the limits, both included;
// value is left alone otherwise.
bool readNumber(const std::string &text, long minimum, long maximum, int &value) {
  if (text.empty())
    return false;
  char *end = nullptr;
  long number = std::strtol(text.c_str(), &end, 10);
  // For "12x" end stops at the x, and for a text without digits it stays at the start, so both are
  // refused. A number too large for long comes back as the largest long, which the upper limit
  // turns away.
  if (*end != 0 || number < minimum || number > maximum)
    return false;
  value = static_cast<int>(number);
  return true;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool allDigits(const std::string &text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

// None does double duty: identify() returns it for a word that names no option, and parse()
// ignores it.
enum class Option { None, Dir, Drop, Node, Local, Socket, Port, MaxTime, Idle, Cp437, Utf8, Help };

struct Name {
  const char *text;
  Option option;
};

// Full names, with "--" or, door-kit style, with "-" or "/".
constexpr Name fullNames[] = {
    {"DIR", Option::Dir},     {"DROPFILE", Option::Drop},   {"NODE", Option::Node},
    {"LOCAL", Option::Local}, {"SOCKET", Option::Socket},   {"HANDLE", Option::Socket},
    {"PORT", Option::Port},   {"MAXTIME", Option::MaxTime}, {"IDLE", Option::Idle},
    {"CP437", Option::Cp437}, {"UTF8", Option::Utf8},       {"HELP", Option::Help},
};

// Must agree with the first list in grammar below: an option missing here would have a joined
// value refused as a fault.
bool takesValue(Option option) {
  return option == Option::Dir || option == Option::Drop || option == Option::Node ||
         option == Option::Socket || option == Option::Port || option == Option::MaxTime ||
         option == Option::Idle;
}

// Finds the option a word names; joined holds a value written into the word, if any.
// A word with "/" that names no option is no option (a module path).
Option identify(const std::string &word, std::string &joined, bool &hasJoined) {
  hasJoined = false;
  // doorSpelling() lets through only words that start with "-" or "/", so at least one character
  // can be cut off. A lone "-" leaves an empty body, which matches nothing.
  bool isLong = word.size() > 2 && word[0] == '-' && word[1] == '-';
  std::string body = word.substr(isLong ? 2 : 1);
  if (isLong) {
    // "--dir=/bbs" splits into the name "dir" and the joined value "/bbs". Only the "--" form is
    // split at the equals sign.
    size_t equals = body.find('=');
    if (equals != std::string::npos) {
      joined = body.substr(equals + 1);
      hasJoined = true;
      body = body.substr(0, equals);
    }
  }
  std::string name = upper(body);
  // Full names go first, because the short forms below would otherwise take "-DIR" for a drop file
  // named "IR".
  for (const Name &full : fullNames)
    if (name == full.text)
      return full.option;
  if (isLong)
    return Option::None;
  // "-H" asks for help but "/H" does not, while "?" works with either sign.
  if (name == "?" || (word[0] == '-' && name == "H"))
    return Option::Help;
  if (name == "L")
    return Option::Local;
  if (name == "D" || name == "N")
    return name == "D" ? Option::Drop : Option::Node;
  if (name.size() > 1 && name[0] == 'D') {
    // Taken from body and not from the upper-case name, since letter case matters in a Linux path.
    joined = body.substr(1);
    hasJoined = true;
    return Option::Drop;
  }
  // Digits are required after the N, so "-N3" is node 3 while a word such as "-NEXT" stays
  // unknown.
  if (name.size() > 1 && name[0] == 'N' && allDigits(name.substr(1))) {
    joined = body.substr(1);
    hasJoined = true;
    return Option::Node;
  }
  return Option::None;
}

// The option's name on the command line parser.
const char *nameOf(Option option) {
  // The first match wins, so the order of fullNames matters: SOCKET stands before HANDLE, and both
  // spellings come out as "SOCKET", the one name the grammar has.
  for (const Name &full : fullNames)
    if (full.option == option)
      return full.text;
  return "";
}

// The way back from nameOf(). It compares exactly, as the names arrive in the capitals of the
// table.
Option optionNamed(const std::string &name) {
  for (const Name &full : fullNames)
    if (name == full.text)
      return full.option;
  return Option::None;
}

// A word as the door kits write it. The first word that is no option is the module; a word with
// "/" that names no option is one too (a module path).
CommandLine::Spelling doorSpelling(const std::string &word) {
  using Kind = CommandLine::Spelling::Kind;
  // These words are handed back as no option; "--" is left to the parser, which gives it its
  // meaning.
  if (word.empty() || (word[0] != '-' && word[0] != '/') || word == "--")
    return {};
  CommandLine::Spelling spelling;
  Option option = identify(word, spelling.value, spelling.hasValue);
  // Holds for "/" alone: "/home/x.so" passes as a module path, but an unknown word with "-" goes
  // on and is reported.
  if (option == Option::None && word[0] == '/')
    return {};
  // Catches a value joined to a switch, as in "--local=1".
  if (option != Option::None && !takesValue(option) && spelling.hasValue)
    return {Kind::Fault, word + " takes no value", "", false};
  spelling.kind = Kind::Option;
  spelling.name = nameOf(option); // none: reported as an unknown option
  return spelling;
}

// The first list names the options that take a value, the second the switches. The names must be
// spelt as nameOf() returns them, which is why HANDLE has no entry.
const CommandLine::Grammar grammar = {
    {"DIR", "DROPFILE", "NODE", "SOCKET", "PORT", "MAXTIME", "IDLE"},
    {"LOCAL", "CP437", "UTF8", "HELP"},
    {},
    true,
    &doorSpelling};

} // namespace

const char *DoorOptions::usage() {
  return usageText;
}

bool DoorOptions::parse(int argc, char **argv, DoorOptions &options, std::string &error) {
  CommandLine line(argc, argv, grammar);
  // Options are stored as they come, so a repeated one overrides the earlier, and after a failure
  // options may be partly filled.
  for (const CommandLine::Given &given : line.given()) {
    const std::string &word = given.word;
    const std::string &value = given.value;
    switch (optionNamed(given.name)) {
    case Option::Dir:
      options.directory = BbsFolder::absolute(value);
      break;
    case Option::Drop:
      options.dropPath = value;
      break;
    case Option::Node:
      if (!readNumber(value, 1, 65535, options.node)) {
        error = word + " needs a node number from 1 to 65535";
        return false;
      }
      break;
    case Option::Local:
      options.local = true;
      break;
    case Option::Socket:
      // 0 is a valid descriptor and therefore allowed.
      if (!readNumber(value, 0, 1 << 20, options.socket)) {
        error = word + " needs a socket descriptor number";
        return false;
      }
      break;
    case Option::Port:
      if (!readNumber(value, 1, 65535, options.port)) {
        error = word + " needs a port number from 1 to 65535";
        return false;
      }
      break;
    case Option::MaxTime:
      if (!readNumber(value, 1, 24 * 60, options.maximumMinutes)) {
        error = word + " needs minutes from 1 to 1440";
        return false;
      }
      break;
    case Option::Idle:
      if (!readNumber(value, 0, 24 * 60 * 60, options.idleSeconds) || options.idleSeconds == 1) {
        error = word + " needs seconds: 0 (never), or 2 to 86400";
        return false;
      }
      break;
    case Option::Cp437:
      options.characters = CharacterSet::Cp437;
      break;
    case Option::Utf8:
      options.characters = CharacterSet::Utf8;
      break;
    case Option::Help:
      options.help = true;
      // Leaves before the checks below, so help works without --dir or a module. The caller must
      // look at help before it uses the other fields.
      return true;
    case Option::None:
      break;
    }
  }
  // The parser's own complaints come after the loop, so a bad number is reported ahead of an
  // unknown option.
  if (!line.isValid()) {
    error = line.error();
    return false;
  }
  if (!line.words().empty()) {
    // The first plain word is the module; the rest go to it in the order given.
    options.module = line.words().front();
    options.words.assign(line.words().begin() + 1, line.words().end());
  }
  if (options.directory.empty()) {
    error = "--dir DIR is missing";
    return false;
  }
  if (options.module.empty()) {
    error = "the MODULE is missing";
    return false;
  }
  // The two tests differ because socket 0 counts as given, while ports start at 1. An option that
  // was not given must therefore hold a negative socket and a port of 0 or less.
  if (options.socket >= 0 && options.port > 0) {
    error = "give --socket or --port, not both";
    return false;
  }
  return true;
}
