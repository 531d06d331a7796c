/*
 * Drives one caller's session from start-up to clean-up. run fills the context, prepares the work
 * directory and then builds and downloads, uploads, or loops in the main menu, depending on the
 * first command word. build scans the messages, writes the descriptive files and has everything
 * compressed, while the scan holds the new last-read positions back. applyPointers hands them to
 * the host at the end, and both end and the session-end handler call it, so a flag limits it to
 * one run.
 */
#include "qwk/Door.h"

#include "common/HostConfig.h"
#include "frame/HostData.h"
#include "frame/HostServices.h"
#include "qwk/ArchiverTable.h"
#include "qwk/ControlFile.h"
#include "qwk/DoorScreens.h"
#include "qwk/OfferedProtocols.h"
#include "qwk/ProtocolMenu.h"
#include "qwk/Transfers.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace {
constexpr const char *mainKeys = "SPKDUCX\r";
constexpr const char *configKeys = "\r-APGSME";
constexpr const char *archiverKeys = "123\r\x1b";
constexpr int maximumDigits = 4;
constexpr const char *sysopMaximumWord = "/MAX=";
constexpr const char *noNewMail = "\n\x06No new mail for you.\x07\n\nPress [\x03"
                                  "Enter\x07] to continue.\t";
} // namespace

Door::Door() : context_(hostUserRecord()) {}

int16_t Door::sessionEnd(void *data) {
  // The pointer is the one run registered, so the Door has to exist for as long as the host may
  // call this handler.
  Door *door = static_cast<Door *>(data);
  door->context_.work.remove();
  door->applyPointers();
  return 1;
}

void Door::applyPointers() {
  // downloaded_ is set only after Transfers::download has returned, downloadConfirmed already
  // during the transfer. Testing both covers a caller who hangs up in between.
  if (pointersApplied_ || !(downloaded_ || context_.downloadConfirmed))
    return;
  // Set before the call, so that a session end arriving during applyLastRead finds the work
  // already claimed.
  pointersApplied_ = true;
  scan_.applyLastRead(context_.user);
}

void Door::start(int count, char **words, char &mode) {
  context_.settings = DoorSettings(hostUserRecord());
  context_.settings.applyDefaults();
  mode = 0;
  // Only the first letter counts, in either case: "d" and "download" both give D. If the first
  // word is "/MAX=200" the mode is a slash, which leads to the menu.
  if (count > 1 && words != nullptr && words[1] != nullptr)
    mode = static_cast<char>(std::toupper(static_cast<unsigned char>(words[1][0])));
  context_.commandLine = mode == 'D' || mode == 'U';
  // The sysop's maximum of messages per packet: the word /MAX=n anywhere on the command line.
  for (int i = 1; i < count && words != nullptr; ++i) {
    if (words[i] != nullptr && strncasecmp(words[i], sysopMaximumWord, 5) == 0) {
      // "/max=200" gives 200. A word without a positive number, such as "/MAX=abc", gives 0 and so
      // no limit; if the word occurs more than once, the last one counts.
      long value = std::atol(words[i] + 5);
      context_.sysopMaximum = value > 0 ? static_cast<uint32_t>(value) : 0;
    }
  }
  context_.baseDirectory = hostBaseDirectory();
  context_.systemDirectory = hostSystemDirectory();
  context_.packetId = ConfigLayout::text(hostConfigRecord(), ConfigLayout::qwkId);
  context_.user = hostUserNumber();
  context_.work.setBase(context_.baseDirectory.text());
}

int Door::run(int count, char **words) {
  char mode = 0;
  start(count, words, mode);
  if (context_.commandLine)
    DoorScreens::banner();
  else
    DoorScreens::mainMenu(packetCreated());
  context_.work.make();
  context_.work.empty();
  // Registered before any build or transfer, so that a hang-up during one of them still gets the
  // work directory removed and the pointers considered.
  HostRegisterHandler(HostCall::eventSessionEnd, &Door::sessionEnd, this);
  if (mode == 'D') {
    if (build())
      downloaded_ = Transfers::download(context_, scan_.messageCount());
  } else if (mode == 'U') {
    upload();
  } else {
    mainMenu();
  }
  end();
  return 0;
}

bool Door::packetCreated() const {
  return context_.work.holds(context_.packetFile(".QWK").text());
}

void Door::mainMenu() {
  for (;;) {
    int16_t key = HostWaitKey(mainKeys);
    HostPutChar(key);
    switch (key) {
    case 'P':
      if (build()) {
        HostPrintf("\x07"
                   "Download now? \x06[Y/n] \x03");
        // Enter counts as yes, matching the capital Y in the prompt; only N declines.
        if (HostWaitKey("YN\r") == 'N') {
          HostPrintf("No");
        } else {
          HostPrintf("Yes");
          downloaded_ = Transfers::download(context_, scan_.messageCount());
        }
      }
      break;
    case 'K':
      context_.work.empty();
      break;
    case 'D':
      // Set only on success, so a failed further attempt does not wipe out an earlier download.
      if (Transfers::download(context_, scan_.messageCount()))
        downloaded_ = true;
      break;
    case 'U':
      upload();
      break;
    case 'C':
      configMenu();
      break;
    case 'X':
      return;
    default:
      break;
    }
    // The work directory is looked at again after each command, so the notice about a created
    // packet follows a build, a kill or an upload.
    DoorScreens::mainMenu(packetCreated());
  }
}

void Door::configMenu() {
  for (;;) {
    // Loaded anew on every pass, so the menu shows the name that belongs to the current protocol
    // key, also after ProtocolMenu has run.
    OfferedProtocols protocols;
    protocols.load(context_.systemDirectory.text());
    DoorScreens::configMenu(ArchiverTable::row(context_.settings.archiver()).description,
                            protocols.nameOf(context_.settings.protocolKey()).text(),
                            context_.settings.maximumMessages(), context_.settings.qwke());
    int16_t key = HostWaitKey(configKeys);
    // Enter merely redraws the menu, so it is not echoed.
    if (key != '\r')
      HostPrintf("\x06%c\n", key);
    switch (key) {
    case '-':
      return;
    case 'P':
      ProtocolMenu::run(context_);
      break;
    case 'S':
      HostRunFunction(HostCall::functionSelectAreas, "");
      break;
    case 'G':
      HostRunFunction(HostCall::functionSelectAllAreas, "");
      break;
    case 'A':
      archiverMenu();
      break;
    case 'M':
      maximumInput();
      break;
    case 'E':
      context_.settings.setQwke(!context_.settings.qwke());
      break;
    default:
      break;
    }
  }
}

void Door::archiverMenu() {
  HostPrintf("\n\x0c\n\x02"
             "Available Archivers:\n\n");
  for (int i = 0; ArchiverTable::rows[i].description != nullptr; ++i)
    HostPrintf("    \x07[\x03%d\x07] \x06%s\n", i + 1, ArchiverTable::rows[i].description);
  HostPrintf("\n\x07Select Archiver: ");
  int16_t key = HostWaitKey(archiverKeys);
  HostPrintf("\x03%c", key);
  // Key 2 stores 2, the same 1-based number that ArchiverTable::row expects. Enter and Escape lie
  // outside the range and leave the setting alone. A new table row needs a larger count and
  // another digit in archiverKeys.
  if (key >= '1' && key <= '0' + ArchiverTable::count)
    context_.settings.setArchiver(static_cast<uint8_t>(key - '0'));
}

void Door::maximumInput() {
  HostPrintf("\n\n\x02Maximum # messages per area: ");
  // Filled with zeros, so a field left untouched reads as empty.
  char field[maximumDigits + 2] = {};
  HostInput(field, maximumDigits, HostCall::inputDigits);
  long value = std::atol(field);
  // Empty input and 0 keep the old maximum. Four digits end at 9999; the upper limit protects the
  // cast to 16 bits should maximumDigits grow.
  if (field[0] != 0 && value > 0 && value <= 0xFFFF)
    context_.settings.setMaximumMessages(static_cast<uint16_t>(value));
}

void Door::upload() {
  Transfers::uploadAndImport(context_);
  // Suppose a packet was built and the uploaded replies then reset area 3: without this step,
  // applyPointers would later move area 3 forward again and undo the reset.
  for (uint16_t area : context_.pointersSet)
    scan_.forgetLastRead(area);
  // Cleared so that a later upload does not make the scan forget these areas again, after a new
  // build has collected positions for them.
  context_.pointersSet.clear();
}

bool Door::build() {
  // A packet is always built from scratch: files of an earlier build or transfer would otherwise
  // be packed into the new archive beside it.
  context_.work.empty();
  scan_.setPacketId(context_.packetId);
  if (!scan_.run(context_.work.path(), context_.settings, context_.user, context_.commandLine,
                 context_.sysopMaximum))
    return false;
  if (scan_.messageCount() == 0) {
    // Nothing new: no packet is made and none is offered.
    context_.work.empty();
    HostPrintf("%s", noNewMail);
    return false;
  }
  bool qwke = context_.settings.qwke();
  ControlFile::writeDoorId(context_.work.path().text(), qwke);
  ControlFile control;
  const std::uint8_t *config = hostConfigRecord();
  control.bbsName = ConfigLayout::text(config, ConfigLayout::bbsName);
  control.location = ConfigLayout::text(config, ConfigLayout::location);
  control.phone = ConfigLayout::text(config, ConfigLayout::phone);
  control.sysopName = ConfigLayout::text(config, ConfigLayout::sysopName);
  control.packetId = context_.packetId;
  control.callerName = context_.settings.callerName();
  control.date = hostToday();
  control.time.setNow();
  // Taken from the finished scan, since CONTROL.DAT states how many messages the packet holds.
  control.messageCount = scan_.messageCount();
  // Lists every readable area, selected or not. It has to come before both writers below, which
  // take their areas from this list.
  control.listReadableAreas();
  control.write(context_.work.path().text());
  if (qwke)
    control.writeToReader(context_.work.path().text(), context_.settings);
  // Compression comes last, because the files to be packed must already be in the work directory.
  return Transfers::compress(context_);
}

void Door::end() {
  context_.work.remove();
  // If the host calls sessionEnd later on, pointersApplied_ keeps the pointers from being moved
  // twice.
  applyPointers();
}
