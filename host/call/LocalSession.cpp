#include "host/call/LocalSession.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "host/call/LineInput.h"
#include "host/call/MainMenu.h"
#include "host/core/HostFiles.h"
#include "host/core/ModuleLoader.h"
#include "host/demo/DemoTexts.h"
#include "host/storage/users/CallerLogWriter.h"
#include "host/storage/users/PasswordHash.h"

namespace {

constexpr int logOnMinutes = 10; // time for typing name and password

Date dateOf(const LocalTime &time) {
  Date date;
  date.set(time.day, time.month, time.year); // a full year
  return date;
}

} // namespace

bool LocalSession::runLoadedModule(Session &session, const std::string &modulePath,
                                   const std::vector<std::string> &words, std::string &error) {
  ModuleRun outcome = runModule(session, modulePath, words);
  if (!outcome.loaded)
    error = outcome.error;
  return outcome.loaded;
}

LocalSession::LocalSession(NodeSession &node, ModuleRunner runModule, Options options)
    : node_(node), folder_(node.folder()), session_(node.session()),
      terminal_(session_.connection()), store_(node.users()), runModule_(std::move(runModule)),
      options_(std::move(options)) {}

bool LocalSession::prepare(std::string &error) {
  if (!node_.readBoard(error))
    return false;
  levels_ = LevelFile::fromBytes(session_.levelRows.data(), session_.levelRows.size());
  if (levels_.empty()) {
    error = "the level table " + folder_.path(BbsFolder::levelFile) + " is missing or empty";
    return false;
  }
  node_.logUserBaseRepairs();
  start_ = readClock();
  Date today = dateOf(start_);
  today.store(session_.today.data());
  // The console shows colours: the welcome screen comes in ANSI.
  session_.userRecord.fill(0);
  HostUserRecord(session_.userRecord.data()).setTerminalFlags(BbsUser::terminalAnsi);
  session_.setTimeLimit(logOnMinutes);
  return true;
}

int LocalSession::dailyLimit() const {
  int row = LevelFile::rowFor(levels_, asRead_.level());
  return row < 0 ? 0 : levels_[static_cast<size_t>(row)].minutesPerDay;
}

int LocalSession::authenticate(BbsUserStore &store, const std::string &name,
                               const std::string &password, BbsUser &user, bool &known) {
  int number = name.empty() ? -1 : store.find(name);
  known = number >= 0 && store.read(number, user.data());
  bool match = known ? PasswordHash::verify(password, user.passwordHash())
                     : PasswordHash::verifyAgainstNone(password);
  return known && match && user.isActive() ? number : -1;
}

bool LocalSession::logOn() {
  session_.showFile(DemoTexts::welcomeScreen);
  for (int attempt = 1; attempt <= options_.tries; ++attempt) {
    std::string name;
    if (!LineInput::line(session_, "\n\x03Your name: \x07", BbsUser::nameWidth, name))
      return false;
    session_.hostText("\x03Password:  \x07");
    std::string password;
    // The session's line input echoes what is typed; the password is read from the terminal
    // and shows as stars.
    if (!LineInput::secret(session_, terminal_,
                           static_cast<int>(PasswordHash::maximumPasswordLength), true, password))
      return false;
    BbsUser user;
    bool known = false;
    int number = authenticate(store_, name, password, user, known);
    if (number >= 0) {
      // The session serves the record from its own buffer; saves from there store what the
      // call changed since this read.
      store_.recordCopied(user.data(), session_.userRecord.data());
      return begin(number, user);
    }
    // Only a name of the user base goes to the log: what was typed at the name prompt may be a
    // password.
    session_.logText(0, known ? std::string("Failed log-on as \"") + name + "\""
                              : std::string("Failed log-on with an unknown name"));
    if (options_.afterFailedLogOn && !options_.afterFailedLogOn())
      return false;
    // The same answer for an unknown name and a wrong password.
    session_.hostText("\n\x01Wrong name or password.\x07\n");
  }
  session_.hostText("\n\x01Too many failed tries. Good-bye.\x07\n");
  return false;
}

bool LocalSession::logOnAs(int number) {
  BbsUser user;
  if (number < 0 || !store_.read(number, user.data()) || !user.isActive())
    return false;
  session_.showFile(DemoTexts::welcomeScreen);
  store_.recordCopied(user.data(), session_.userRecord.data());
  return begin(number, user);
}

bool LocalSession::begin(int number, const BbsUser &read) {
  number_ = number;
  asRead_ = read;
  // A new day starts the daily counters again.
  BbsUser user = asRead_;
  Date today = dateOf(start_);
  if (user.lastCallDate() != today) {
    user.setMinutesToday(0);
    user.setKbytesToday(0);
  }
  usedBefore_ = user.minutesToday();
  int row = LevelFile::rowFor(levels_, user.level());
  int perCall = row < 0 ? 0 : levels_[static_cast<size_t>(row)].minutesPerCall;
  granted_ = std::max(0, dailyLimit() - usedBefore_);
  if (perCall > 0)
    granted_ = std::min(granted_, perCall);
  std::copy_n(user.data(), BbsUser::recordSize, session_.userRecord.begin());
  session_.userNumber = number_;
  session_.setTimeLimit(granted_);
  session_.logText(1, user.name() + " logged on");

  std::string greeting = "\n\x07Welcome, \x03" + user.name() + "\x07! This is your call number " +
                         std::to_string(user.calls() + 1) + ".\n";
  if (user.lastCallDate().isValid())
    greeting += std::string("Your last call was on ") +
                user.lastCallDate().format("DD MMM CCYY").text() + ".\n";
  greeting += "You have \x03" + std::to_string(granted_) + "\x07 minutes today.\n";
  session_.hostText(greeting);
  if (granted_ == 0)
    session_.hostText("\x01Your time for today is used up. Call again tomorrow.\x07\n");
  return true;
}

void LocalSession::mainMenu() {
  MainMenu menu(folder_);
  while (session_.ended() == SessionEnd::None && session_.timeLeft() > 0) {
    const MainMenu::Entry *entry = menu.ask(session_);
    if (entry == nullptr)
      break; // good-bye, or the call ended
    std::string error;
    std::vector<std::string> words = {HostFiles::moduleDosPath(entry->modulePath)};
    words.insert(words.end(), entry->words.begin(), entry->words.end());
    if (!runModule_(session_, entry->modulePath, words, error)) {
      session_.logText(0, "cannot run " + entry->modulePath + ": " + error);
      session_.hostText("\n\x01" + error + "\x07\n");
      session_.hostText("Press [Enter] to continue.\t");
    }
    // What the plug-in changed is stored at once, not only at log-off.
    saveRecord();
  }
}

bool LocalSession::saveRecord() {
  // The store writes only what changed since the record was read, so what
  // other nodes wrote to this user meanwhile (a transfer to him) stays.
  // The writes a plug-in staged for the record go with it (common/PendingWrites).
  if (session_.storeCaller())
    return true;
  session_.reportUnsaved(std::string("cannot store the user record: ") + store_.base().errorText());
  return false;
}

bool LocalSession::logOff() {
  if (number_ < 0)
    return false;
  LocalTime end = readClock();
  BbsUser changed;
  std::copy_n(session_.userRecord.begin(), BbsUser::recordSize, changed.data());
  // Minutes of today's allowance taken: the time on line and whatever
  // plug-ins added or took (the bank's deposits and withdrawals).
  int used = usedBefore_ + granted_ - session_.timeLeft();
  changed.setMinutesToday(static_cast<std::uint16_t>(std::clamp(used, 0, 65535)));
  Date today = dateOf(start_);
  if (changed.calls() == 0 || !changed.firstCallDate().isValid())
    changed.setFirstCallDate(today);
  changed.setCalls(changed.calls() + 1);
  changed.setLastCallDate(today);
  changed.setLastCallTime(start_.hour, start_.minute);

  std::copy_n(changed.data(), BbsUser::recordSize, session_.userRecord.begin());
  bool saved = saveRecord();

  CallerLogRecord call;
  call.setDate(start_.day, start_.month, start_.year);
  call.setLogin(start_.hour, start_.minute);
  call.setLogout(end.hour, end.minute);
  call.setName(changed.name().c_str());
  call.setSpeed(options_.speed);
  call.setNode(static_cast<std::int16_t>(options_.node));
  bool logged = CallerLogWriter::append(folder_.path(BbsFolder::callerLogFile), call);
  if (!logged)
    session_.logText(0, "cannot append to " + folder_.path(BbsFolder::callerLogFile));
  session_.logText(1, changed.name() + " logged off");
  session_.showFile(DemoTexts::goodbyeScreen);
  return saved && logged;
}

int LocalSession::run() {
  std::string error;
  if (!prepare(error)) {
    session_.hostText("\x01" + error + "\x07\n");
    session_.logText(0, error);
    return 1;
  }
  if (!logOn())
    return 1;
  mainMenu();
  return logOff() ? 0 : 1;
}
