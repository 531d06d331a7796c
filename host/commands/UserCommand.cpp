/*
 * Lists, adds and changes user records from the command line. userCommand picks the action by its
 * first word and the exact number of words; set-password, set-level and set-flags go through
 * changeUser, which finds the record, alters a copy and saves the difference. Helpers check level,
 * flags and password before a record is touched. Results go to standard output, while prompts and
 * errors go to standard error, so a list can be piped.
 */
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "host/commands/BbsCommands.h"
#include "host/core/CommandLine.h"
#include "host/storage/users/PasswordHash.h"
#include "host/storage/users/UserBase.h"

namespace {

const char *const userUsage =
    "usage: tvxhost user [--dir DIR] list\n"
    "       tvxhost user [--dir DIR] add NAME [--password P] --level N [--location TEXT]\n"
    "       tvxhost user [--dir DIR] set-password NAME [--password P]\n"
    "       tvxhost user [--dir DIR] set-level NAME --level N\n"
    "       tvxhost user [--dir DIR] set-flags NAME FLAGS\n"
    "The sysop's administration of the user base of the BBS in DIR (default: the\n"
    "current folder). Without --password the password is read from standard input\n"
    "(not echoed at a terminal), so it does not show in the process list.\n"
    "FLAGS are the access flags the user holds, as the letters of the 32 flags\n"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456 (either case; - alone for none); message\n"
    "areas that require flags (tvxhost area --read 50/AB) are open to users who\n"
    "hold them all. set-flags replaces the user's flags with exactly these.\n";

// Reads one line from standard input, without echo when it is a terminal.
bool readPassword(std::string &password) {
  bool terminal = isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (terminal) {
    std::fputs("Password: ", stderr);
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    // Just the echo is switched off; line editing such as backspace still works. TCSAFLUSH also
    // drops keys typed before the prompt.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  bool got = static_cast<bool>(std::getline(std::cin, password));
  if (terminal) {
    // Put back before the result is looked at, so the echo also returns when reading failed.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
  }
  // A line piped in with CR LF ends still has its CR here, which would otherwise become part of
  // the password.
  if (!password.empty() && password.back() == '\r')
    password.pop_back();
  return got && !password.empty();
}

// The password of --password or standard input; false, with a message, for none or one longer
// than a caller can type at the log-on.
bool passwordFrom(const CommandLine &line, std::string &password) {
  if (line.has("password"))
    password = line.value("password");
  else if (!readPassword(password))
    return false;
  if (password.size() > PasswordHash::maximumPasswordLength) {
    std::fprintf(stderr, "tvxhost user: a password may have at most %zu characters\n",
                 PasswordHash::maximumPasswordLength);
    return false;
  }
  // An empty --password value gets this far and is refused here; readPassword has already refused
  // an empty line.
  return !password.empty();
}

// A missing --level gives an empty text and so false. The upper limit guards the cast: 65536 would
// turn into level 0.
bool levelFrom(const CommandLine &line, std::uint16_t &level) {
  std::string text = line.value("level");
  char *end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || value < 0 || value > 65535)
    return false;
  level = static_cast<std::uint16_t>(value);
  return true;
}

// FLAGS of set-flags: flag letters, or "-" for none; false on any other character.
bool flagsFrom(const std::string &text, AccessFlags &flags) {
  if (text.empty())
    return false;
  if (text != "-")
    for (char c : text) {
      int upper = std::toupper(static_cast<unsigned char>(c));
      // strchr also matches the zero that ends the letters, so a zero byte has to be refused on
      // its own. The cast above keeps bytes over 0x7F from reaching toupper as negative numbers.
      if (c == 0 || std::strchr(AccessFlags::letters, upper) == nullptr)
        return false;
    }
  flags.fromText(text.c_str());
  return true;
}

// The letters of the flags held, "-" for none.
std::string flagLetters(const AccessFlags &flags) {
  std::string letters;
  // Flags count from 1 and the letters from index 0: flag 1 is A, flag 27 is the digit 1. The
  // result is in flag order, whatever order the letters were typed in.
  for (int k = 1; k <= 32; ++k)
    if (flags.test(k))
      letters += AccessFlags::letters[k - 1];
  return letters.empty() ? "-" : letters;
}

// Returns 1 so that a caller can report and leave in one statement; bad command words give 2 and
// mostly do not come through here.
int fail(const std::string &message) {
  std::fprintf(stderr, "tvxhost user: %s\n", message.c_str());
  return 1;
}

int listUsers(UserBase &base) {
  // Run before reading, so that warnings about the user base come ahead of the list; they go to
  // standard error and stay out of a piped list.
  base.checkUp([](int, const std::string &text) {
    std::fprintf(stderr, "tvxhost user: %s\n", text.c_str());
  });
  std::vector<BbsUser> users;
  if (!base.readAll(users))
    return fail(base.errorText());
  std::printf("%4s  %-35s %5s %6s  %-11s %-10s %s\n", "No.", "Name", "Level", "Calls", "Last call",
              "Flags", "Location");
  for (size_t i = 0; i < users.size(); ++i) {
    const BbsUser &user = users[i];
    // Records without a name are skipped but still counted by i, so the number printed is the
    // record number.
    if (user.name().empty())
      continue;
    Date last = user.lastCallDate();
    std::string lastText = last.isValid() ? last.format("DD MMM CCYY").text() : "never";
    std::printf("%4zu  %-35s %5u %6u  %-11s %-10s %s%s\n", i, user.name().c_str(), user.level(),
                user.calls(), lastText.c_str(), flagLetters(user.accessFlags()).c_str(),
                user.location().c_str(), user.isDeleted() ? " (deleted)" : "");
  }
  // A record cut off at the end of the file is listed as what it is, not left out unseen.
  if (!base.damage().empty())
    std::printf("%4zu  (damaged: this record is cut off; see the warning)\n", users.size());
  return 0;
}

// Changes the record of the named user through change; 0 or an exit code.
template <typename Change> int changeUser(UserBase &base, const std::string &name, Change change) {
  // The change gets a copy of the record and returns false to give up, having printed its own
  // message; nothing is saved then.
  int number = base.find(name);
  if (number < 0)
    return fail("no user named \"" + name + "\"");
  BbsUser asRead;
  if (!base.read(number, asRead))
    return fail(base.errorText());
  // asRead stays untouched, as save compares against it to tell which fields changed.
  BbsUser changed = asRead;
  if (!change(changed))
    return 1;
  // Only the changed fields go back: a caller on line keeps his own changes.
  if (!base.save(number, asRead, changed))
    return fail(base.errorText());
  return 0;
}

} // namespace

int userCommand(int argc, char **argv) {
  CommandLine line(argc, argv, {"dir", "password", "level", "location"}, {"help"});
  if (line.has("help")) {
    std::fputs(userUsage, stdout);
    return 0;
  }
  const std::vector<std::string> &words = line.words();
  // Both cases give 2: line.error() says what is wrong with the words, and a line without any
  // action gets its own text.
  if (!line.isValid() || words.empty()) {
    std::fprintf(stderr, "tvxhost user: %s\n%s",
                 line.isValid() ? "say what to do" : line.error().c_str(), userUsage);
    return 2;
  }
  BbsFolder folder(line.value("dir", "."));
  if (!folder.holdsBbs())
    return fail(folder.directory() + " holds no BBS (no " + BbsFolder::configFile +
                "); make one with tvxhost init");
  UserBase base(folder);
  const std::string &action = words[0];

  // The number of words is part of each match, so a known action with too few or too many words
  // falls through to the message at the end.
  if (action == "list" && words.size() == 1)
    return listUsers(base);

  std::uint16_t level = 0;
  if (action == "add" && words.size() == 2) {
    // Checked before the password, so nobody types one for a line that is refused anyway.
    if (!levelFrom(line, level))
      return fail("add needs --level with a number from 0 to 65535");
    std::string password;
    if (!passwordFrom(line, password))
      return fail("add needs a password");
    BbsUser user;
    user.setName(words[1]);
    user.setLevel(level);
    user.setLocation(line.value("location"));
    user.setTerminalFlags(BbsUser::terminalAnsi);
    user.setPasswordHash(PasswordHash::make(password));
    // An empty hash means none could be made; stopping here keeps a record without a password out
    // of the user base.
    if (user.passwordHash().empty())
      return fail("cannot make a password hash");
    int number = base.add(user);
    if (number < 0)
      return fail(base.errorText());
    std::printf("Added %s as user %d, level %u\n", user.name().c_str(), number, level);
    return 0;
  }
  if (action == "set-password" && words.size() == 2) {
    std::string password;
    if (!passwordFrom(line, password))
      return fail("set-password needs a password");
    int result = changeUser(base, words[1], [&](BbsUser &user) {
      user.setPasswordHash(PasswordHash::make(password));
      // fail returns 1, so comparing it with 0 prints the message and yields false in one
      // expression; changeUser then leaves without saving.
      return !user.passwordHash().empty() || fail("cannot make a password hash") == 0;
    });
    if (result == 0)
      std::printf("Password of %s changed\n", words[1].c_str());
    return result;
  }
  if (action == "set-level" && words.size() == 2) {
    if (!levelFrom(line, level))
      return fail("set-level needs --level with a number from 0 to 65535");
    int result = changeUser(base, words[1], [&](BbsUser &user) {
      user.setLevel(level);
      return true;
    });
    if (result == 0)
      std::printf("Level of %s is now %u\n", words[1].c_str(), level);
    return result;
  }
  if (action == "set-flags" && words.size() == 3) {
    AccessFlags flags;
    if (!flagsFrom(words[2], flags)) {
      std::fprintf(stderr,
                   "tvxhost user: FLAGS are letters of ABCDEFGHIJKLMNOPQRSTUVWXYZ123456, or - "
                   "for none, not \"%s\"\n",
                   words[2].c_str());
      // Wrong letters count as bad command words, hence 2 where a bad level gives 1.
      return 2;
    }
    int result = changeUser(base, words[1], [&](BbsUser &user) {
      // Replaces the whole set: a user with AB who is given C holds just C afterwards.
      user.setAccessFlags(flags);
      return true;
    });
    if (result == 0)
      std::printf("Flags of %s are now %s\n", words[1].c_str(), flagLetters(flags).c_str());
    return result;
  }
  // Reached by unknown actions and by wrong word counts: set-level Ann 20 has three words, since
  // the level belongs after --level, and ends here.
  std::fprintf(stderr, "tvxhost user: cannot make sense of \"%s\"\n%s", action.c_str(), userUsage);
  return 2;
}
