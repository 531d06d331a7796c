/*
 * Turns a command line into one run of a maintenance command and an exit code. After the banner
 * the command word is looked up, and a request for the usage is answered at once. Otherwise the
 * program's own path leads to the host's directory and the bank's directory, the configuration is
 * loaded, and both directories and today's date go into a context. The chosen command gets that
 * context, and its true or false becomes 0 or 1.
 */
#include "horautil/HoraUtil.h"

#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bank/HomeDirectory.h"
#include "common/DosPath.h"
#include "common/HostConfig.h"
#include "common/System.h"
#include "common/SystemDirectory.h"
#include "common/screen/text/Banner.h"
#include "horautil/ClearCommand.h"
#include "horautil/CommandTable.h"
#include "horautil/ConvertCommand.h"
#include "horautil/DriveHint.h"
#include "horautil/MaintenanceCommand.h"
#include "horautil/ReportCommand.h"
#include "horautil/UtilityContext.h"

namespace {

constexpr const char *programName = "HoraUtil";
constexpr const char *programVersion = "2.00";
constexpr const char *programDescription = "Horavex maintenance utilities";
constexpr const char *programNotice = "Run it only while no caller uses the time bank!";
constexpr const char *configFile = "Config.Tvx";

const char *const usageLines[] = {
    "\n",
    "Usage: HoraUtil <mode> [options]\n\n",
    "\tHoraUtil CLR                     = Clear ALL user accounts !!!\n",
    "\tHoraUtil CVT <ratspath>          = Convert the RATS database.\n",
    "\tHoraUtil MNT <maxdays>           = Kill old bankbook records.\n",
    "\tHoraUtil RPT <filename> [days]    = Create a report file.\n",
    "\n",
    "\t             <filename> .........: name of the report file.\n",
    "\t             <maxdays> ..........: maximum number of days to keep a\n",
    "\t                                   bankbook record.\n",
    "\t             <ratspath> .........: path (without the filename) to your\n",
    "\t                                   RATS database.\n\n",
    // Where the program finds the BBS on Linux.
    "\tEnvironment:\n",
    "\t  TVX_DRIVES .........: maps DOS drives to Linux folders, for example\n",
    "\t                        TVX_DRIVES=\"C=/srv/bbs\" (entries separated by \";\").\n",
    "\t  TALVENIX ...........: the host's system directory with Config.Tvx, for\n",
    "\t                        example C:\\ (TX or RA when it is not set).\n",
    "\t  HORAVEX ............: the bank's directory with Horavex.Ini and\n",
    "\t                        Horavex.Bin; without it the folder of HoraUtil.\n\n",
};

} // namespace

void showUsage(Console &console) {
  for (const char *line : usageLines) {
    console.print(line);
  }
}

String programPath(const char *argument0) {
  std::string path = argument0 != nullptr ? argument0 : "";
  // A bare name says nothing about the folder, so the link to the running executable is read
  // instead. If that fails, the bare name stays.
  if (path.find_first_of("/\\") == std::string::npos) {
    char executable[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0) {
      // readlink adds no terminating zero, so the length it returns sets the end of the path.
      path.assign(executable, static_cast<std::size_t>(length));
    }
  } else if (path.find('\\') != std::string::npos) {
    // Already a DOS path.
    return String(path.c_str());
  } else if (path[0] != '/') {
    // A relative path is put behind the current directory: "bin/HoraUtil" started in /srv/bbs
    // becomes "/srv/bbs/bin/HoraUtil".
    path = System::currentDirectory() + "/" + path;
  }
  std::string dosPath;
  // When no mapped drive holds the path, the Linux form is returned, so callers must cope with
  // both kinds of separator.
  if (DosPath::toDos(path, dosPath)) {
    return String(dosPath.c_str());
  }
  return String(path.c_str());
}

int runHoraUtil(int count, char **words, Console &console) {
  console.print("\n\n");
  console.print(makeBanner(programName, programVersion, programDescription, programNotice));
  console.print("\n");

  // Null stands for two cases, no word at all and an unknown word; the count tells them apart
  // further down.
  const CommandEntry *entry = count > 1 ? findCommand(words[1]) : nullptr;
  // Asking for the usage needs no configuration.
  if (entry != nullptr && entry->command == UtilityCommand::usage) {
    showUsage(console);
    return 0;
  }

  const String path = programPath(count > 0 ? words[0] : nullptr);
  HostConfig config(systemDirectory(path.text()).text(), configFile);
  if (!config.load()) {
    console.error("Error: Can't read the Talvenix configuration file\n  (" + config.name() +
                  ")!\n" + unmappedDriveHint(config.name().text()).c_str() + "\a");
    return 1;
  }

  UtilityContext context(console);
  context.userDirectory = config.systemDirectory();
  context.bankDirectory = homeDirectory(path.text());
  context.today.setToday();

  // Unlike an explicit request for the usage, a missing command is a failure: it shows the same
  // text but gives 1, and only after the configuration has been read.
  if (count < 2) {
    showUsage(console);
    return 1;
  }
  if (entry == nullptr) {
    console.error(String("Error: Can't do anything with the \"") + words[1] + "\" parameter!\n\a");
    showUsage(console);
    return 1;
  }

  // The program's path and the command word are skipped. At least two words are certain here, so
  // the count cannot be negative; "HoraUtil RPT out.txt 30" has four words and leaves two options.
  int optionCount = count - 2;
  char **options = words + 2;
  bool ok = false;
  switch (entry->command) {
  case UtilityCommand::clearAccounts:
    ok = clearAccounts(context);
    break;
  case UtilityCommand::maintenance:
    ok = removeOldRecords(context, optionCount, options);
    break;
  case UtilityCommand::report:
    ok = writeReport(context, optionCount, options);
    break;
  case UtilityCommand::convertRats:
    ok = convertRatsAccounts(context, optionCount, options);
    break;
  // Answered before the configuration was loaded, so it does not arrive here; the case keeps the
  // switch complete over the enum.
  case UtilityCommand::usage:
    break;
  }
  return ok ? 0 : 1;
}
