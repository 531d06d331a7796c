/*
 * Implements tvxhost init, which builds a demo BBS in the one folder named on the command line.
 * The command line is reduced to DemoBbs::Options and checked in full before DemoBbs::create does
 * the work, so wrong words end with 2 and leave the folder alone. A failing create ends with 1.
 * What follows only reports the result: the modules copied, the host key, the log-on names and the
 * command that starts a session.
 */
#include <cstdio>

#include "host/commands/BbsCommands.h"
#include "host/core/CommandLine.h"
#include "host/core/SshHostKey.h"
#include "host/demo/DemoBbs.h"
#include "host/storage/users/PasswordHash.h"

namespace {

// The defaults quoted here are plain text; the values really used come from DemoBbs::Options and
// buildModuleFolder, so the two have to be kept in step.
const char *const initUsage =
    "usage: tvxhost init DIR [--force] [--sysop-name NAME] [--sysop-password P]\n"
    "                        [--caller-password P] [--modules FOLDER]\n"
    "Creates a ready demo BBS in DIR: Config.Tvx, the user base with the sysop and\n"
    "five callers, the level table, PROTOCOL.TVX, a caller log of six weeks,\n"
    "Horavex.Ini, the screen files and the plug-in modules.\n"
    "  --force             replace the BBS that DIR holds already\n"
    "  --sysop-name NAME   the sysop's name (default Sysop)\n"
    "  --sysop-password P  the sysop's password (default demo)\n"
    "  --caller-password P the password of every demo caller (default caller)\n"
    "  --modules FOLDER    copy the *.so plug-ins from FOLDER (default: the build's\n"
    "                      modules folder beside this program)\n";

} // namespace

int initCommand(int argc, char **argv) {
  CommandLine line(argc, argv, {"sysop-name", "sysop-password", "caller-password", "modules"},
                   {"force", "help"});
  if (line.has("help")) {
    std::fputs(initUsage, stdout);
    return 0;
  }
  // A line that parses but has no folder, or more than one, has no error text of its own, hence
  // the fixed message.
  if (!line.isValid() || line.words().size() != 1) {
    std::fprintf(stderr, "tvxhost init: %s\n%s",
                 line.isValid() ? "give one folder" : line.error().c_str(), initUsage);
    return 2;
  }
  DemoBbs::Options options;
  // The field's own default is passed as the fallback, so a missing option leaves it as
  // DemoBbs::Options set it.
  options.sysopName = line.value("sysop-name", options.sysopName);
  options.sysopPassword = line.value("sysop-password", options.sysopPassword);
  options.callerPassword = line.value("caller-password", options.callerPassword);
  options.moduleFolder = line.value("modules", DemoBbs::buildModuleFolder());
  options.force = line.has("force");
  // The lengths are counted in bytes: a name of 35 passes and one of 36 does not, and a UTF-8
  // letter may count as two or more. An option given as an empty string is refused too.
  if (options.sysopName.empty() || options.sysopName.size() > 35 || options.sysopPassword.empty() ||
      options.callerPassword.empty() ||
      options.sysopPassword.size() > PasswordHash::maximumPasswordLength ||
      options.callerPassword.size() > PasswordHash::maximumPasswordLength) {
    std::fprintf(stderr, "tvxhost init: names need 1 to 35 characters and passwords 1 to %zu\n",
                 PasswordHash::maximumPasswordLength);
    return 2;
  }

  BbsFolder folder(line.words()[0]);
  DemoBbs demo(folder, options);
  std::string error;
  if (!demo.create(error)) {
    std::fprintf(stderr, "tvxhost init: %s\n", error.c_str());
    return 1;
  }
  std::printf("Demo BBS \"%s\" created in %s\n", DemoBbs::bbsName, folder.directory().c_str());
  // Having copied no modules is not a failure, and the exit code stays 0. The two %s give "(none
  // found)" for an empty folder name and "(none found in mods)" for mods.
  if (demo.copiedModules().empty()) {
    std::printf("No plug-in modules copied (none found%s%s); the host looks for them in the\n"
                "build's modules folder.\n",
                options.moduleFolder.empty() ? "" : " in ", options.moduleFolder.c_str());
  } else {
    std::printf("Plug-in modules:");
    for (const std::string &name : demo.copiedModules())
      std::printf(" %s", name.c_str());
    std::printf("\n");
  }
  std::printf("The user base, the messages and the logs are readable by this user only (files\n"
              "0600, folders 0700).\n");
  if (SshHostKey::isAvailable())
    std::printf("SSH host key (ed25519, mode 0600): %s %s\n",
                folder.path(SshHostKey::fileName).c_str(),
                SshHostKey::fingerprint(folder.path(SshHostKey::fileName)).c_str());
  // One password serves every demo caller, so it is printed once ahead of the names.
  std::printf("Callers (password \"%s\"):", options.callerPassword.c_str());
  for (const std::string &name : DemoBbs::callerNames())
    std::printf(" %s;", name.c_str());
  std::printf("\nLog on as the sysop:   name \"%s\", password \"%s\"\n", options.sysopName.c_str(),
              options.sysopPassword.c_str());
  std::printf("Start a session with:  tvxhost local --dir %s\n", folder.directory().c_str());
  return 0;
}
