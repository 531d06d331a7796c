/*
 * Leads a new caller through the sign-up form and stores the result as a user record. The answers
 * are gathered in local variables and the record is added in one late step, so a hang-up or a
 * cancelled form leaves nothing in the user base. The name and password steps return false both
 * when their tries run out and when the call ends; offer tells the two apart by asking the
 * session.
 */
#include "host/call/SignUp.h"

#include <cctype>

#include "host/call/LineInput.h"
#include "host/storage/users/BbsUser.h"
#include "host/storage/users/PasswordHash.h"

namespace {

// One character more than a password may have, so that a longer one is refused, not cut.
constexpr int maximumSecretLength = static_cast<int>(PasswordHash::maximumPasswordLength) + 1;

// Strips spaces at both ends and keeps those inside: for "  Ann Lee " first is 2 and last is 8, so
// 7 characters are taken from position 2. Text of spaces alone becomes empty.
std::string trimmed(const std::string &text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return "";
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

} // namespace

SignUp::SignUp(Session &session, Terminal &terminal, BbsUserStore &store, std::uint16_t level,
               std::uint32_t terminalFlags)
    : session_(session), terminal_(terminal), store_(store), level_(level),
      terminalFlags_(terminalFlags) {}

bool SignUp::readSecret(std::string &secret) {
  return LineInput::secret(session_, terminal_, maximumSecretLength, false, secret);
}

bool SignUp::askName(std::string &name) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    if (!LineInput::line(session_, "\n\x03Your full name: \x07", BbsUser::nameWidth, name))
      return false;
    name = trimmed(name);
    // Measured after trimming, so spaces at the ends do not count towards the minimum.
    if (name.size() < static_cast<std::size_t>(minimumNameLength)) {
      session_.hostText("\x01Please give a name of at least 3 characters.\x07\n");
      continue;
    }
    // An early answer for the caller; the name is not reserved, so the add at the end of offer can
    // still find it taken.
    if (store_.find(name) >= 0) {
      session_.hostText("\x01That name is taken. Please choose another one.\x07\n");
      continue;
    }
    return true;
  }
  return false;
}

// A short, overlong or mistyped password each uses up one try, and the next try starts again with
// the first of the two entries.
bool SignUp::askPassword(std::string &password) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    session_.hostText("\x03"
                      "Choose a password: \x07");
    if (!readSecret(password))
      return false;
    if (password.size() < static_cast<std::size_t>(minimumPasswordLength)) {
      session_.hostText("\x01The password needs at least 4 characters.\x07\n");
      continue;
    }
    // Reached with a size of the maximum plus one, which is the most readSecret lets through.
    if (password.size() > PasswordHash::maximumPasswordLength) {
      session_.hostText("\x01The password may have at most " +
                        std::to_string(PasswordHash::maximumPasswordLength) + " characters.\x07\n");
      continue;
    }
    std::string again;
    session_.hostText("\x03The password again: \x07");
    if (!readSecret(again))
      return false;
    if (again == password)
      return true;
    session_.hostText("\x01The two passwords differ.\x07\n");
  }
  return false;
}

int SignUp::offer() {
  session_.hostText("\n\x07"
                    "Are you a new caller? ");
  bool isNew = session_.askYesNo(0) != 0;
  session_.hostText("\n");
  if (!isNew || session_.ended() != SessionEnd::None)
    return -1;
  if (onStart)
    onStart();

  std::string name;
  std::string password;
  if (!askName(name) || !askPassword(password)) {
    // After a hang-up or a timeout nobody is left to read the message, so it is shown only when
    // the tries ran out.
    if (session_.ended() == SessionEnd::None)
      session_.hostText("\x01Sign-up cancelled.\x07\n");
    return -1;
  }
  std::string location;
  if (!LineInput::line(session_, "\x03Where do you live: \x07", BbsUser::locationWidth, location))
    return -1;

  BbsUser user;
  user.setName(name);
  user.setLevel(level_);
  user.setLocation(trimmed(location));
  user.setTerminalFlags(terminalFlags_);
  // The record works on the bytes of user, so these settings are part of what is added below.
  HostUserRecord record = user.record();
  record.setDateOrder(HostUserRecord::dayMonthYear);
  record.setProtocolKey('Z');
  record.setAreaSet(AreaSet()); // every area selected
  std::string hash = PasswordHash::make(password);
  // An empty hash means failure; leaving before the add avoids an account without a usable
  // password.
  if (hash.empty()) {
    session_.logText(0, "sign-up: no password hash could be made");
    session_.hostText("\x01Sorry, your account could not be made. Please call again.\x07\n");
    return -1;
  }
  user.setPasswordHash(hash);
  int number = store_.base().add(user);
  // A negative number is an error code. Two codes get an answer of their own, the rest share the
  // general one, and the log takes the reason from the user base.
  if (number < 0) {
    session_.logText(0, "sign-up of \"" + name + "\": " + store_.base().errorText());
    session_.hostText(
        number == UserBase::errorNameTaken
            ? "\x01That name was taken a moment ago. Please call again.\x07\n"
        : number == UserBase::errorDamaged
            ? "\x01Sorry, the BBS cannot take new users now: its user file needs the sysop. "
              "Please call again later.\x07\n"
            : "\x01Sorry, your account could not be made. Please call again.\x07\n");
    return -1;
  }
  session_.logText(1, "new caller " + name + " signed up (record " + std::to_string(number) +
                          ", level " + std::to_string(level_) + ")");
  session_.hostText("\n\x07Welcome aboard, \x03" + name +
                    "\x07! Now log on with your name and password.\n");
  return number;
}
