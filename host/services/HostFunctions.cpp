/*
 * Carries out the numbered host functions for a session; run() picks the handler and returns its
 * answer. The two area functions share one pattern: list the areas the caller may read, load the
 * AreaSet from the user record, change it, store it back and call userChanged(). Programs and
 * transfers are handed to their own runners, whose log lines are copied to the session log, with 1
 * as first argument on success and 0 on failure.
 */
#include "host/services/HostFunctions.h"

#include "common/AreaSet.h"
#include "common/HostConfig.h"
#include "common/HostUserRecord.h"
#include "host/batch/BatchRunner.h"
#ifdef TVX_HAVE_TRANSFER
#include "host/transfer/TransferFunctions.h"
#endif

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The areas the caller may read, in order.
std::vector<MessageArea> readableAreas(Session &session) {
  // Areas that cannot be read or are closed to the caller are left out, so a position in this list
  // is not an area number; use area.number.
  std::vector<MessageArea> areas;
  uint8_t record[MessageArea::recordSize];
  for (int16_t n = 1; n <= session.areaCount(); ++n) {
    if (session.readArea(n, record) == 0)
      continue;
    MessageArea area = MessageArea::load(record);
    uint8_t requirement[AccessRequirement::size];
    // checkAccess() takes the requirement as bytes, so it is stored back into that form first.
    area.readAccess.store(requirement);
    if (session.checkAccess(requirement) != 0)
      areas.push_back(area);
  }
  return areas;
}

// A null option is treated as empty text before the program name is taken from it.
int16_t runProgram(Session &session, const char *option) {
  std::string program = BatchRunner::programOf(option != nullptr ? option : "");
  BatchRunner runner(session.bbsDirectory);
  BatchRunner::Result result = runner.runFile(program);
  for (const std::string &line : result.log)
    session.logText(result.ok ? 1 : 0, "batch " + program + ": " + line);
  // An upload the host refused to unpack: the caller is told why, in one line.
  if (!result.callerText.empty())
    session.hostText("\n" + result.callerText);
  // A failure must not look like success: a failed run with exit code 0 answers -1, while one with
  // exit code 3 answers 3.
  return static_cast<int16_t>(result.exitCode != 0 || result.ok ? result.exitCode : -1);
}

void showSelection(Session &session, const std::vector<MessageArea> &areas, const AreaSet &set) {
  session.hostText("\x0c\x06Message areas for your mail packets\n\n");
  for (const MessageArea &area : areas) {
    std::string line = set.test(area.number) ? "\x02  [x] " : "\x07  [ ] ";
    std::string number = std::to_string(area.number);
    // Right-aligns the number in four columns: 7 gets three spaces and 120 gets one. The min keeps
    // the unsigned subtraction from wrapping for longer numbers.
    line += std::string(4 - std::min<size_t>(4, number.size()), ' ') + number + "  " + area.name;
    session.hostText(line + "\n");
  }
}

int16_t selectAreas(Session &session) {
  std::vector<MessageArea> areas = readableAreas(session);
  if (areas.empty()) {
    session.hostText("\n\x01No message areas to choose from.\n");
    return 0;
  }
  // The loop changes this set only; the user record is written once, after the loop.
  AreaSet set = HostUserRecord(session.userRecord.data()).areaSet();
  for (;;) {
    showSelection(session, areas, set);
    session.hostText("\n\x07Area number to select or unselect \x04(Enter ends)\x07: ");
    // Zeroed in each round, so that an earlier answer cannot be read again.
    char answer[8] = {};
    session.input(answer, 4, HostCall::inputDigits);
    session.hostText("\n");
    // An ended session leaves the loop like an empty answer, so the choices made so far are still
    // stored.
    if (answer[0] == 0 || session.ended() != SessionEnd::None)
      break;
    // A number outside the readable list changes nothing and the list is shown again, so the
    // caller cannot select an area closed to him.
    int number = std::atoi(answer);
    bool readable = false;
    for (const MessageArea &area : areas)
      readable = readable || area.number == number;
    if (readable)
      set.toggle(number);
  }
  HostUserRecord(session.userRecord.data()).setAreaSet(set);
  session.userChanged();
  return 0;
}

// Works as a switch: with two of three readable areas selected it selects all three, and the next
// call unselects them. Selections of areas that the caller may not read stay as they are.
int16_t selectAll(Session &session) {
  std::vector<MessageArea> areas = readableAreas(session);
  AreaSet set = HostUserRecord(session.userRecord.data()).areaSet();
  // An empty list does not count as all selected.
  bool allSelected = !areas.empty();
  for (const MessageArea &area : areas)
    allSelected = allSelected && set.test(area.number);
  for (const MessageArea &area : areas) {
    if (allSelected)
      set.reset(area.number);
    else
      set.set(area.number);
  }
  HostUserRecord(session.userRecord.data()).setAreaSet(set);
  session.userChanged();
  session.hostText(allSelected ? "\n\x07"
                                 "All areas unselected.\n"
                               : "\n\x07"
                                 "All areas selected.\n");
  return 0;
}

#ifdef TVX_HAVE_TRANSFER
// Functions 32 and 33 with the protocols of PROTOCOL.TVX, confined to work folders below the
// BBS folder (TransferScope).
int16_t transfer(Session &session, int16_t number, const char *option) {
  std::vector<ProtocolList::Protocol> protocols;
  std::string listPath = session.bbsDirectory + "/" + ProtocolList::fileName;
  // Without a protocol list no transfer is tried, and the function answers -1.
  if (!ProtocolList::load(listPath, protocols)) {
    session.logText(0, std::string("no protocol list ") + ProtocolList::fileName);
    return -1;
  }
  FileTransfer::Settings settings;
  settings.allowedRoot = session.bbsDirectory;
  settings.xmodemName =
      TransferFunctions::xmodemName(ConfigLayout::qwkId.get(session.configRecord.data()));
  settings.localFolder =
      session.transferFolder.empty() ? session.bbsDirectory + "/Transfers" : session.transferFolder;
  Terminal &terminal = session.connection();
  // The callbacks hold the terminal by reference; the connection and the FileTransfer made from it
  // are local to this call.
  FileTransfer::Connection connection{terminal.inputDescriptor(),
                                      terminal.outputDescriptor(),
                                      {},
                                      [&terminal] { return terminal.hasHungUp(); }};
  if (terminal.canRelay()) {
    // A line that speaks telnet carries the program's bytes through the relay only.
    connection.input = -1;
    connection.output = -1;
  }
  // The relay is offered only when a descriptor is missing, which the step above ensures for a
  // terminal that can relay.
  if ((connection.input < 0 || connection.output < 0) && terminal.canRelay())
    connection.relay = [&terminal](int programEnd, int waitMs) {
      return terminal.relay(programEnd, waitMs);
    };
  if (terminal.handsFiles()) {
    // A web page takes and gives the files whole.
    connection.sendFile = [&terminal](const std::string &file, std::string &why) {
      return terminal.sendFile(file, why);
    };
    connection.receiveFiles = [&terminal](const std::string &folder, std::string &why) {
      return terminal.receiveFiles(folder, why);
    };
  }
  FileTransfer files(settings, connection);
  std::vector<std::string> log;
  std::string text = option != nullptr ? option : "";
  // run() passes only the download and upload numbers, so whatever is not a download is an upload.
  int result = number == HostCall::functionDownload
                   ? TransferFunctions::download(text, protocols, files, log)
                   : TransferFunctions::upload(text, protocols, files, log);
  // The lines are written after the transfer because its result decides the first argument for all
  // of them.
  for (const std::string &line : log)
    session.logText(result == 0 ? 1 : 0, line);
  return static_cast<int16_t>(result);
}
#endif

} // namespace

namespace HostFunctions {

int16_t run(Session &session, int16_t number, const char *option) {
  switch (number) {
  case HostCall::functionRunProgram:
    return runProgram(session, option);
  case HostCall::functionSelectAreas:
    return selectAreas(session);
  case HostCall::functionSelectAllAreas:
    return selectAll(session);
  case HostCall::functionSkipDuplicatePost:
    session.skipNextDuplicate();
    return 0;
#ifdef TVX_HAVE_TRANSFER
  case HostCall::functionDownload:
  case HostCall::functionUpload:
    return transfer(session, number, option);
#endif
  // Download and upload also end here in a build without TVX_HAVE_TRANSFER, since their cases are
  // then compiled out.
  default:
    session.logText(0, "host function " + std::to_string(number) +
                           " is not available on this host (" + (option != nullptr ? option : "") +
                           ")");
    return -1;
  }
}

} // namespace HostFunctions
