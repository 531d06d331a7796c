/*
 * Fills a folder with a complete demo BBS. create() checks the folder, clears files left from
 * before, then runs the writers one after another until one fails and leaves its message in error.
 * The caller table here feeds the user records, the caller log and the message addressees; the
 * bankbook has its own table, which must agree with the balances given here. The caller log is
 * made before the users, because their call counts and dates are taken from it.
 */
#include "host/demo/DemoBbs.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "bank/AccountFields.h"
#include "common/Clock.h"
#include "common/HostConfig.h"
#include "common/LittleEndian.h"
#include "host/core/SshHostKey.h"
#include "host/demo/DemoAreas.h"
#include "host/demo/DemoBankbook.h"
#include "host/demo/DemoCallerLog.h"
#include "host/demo/DemoTexts.h"
#include "host/storage/messages/SqliteMessageBase.h"
#include "host/storage/users/LevelFile.h"
#include "host/storage/users/PasswordHash.h"
#include "host/storage/users/UserBase.h"

namespace {

struct DemoCaller {
  const char *name;
  std::uint16_t level;
  const char *location;
  std::uint16_t timeBalance;
  std::uint16_t kbyteBalance;
  std::uint16_t timeBorrowed; // with a payback date 20 days ahead
  // Days before today, stored as the date of last use; with -1 the date is not set at all.
  int lastUsedDaysAgo;        // -1: never used the bank
};

// Balances are the sums of the entries in DemoBankbook.cpp, so change both together. Juha's 5000
// kbytes are his deposits of 2000, 2000 and 1000, and his last entry there is 1 day old. Liisa and
// Olli have no entries, hence zeros and -1.
constexpr DemoCaller demoCallers[] = {
    {"Anna Koivu", 20, "Kemi, Finland", 45, 300, 0, 3},
    {"Mikko Laine", 50, "Rovaniemi, Finland", 10, 1200, 33, 11},
    {"Liisa Virta", 20, "Tampere, Finland", 0, 0, 0, -1},
    {"Olli Tammi", 10, "Espoo, Finland", 0, 0, 0, -1},
    {"Juha Niemi", 100, "Turku, Finland", 240, 5000, 0, 1},
};

// Each level handed out in this file, 10, 20, 50 and 100 to the callers and 255 to the sysop, has
// its row here.
const std::vector<LevelFile::Row> demoLevels = {
    {10, 30, 500, 20, "New caller"}, {20, 60, 2000, 0, "Member"},
    {50, 90, 5000, 0, "Supporter"},  {100, 180, 20000, 0, "Co-sysop"},
    {255, 1440, 32767, 0, "Sysop"},
};

bool writeBytes(const std::string &path, const std::string &bytes, std::string &error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test comes after it: a full disk may show only now. A file
  // that could not be opened fails the same test.
  out.close();
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The message base and the files SQLite keeps beside it.
const std::string messageFile = SqliteMessageBase::fileName;
const std::string messageFileWal = messageFile + "-wal";
const std::string messageFileShared = messageFile + "-shm";

// The plug-ins of the suite; a build's modules folder holds test modules too.
const std::string pluginFiles[] = {"lastcall.so", "usegraph.so", "horavex.so", "mailpack.so"};

Date today() {
  return Date(DayNumber(-1));
}

BbsUser makeUser(const std::string &name, std::uint16_t level, const std::string &location,
                 const std::string &password) {
  BbsUser user;
  user.setName(name);
  user.setLevel(level);
  user.setLocation(location);
  user.setTerminalFlags(BbsUser::terminalAnsi);
  HostUserRecord record = user.record();
  record.setDateOrder(HostUserRecord::dayMonthYear);
  record.setProtocolKey('Z');
  record.setAreaSet(AreaSet()); // every area selected
  // An empty hash means failure. It is not reported here; writeUsersAndLog() looks for it before
  // it adds anyone.
  user.setPasswordHash(PasswordHash::make(password));
  return user;
}

} // namespace

DemoBbs::DemoBbs(const BbsFolder &folder, Options options)
    : folder_(folder), options_(std::move(options)) {}

// Names in table order. The first one, Anna Koivu, signs the reply in the General area, and each
// name gets a private message there in area 3.
std::vector<std::string> DemoBbs::callerNames() {
  std::vector<std::string> names;
  for (const DemoCaller &caller : demoCallers)
    names.push_back(caller.name);
  return names;
}

std::string DemoBbs::buildModuleFolder() {
  std::error_code failed;
  // On Linux this link leads to the running program, whatever the current directory is.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed)
    return {};
  // For a program /work/build/bin/host this tries /work/build/modules first, then
  // /work/build/bin/modules. With neither there the answer is empty, the value for which
  // copyModules() copies nothing.
  for (const std::filesystem::path &candidate :
       {program.parent_path().parent_path() / "modules", program.parent_path() / "modules"})
    if (std::filesystem::is_directory(candidate, failed))
      return candidate.string();
  return {};
}

bool DemoBbs::writeFile(const std::string &name, const std::string &bytes, std::string &error) {
  return writeBytes(folder_.path(name), bytes, error);
}

bool DemoBbs::writeConfig(std::string &error) {
  // The record's fields through the common view; the file is written here
  // by its Linux path, before any drive is mapped to the folder.
  HostConfig config(BbsFolder::dosDirectory);
  config.setSysopName(options_.sysopName.c_str());
  config.setSystemDirectory(BbsFolder::dosDirectory);
  config.setBbsName(bbsName);
  config.setLocation(location);
  config.setPhone(phone);
  config.setQwkId(packetId);
  // The length is given because the record is binary; without it the string would end at the first
  // zero byte.
  return writeFile(BbsFolder::configFile,
                   std::string(reinterpret_cast<const char *>(config.bytes()), HostConfig::size),
                   error);
}

// Writes the caller log, then builds all users in memory, completes them from that log, and adds
// them to the user base last.
bool DemoBbs::writeUsersAndLog(std::string &error) {
  std::vector<std::string> names = {options_.sysopName};
  for (const DemoCaller &caller : demoCallers)
    names.push_back(caller.name);
  LocalTime clock = readClock();
  Date now = today();
  // Both the file and the users' call figures come from this one list, so they cannot disagree.
  std::vector<CallerLogRecord> calls = DemoCallerLog::make(names, {now, clock.hour, clock.minute});
  std::string log;
  for (const CallerLogRecord &call : calls)
    log.append(reinterpret_cast<const char *>(call.bytes), CallerLogLayout::size);
  if (!writeFile(BbsFolder::callerLogFile, log, error))
    return false;

  std::vector<BbsUser> users;
  users.push_back(makeUser(options_.sysopName, 255, location, options_.sysopPassword));
  for (const DemoCaller &caller : demoCallers) {
    BbsUser user = makeUser(caller.name, caller.level, caller.location, options_.callerPassword);
    AccountFields account(user.data());
    account.setTimeBalance(caller.timeBalance);
    account.setKbyteBalance(caller.kbyteBalance);
    account.setTimeBorrowed(caller.timeBorrowed);
    // Only a debt gets a payback date. 20 days ahead fits the bankbook, where Mikko's loan is 11
    // days old and runs for 31.
    if (caller.timeBorrowed != 0)
      account.setTimePaybackDate(Date(now.dayNumber() + 20));
    if (caller.lastUsedDaysAgo >= 0)
      account.setLastUsedDate(Date(now.dayNumber() - caller.lastUsedDaysAgo));
    users.push_back(user);
  }
  // Each user's calls and first and last call as the log tells them.
  for (BbsUser &user : users) {
    for (const CallerLogRecord &call : calls) {
      if (call.name() != user.name())
        continue;
      Date date(call.day(), call.month(), call.yearOffset());
      // The first matching record sets the first call, and each later one overwrites the last
      // call, so this relies on the log running from oldest to newest. A user without records
      // keeps a count of 0.
      if (user.calls() == 0)
        user.setFirstCallDate(date);
      user.setCalls(user.calls() + 1);
      user.setLastCallDate(date);
      user.setLastCallTime(call.loginHour(), call.loginMinute());
    }
    // Checked for every user before the base is opened, so a missing hash leaves no half-filled
    // user base.
    if (user.passwordHash().empty()) {
      error = "cannot make password hashes (libcrypt)";
      return false;
    }
  }
  UserBase base(folder_);
  // The sysop is first in the list and so is added first, followed by the callers in table order.
  for (const BbsUser &user : users)
    if (base.add(user) < 0) {
      error = std::string("cannot add ") + user.name() + ": " + base.errorText();
      return false;
    }
  return true;
}

// Joins the records into one block of BankbookRecord::size bytes each, with nothing between them,
// in the order make() returns them.
bool DemoBbs::writeBankbook(std::string &error) {
  std::string bytes;
  for (const BankbookRecord &record : DemoBankbook::make(today()))
    bytes.append(reinterpret_cast<const char *>(record.bytes()), BankbookRecord::size);
  return writeFile(BbsFolder::bankbookFile, bytes, error);
}

bool DemoBbs::writeScreens(std::string &error) {
  std::error_code failed;
  // The result is not looked at: if the folder cannot be made, writing the first screen fails and
  // reports it.
  std::filesystem::create_directories(folder_.path(BbsFolder::screenFolder), failed);
  // Serves only to build paths inside the screen folder.
  BbsFolder screens(folder_.path(BbsFolder::screenFolder));
  for (const DemoTexts::Screen &screen : DemoTexts::screens(bbsName))
    if (!writeBytes(screens.path(screen.name + ".ANS"), screen.ansi, error) ||
        !writeBytes(screens.path(screen.name + ".ASC"), screen.ascii, error))
      return false;
  return true;
}

bool DemoBbs::writeMessageAreas(std::string &error) {
  // Collects the inner message apart, so that error can name the step that failed in front of it.
  std::string why;
  if (DemoAreas::create(folder_.directory(), options_.sysopName, callerNames(), why))
    return true;
  error = "cannot make the message areas: " + why;
  return false;
}

bool DemoBbs::copyModules(std::string &error) {
  // Starts the list again, so a second run does not name a module twice.
  copiedModules_.clear();
  // Having no module folder is no failure; the BBS is then made without plug-ins.
  if (options_.moduleFolder.empty())
    return true;
  std::error_code failed;
  for (const auto &entry : std::filesystem::directory_iterator(options_.moduleFolder, failed)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() ||
        std::find(std::begin(pluginFiles), std::end(pluginFiles), name) == std::end(pluginFiles))
      continue;
    std::filesystem::copy_file(entry.path(), folder_.path(name),
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) {
      error = "cannot copy " + entry.path().string() + ": " + failed.message();
      return false;
    }
    copiedModules_.push_back(name);
  }
  // A directory is read in no fixed order, so sorting keeps the list the same from run to run.
  std::sort(copiedModules_.begin(), copiedModules_.end());
  return true;
}

// Without this the user base would gain every user a second time, and the message areas, being no
// longer empty, would keep their old messages. The -wal and -shm files must go with the database,
// since SQLite would otherwise find the old log beside a new file.
void DemoBbs::removeOldFiles() {
  // Files that grow by appending start again; the others are rewritten whole.
  for (const std::string name :
       {BbsFolder::userFile, BbsFolder::extensionFile, BbsFolder::indexFile,
        BbsFolder::callerLogFile, BbsFolder::bankbookFile, messageFile.c_str(),
        messageFileWal.c_str(), messageFileShared.c_str()}) {
    // A file that is not there is the normal case in a new folder.
    std::error_code ignored;
    std::filesystem::remove(folder_.path(name), ignored);
  }
}

bool DemoBbs::create(std::string &error) {
  // Tested before anything is touched, so a refused call leaves the existing BBS as it was.
  if (folder_.holdsBbs() && !options_.force) {
    error = folder_.directory() + " holds a BBS already (" + BbsFolder::configFile +
            "); give --force to replace it";
    return false;
  }
  std::error_code failed;
  std::filesystem::create_directories(folder_.directory(), failed);
  // A folder that exists already sets no error.
  if (failed) {
    error = "cannot make " + folder_.directory() + ": " + failed.message();
    return false;
  }
  removeOldFiles();
  std::vector<std::uint8_t> levels = LevelFile::toBytes(demoLevels);
  std::vector<std::uint8_t> protocols = DemoTexts::protocolList();
  // The && chain stops at the first failure, with error set by that step. Files written up to then
  // stay in the folder.
  return writeConfig(error) &&
         writeFile(BbsFolder::levelFile, std::string(levels.begin(), levels.end()), error) &&
         writeUsersAndLog(error) &&
         writeFile(BbsFolder::protocolFile, std::string(protocols.begin(), protocols.end()),
                   error) &&
         writeFile(BbsFolder::bankRulesFile, DemoTexts::bankRules(), error) &&
         writeBankbook(error) && writeScreens(error) && writeMessageAreas(error) &&
         copyModules(error) && makeHostKey(error);
}

bool DemoBbs::makeHostKey(std::string &error) {
  // A BBS made again with --force keeps its key, so callers' clients still know the board.
  bool made = false;
  // A build without SSH skips the key and still succeeds. made is only there because ensure() asks
  // for it.
  return !SshHostKey::isAvailable() ||
         SshHostKey::ensure(folder_.path(SshHostKey::fileName), made, error);
}
