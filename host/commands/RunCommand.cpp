/*
 * Runs one plug-in module for one user, with the keys prepared beforehand. parse fills a
 * RunOptions from the command words; runCommand then checks the folder, finds the module, claims
 * and enters the node's folder, picks the user and sets the clock. Paths taken from the command
 * line must be absolute before the node's folder is entered, because that changes the current
 * directory. The Session is filled completely before runModule gets it. Afterwards the caller's
 * record is stored, the way the run ended is logged and the screen is written.
 */
#include "host/commands/RunCommand.h"

#include "common/Clock.h"
#include "host/call/NodeSession.h"
#include "host/core/BbsFolder.h"
#include "host/core/CommandLine.h"
#include "host/core/HostFiles.h"
#include "host/core/ModuleLoader.h"
#include "host/core/NodeFolder.h"
#include "host/services/Session.h"
#include "host/storage/users/BbsUserStore.h"
#include "host/terminal/ScriptedTerminal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char usage[] =
    "usage: tvxhost run --dir DIR [options] MODULE [WORDS...]\n"
    "\n"
    "Runs one plug-in module for one user of the BBS in DIR, with the caller's keys given in\n"
    "advance. MODULE is a name such as lastcall (found as NAME.so in DIR, else in the modules\n"
    "folder of the build) or a path to a module file. WORDS are the plug-in's command-line\n"
    "words; its first word is its own DOS path (C:\\NAME.SO).\n"
    "\n"
    "  --dir DIR            the BBS folder (made by tvxhost init); it is drive C: for the plug-in\n"
    "  --user NAME          the caller (default: record 0, the sysop)\n"
    "  --user-number N      the caller by record number\n"
    "  --keys TEXT          the keys the caller types, with C escapes: \\r Enter, \\e ESC,\n"
    "                       \\b backspace, \\xNN any byte, \\\\ a backslash, \\w a hold mark:\n"
    "                       the keys after \\w wait until the plug-in next waits for a key\n"
    "                       (HostWaitKey, HostInput, yes/no); polls for a key (HostPollKey,\n"
    "                       the stop-key check) find none at the mark, so P\\wY answers P,\n"
    "                       lets the work after it poll undisturbed, then answers Y\n"
    "  --keys-file FILE     the keys as the bytes of a file (a byte 0 is the hold mark)\n"
    "  --output FILE        capture the bytes the plug-in sent, exactly as sent: texts with their\n"
    "                       colour codes and CP437 unchanged; HostSetColorCode(k) as the byte k;\n"
    "                       HostGotoXY as ESC[row;colH, HostClearEol as ESC[K, HostSetColor as\n"
    "                       ESC[0{;1}{;5};3f;4bm. Input echo and host prompts are not in it.\n"
    "  --capture FILE       the same as --output\n"
    "  --screen FILE        write the 80x25 screen as the caller would see it at the end (UTF-8)\n"
    "  --cp437, --raw       send CP437 to standard output unchanged (what a BBS terminal gets)\n"
    "  --utf8               send CP437 as UTF-8 (the default)\n"
    "  --quiet              send nothing to standard output\n"
    "  --today YYYY-MM-DD   the date the plug-in sees as today (1900-01-01 to 2155-12-31),\n"
    "                       in the host data block and on its own clock; the time of day\n"
    "                       runs on\n"
    "  --now HH:MM:SS       the plug-in's clock stands at this time (of --today, else of the\n"
    "                       real date), so what it stamps (bankbook records) is the same on\n"
    "                       every run; the host log and posted messages show it too, and\n"
    "                       the caller's time left does not run down during the run\n"
    "  --time MINUTES       the caller's time left (default 60)\n"
    "  --next-event MINUTES minutes to the next event; caps the time left (default: none)\n"
    "  --page-length N      lines before the More prompt (default 24, 0: never)\n"
    "  --node N             the node number (default 1); its folder Nodes/N in DIR is the\n"
    "                       run's current directory and the plug-in's base directory\n"
    "  --rip                the caller's terminal shows RIPscrip\n"
    "  --transfer-folder D  where the local protocol puts downloads and takes uploads from\n"
    "                       (default: Transfers in DIR)\n"
    "\n"
    "When the keys run out the host acts as if the caller hung up: the plug-in is ended at\n"
    "once, its hang-up handler and exit entry run, and the user record is saved. So a scripted\n"
    "run always ends. Standard output gets the terminal output (ANSI); the host log is\n"
    "Tvxhost.Log in DIR.\n"
    "\n"
    "Exit codes: 0 the module ran (also when it was ended early), 1 a missing BBS folder, user\n"
    "or module, or a module that is refused, 2 bad words.\n";

// What the command line asked for, with the defaults for what it left out. An empty text or a -1
// means the option was not given, which is why parse refuses negative numbers for userNumber and
// nextEvent.
struct RunOptions {
  std::string directory;
  std::string userName;
  int userNumber = -1;
  std::string keys;
  std::string outputPath;
  std::string screenPath;
  CharacterSet characters = CharacterSet::Utf8;
  bool quiet = false;
  std::string today;
  std::string now;
  int minutes = 60;
  int nextEvent = -1;
  int pageLength = 24;
  int node = 1;
  bool rip = false;
  std::string transferFolder;
  std::string module;
  std::vector<std::string> words;
};

// Points to --help and does not print the long usage, so the message itself stays in sight. The 2
// it returns lets callers report and leave in one statement.
int badWords(const std::string &message) {
  std::fprintf(stderr, "tvxhost run: %s\n(tvxhost run --help tells how)\n", message.c_str());
  return 2;
}

// Takes a whole decimal number of the signed 16-bit range. An empty text stops strtol at its start
// and 12x stops it at the x, so both are refused; a number too big for long comes back as the
// largest long and fails the range test. On failure value stays as it was.
bool readNumber(const char *text, int &value) {
  char *end = nullptr;
  long number = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || number < -32768 || number > 32767)
    return false;
  value = static_cast<int>(number);
  return true;
}

// Reads in binary, so that zero bytes and line ends reach the text unchanged; a byte 0 has a
// meaning among the keys. A file that cannot be opened leaves text alone.
bool readFile(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// What an option's value must be, as the message for a missing or bad one says.
const std::map<std::string, std::string> needs = {
    {"dir", "a folder"},
    {"user", "a name"},
    {"user-number", "a record number"},
    {"keys", "the keys"},
    {"keys-file", "a file"},
    {"output", "a file"},
    {"screen", "a file"},
    {"today", "a date YYYY-MM-DD"},
    {"now", "a time HH:MM:SS"},
    {"time", "minutes"},
    {"next-event", "minutes"},
    {"page-length", "a number of lines"},
    {"node", "a number from 1 to 255"},
    {"transfer-folder", "a folder"},
};

// The other spellings are folded into one name here: --capture arrives in parse as output and
// --raw as cp437, so parse has no branch for them. An option added to the first list also needs an
// entry in needs, since needsValue looks it up there, and a branch in parse.
const CommandLine::Grammar grammar = {{"dir", "user", "user-number", "keys", "keys-file", "output",
                                       "screen", "today", "now", "time", "next-event",
                                       "page-length", "node", "transfer-folder"},
                                      {"help", "cp437", "utf8", "quiet", "rip"},
                                      {{"-h", "help"}, {"--capture", "output"}, {"--raw", "cp437"}},
                                      true,
                                      {}};

// The lookup with at throws for a name that needs does not hold, so this is for options with a
// value. For node the message ends in "needs a number from 1 to 255".
int needsValue(const CommandLine::Given &option) {
  return badWords(option.word + " needs " + needs.at(option.name));
}

// 0 on success, else the exit code.
int parse(int argc, char **argv, RunOptions &options) {
  CommandLine line(argc, argv, grammar);
  // Options take effect in the order given, so a later one replaces an earlier one: --cp437 --utf8
  // ends with UTF-8, and --keys after --keys-file replaces the keys of the file. Errors the parser
  // itself found wait until after the loop, so a --help among the given options is answered before
  // them.
  for (const CommandLine::Given &option : line.given()) {
    const std::string &name = option.name;
    const char *text = option.value.c_str();
    int number = 0;
    if (name == "help") {
      std::fputs(usage, stdout);
      // Sets help apart from success (0) and from the error codes; runCommand turns it into exit
      // code 0.
      return -1;
    } else if (name == "dir") {
      // Made absolute at once, since the run later moves to the node's folder and a relative DIR
      // would then mean another place.
      options.directory = BbsFolder::absolute(text);
    } else if (name == "user") {
      options.userName = text;
    } else if (name == "user-number") {
      // A negative number must not get through: -1 in userNumber stands for no number given, and
      // record 0 would then be used without a word.
      if (!readNumber(text, number) || number < 0)
        return needsValue(option);
      options.userNumber = number;
    } else if (name == "keys") {
      options.keys = ScriptedTerminal::unescape(text);
    } else if (name == "keys-file") {
      if (!readFile(text, options.keys)) {
        std::fprintf(stderr, "tvxhost run: cannot read the keys file %s\n", text);
        return 1;
      }
    } else if (name == "output") {
      options.outputPath = text;
    } else if (name == "screen") {
      options.screenPath = text;
    } else if (name == "cp437") {
      options.characters = CharacterSet::Cp437;
    } else if (name == "utf8") {
      options.characters = CharacterSet::Utf8;
    } else if (name == "quiet") {
      options.quiet = true;
    } else if (name == "today") {
      options.today = text;
    } else if (name == "now") {
      options.now = text;
    } else if (name == "time") {
      if (!readNumber(text, number) || number < 0)
        return needsValue(option);
      options.minutes = number;
    } else if (name == "next-event") {
      if (!readNumber(text, number) || number < 0)
        return needsValue(option);
      options.nextEvent = number;
    } else if (name == "page-length") {
      if (!readNumber(text, number) || number < 0)
        return needsValue(option);
      options.pageLength = number;
    } else if (name == "node") {
      // Stricter than the other numbers: 0 is refused as well, as nodes count from 1, and 255 is
      // the highest.
      if (!readNumber(text, number) || number < 1 || number > 255)
        return needsValue(option);
      options.node = number;
    } else if (name == "rip") {
      options.rip = true;
    } else if (name == "transfer-folder") {
      options.transferFolder = text;
    }
  }
  // Asked before isValid, so that the message can say what kind of value the option needs.
  if (!line.missingValue().name.empty())
    return needsValue(line.missingValue());
  if (!line.isValid())
    return badWords(line.error());
  // The first plain word names the module and the rest go to the plug-in: lastcall A 3 gives the
  // module lastcall and the words A and 3.
  if (!line.words().empty()) {
    options.module = line.words().front();
    options.words.assign(line.words().begin() + 1, line.words().end());
  }
  if (options.directory.empty())
    return badWords("--dir DIR is missing");
  if (options.module.empty())
    return badWords("the MODULE is missing");
  // Either one alone picks the caller. With neither, userNumber stays -1 and runCommand takes
  // record 0.
  if (!options.userName.empty() && options.userNumber >= 0)
    return badWords("give --user or --user-number, not both");
  return 0;
}

// YYYY-MM-DD, a real date of the years a stored date holds (1900 to 2155).
bool parseDate(const std::string &text, HostClockSetting &clock) {
  int year = 0, month = 0, day = 0;
  char extra = 0;
  // The %c catches anything after the day: 2024-05-17 fills three fields and passes, 2024-05-17x
  // fills four and is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &extra) != 3)
    return false;
  // Works on a copy, so a refused date leaves the caller's clock unchanged.
  HostClockSetting parsed = clock;
  parsed.year = static_cast<uint16_t>(year);
  parsed.month = static_cast<uint16_t>(month);
  parsed.day = static_cast<uint16_t>(day);
  // The year is tested as the int that was read, not as the 16-bit copy, in which -1 would have
  // become 65535. The lower limit also keeps year - 1900 from going negative when runCommand
  // stores it in a byte.
  if (year < 1900 || !parsed.fixesDate())
    return false;
  clock = parsed;
  return true;
}

// HH:MM:SS of a day.
bool parseTime(const std::string &text, HostClockSetting &clock) {
  int hour = 0, minute = 0, second = 0;
  char extra = 0;
  // As with the date, %c refuses trailing characters. Single digits pass, so 7:05:09 is five past
  // seven, while 24:00:00 is refused. The clock is written after every test has passed.
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &extra) != 3 ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  clock.hour = static_cast<uint16_t>(hour);
  clock.minute = static_cast<uint16_t>(minute);
  clock.second = static_cast<uint16_t>(second);
  return true;
}

} // namespace

int runCommand(int argc, char **argv) {
  RunOptions options;
  int parsed = parse(argc, argv, options);
  // The -1 of help becomes 0, and other codes go out as they are.
  if (parsed != 0)
    return parsed < 0 ? 0 : parsed;

  BbsFolder folder(options.directory);
  if (!folder.holdsBbs()) {
    std::fprintf(stderr, "tvxhost run: %s holds no BBS (no %s); make one with tvxhost init %s\n",
                 options.directory.c_str(), BbsFolder::configFile, options.directory.c_str());
    return 1;
  }
  folder.mapDrive();
  // The run takes place in the node's folder; the files named on the command line stay where
  // they were named.
  for (std::string *path : {&options.outputPath, &options.screenPath, &options.transferFolder})
    if (!path->empty())
      *path = BbsFolder::absolute(*path);
  // Looked up while the current directory is still the one the command was typed in, so a relative
  // path to a module file means what the user meant.
  std::string modulePath = HostFiles::findModule(options.module, folder.directory());
  if (modulePath.empty()) {
    std::fprintf(stderr,
                 "tvxhost run: no module %s (neither a file nor NAME.so in %s or the "
                 "modules folder)\n",
                 options.module.c_str(), options.directory.c_str());
    return 1;
  }
  // The module is loaded after enter below has changed the current directory, so the path has to
  // be absolute by then.
  modulePath = BbsFolder::absolute(modulePath);
  NodeFolder nodeFolder(folder, options.node);
  std::string nodeError;
  // The folder is entered just when the claim succeeded; nodeError holds the reason of whichever
  // step failed. nodeFolder lives until this function returns, so it spans the whole run and the
  // storing of the record.
  if (!nodeFolder.claim(NodeFolder::Use::shared, nodeError) || !nodeFolder.enter(nodeError)) {
    std::fprintf(stderr, "tvxhost run: %s\n", nodeError.c_str());
    return 1;
  }

  BbsUserStore users(folder);
  // Record 0 is the default; a name, if given, replaces the number by the record found for it. A
  // number from the command line is not checked here but by users.read below, which fails for a
  // record it cannot read.
  int32_t number = options.userNumber >= 0 ? options.userNumber : 0;
  if (!options.userName.empty()) {
    number = users.find(options.userName);
    if (number < 0) {
      std::fprintf(stderr, "tvxhost run: no user %s in %s\n", options.userName.c_str(),
                   options.directory.c_str());
      return 1;
    }
  }

  // --today and --now set the module's clock; without them it is the system's.
  HostClockSetting moduleClock;
  if (!options.today.empty() && !parseDate(options.today, moduleClock))
    return badWords("--today needs a date YYYY-MM-DD from 1900-01-01 to 2155-12-31");
  if (!options.now.empty()) {
    if (!parseTime(options.now, moduleClock))
      return badWords("--now needs a time HH:MM:SS from 00:00:00 to 23:59:59");
    // With --now alone the clock takes today's real date, so date and time both stand still. With
    // --today alone the time fields are left unset and the time of day runs on.
    if (options.today.empty()) {
      LocalTime real = readClock();
      moduleClock.year = static_cast<uint16_t>(real.year);
      moduleClock.month = static_cast<uint16_t>(real.month);
      moduleClock.day = static_cast<uint16_t>(real.day);
    }
  }
  // Lays the fixed parts over the real time, then packs the date into three bytes: day, month,
  // years since 1900. 2024-05-17 becomes 17, 5, 124, and the last year allowed, 2155, just fits as
  // 255.
  LocalTime now = moduleClock.apply(readClock());
  std::array<uint8_t, 3> today = {static_cast<uint8_t>(now.day), static_cast<uint8_t>(now.month),
                                  static_cast<uint8_t>(now.year - 1900)};

  // Closes the capture file on every way out of this function; for a null pointer fclose is not
  // called. It is declared before the session that gets the raw pointer, so it is destroyed after
  // it and the file is still open while the session goes.
  std::unique_ptr<FILE, int (*)(FILE *)> capture(nullptr, &std::fclose);
  if (!options.outputPath.empty()) {
    capture.reset(std::fopen(options.outputPath.c_str(), "wb"));
    if (!capture) {
      std::fprintf(stderr, "tvxhost run: cannot write %s\n", options.outputPath.c_str());
      return 1;
    }
  }
  // A null file stands for --quiet. The terminal and the clock are declared before call, which is
  // built from them, so they outlive it.
  ScriptedTerminal terminal(options.keys, options.quiet ? nullptr : stdout);
  SystemSessionClock clock;
  clock.shown = moduleClock;
  NodeSession call(folder, terminal, users, clock,
                   {options.node, options.characters, !options.screenPath.empty(), ""});
  Session &session = call.session();

  std::string error;
  // Loads the caller's record straight into the session, where the module works on it; storeCaller
  // writes it back after the run. A missing record ends the command before any module code runs.
  if (!users.read(number, session.userRecord.data())) {
    std::fprintf(stderr, "tvxhost run: user record %d cannot be read in %s\n",
                 static_cast<int>(number), options.directory.c_str());
    return 1;
  }
  if (!call.readBoard(error)) {
    std::fprintf(stderr, "tvxhost run: %s\n", error.c_str());
    return 1;
  }
  // From here to runModule the session gets what the module will see of the caller, the date and
  // the limits. A setting added later belongs in this stretch, because the module runs to its end
  // inside runModule.
  session.userNumber = number;
  session.today = today;
  session.moduleClock = moduleClock;
  session.pageLength = options.pageLength;
  session.ripTerminal = options.rip;
  session.transferFolder = options.transferFolder;
  call.logUserBaseRepairs();
  session.setCapture(capture.get());
  session.setTimeLimit(options.minutes);
  session.setNextEvent(options.nextEvent);

  // The plug-in's first word is its own DOS path, as argv[0] is for a program; the WORDS of the
  // command line follow in their order.
  std::vector<std::string> words{HostFiles::moduleDosPath(modulePath)};
  words.insert(words.end(), options.words.begin(), options.words.end());
  ModuleRun outcome = runModule(session, modulePath, words);
  // Standard output may be buffered while standard error is not; flushing keeps the terminal
  // output ahead of the messages below.
  std::fflush(stdout);
  // A module that did not load leaves before storeCaller, so the user record is not written back
  // for a run that did not take place.
  if (!outcome.loaded) {
    std::fprintf(stderr, "tvxhost run: %s\n", outcome.error.c_str());
    return 1;
  }
  // Done for each way a loaded module can end, a hang-up included. A failed save is logged and
  // printed but leaves the exit code alone, which tells whether the module ran.
  if (!session.storeCaller()) {
    session.reportUnsaved("the caller's record could not be saved");
    std::fprintf(stderr, "tvxhost run: the user record could not be saved\n");
  }
  // Just these two early ends get a line in the host log here; other ends pass without one.
  if (outcome.end == SessionEnd::HangUp)
    session.logText(1, "the caller hung up while " + options.module + " ran");
  else if (outcome.end == SessionEnd::TimeOut)
    session.logText(1, "the time ran out while " + options.module + " ran");
  if (!options.screenPath.empty()) {
    std::ofstream screen(options.screenPath, std::ios::binary);
    screen << session.screen().render();
    // A stream that failed to open ignores the output and stays failed, so this one test covers a
    // bad path too.
    if (!screen) {
      std::fprintf(stderr, "tvxhost run: cannot write %s\n", options.screenPath.c_str());
      return 1;
    }
  }
  return 0;
}
