#include "qwk/ReplyImport.h"

#include "common/DataFile.h"
#include "frame/HostServices.h"
#include "qwk/AreaControl.h"
#include "qwk/ControlFile.h"
#include "qwk/HostAreaRecord.h"
#include "qwk/LongHeaders.h"
#include "qwk/PacketBody.h"
#include "qwk/PacketHeader.h"
#include "qwk/ReplyHeader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace ReplyImport {

namespace {

constexpr uint16_t readBuffer = 2048;
constexpr int blockSize = PacketHeader::blockSize;

// Reads the text blocks of a reply: each block up to its first zero byte; a block that cannot be
// read whole ends the text. Trailing blanks, tabs and line feeds go, and every 0xE3 becomes a line
// feed.
String readBody(DataFile &file, int textBlocks) {
  std::string text;
  uint8_t block[blockSize];
  for (int i = 0; i < textBlocks; ++i) {
    if (file.read(block, blockSize) != blockSize)
      break;
    int length = 0;
    while (length < blockSize && block[length] != 0)
      ++length;
    text.append(reinterpret_cast<const char *>(block), static_cast<size_t>(length));
  }
  String body(text.c_str()); // no zero byte inside: each block was cut at its first
  body.trimRight();
  char lineEnd[2] = {static_cast<char>(PacketBody::lineEnd), 0};
  body.replace(lineEnd, "\n");
  return body;
}

// Whether the file begins with the whole packet id, ignoring letter case: the id followed by a
// blank, a control byte or the end of the file (so TVXDEMO2 is not TVXDEMO).
bool startsWithId(DataFile &file, const String &id) {
  for (int i = 0; i < id.length(); ++i) {
    int c = file.getChar();
    if (c < 0 || std::tolower(c) != std::tolower(static_cast<unsigned char>(id[i])))
      return false;
  }
  int after = file.getChar();
  return after < 0 || after <= ' ';
}

// Areas run from 1 to 1000; 0 and numbers beyond the host's range are unknown.
bool readKnownArea(HostAreaRecord &area, int32_t number) {
  return number > 0 && number <= 0x7FFF && area.read(static_cast<int16_t>(number));
}

bool isPrivateReply(uint8_t kind, const ReplyHeader &header) {
  if (kind == HostAreaRecord::kindPrivateOnly)
    return true;
  if (kind == HostAreaRecord::kindPrivateOnRequest)
    return header.asksPrivate();
  return false;
}

} // namespace

void run(DoorContext &door) {
  HostPrintf("\n\n\x07Unpacking reply packet...\n\n");
  DataFile file;
  String path = door.work.file(door.packetFile(".MSG").text());
  if (!file.open(path.text(), DataFile::modeRead, readBuffer)) {
    HostPrintf("\x01Mail packet not found!\n\n\x07Press [\x03"
               "Enter\x07] to continue.\t");
    return;
  }
  if (!startsWithId(file, door.packetId)) {
    HostLog(1, "QWK: Invalid mail packet uploaded");
    HostPrintf("\x01Invalid mail packet!\n\n\x07Press [\x03"
               "Enter\x07] to continue.\t");
    file.close();
    return;
  }

  // A reply packet with TODOOR.EXT comes from a reader that speaks QWKE: the caller gets it from
  // now on.
  if (!door.settings.qwke() && door.work.holds(AreaControl::toDoorName)) {
    door.settings.setQwke(true);
    HostLog(1, "QWK: QWKE turned on (the reply packet holds %s)", AreaControl::toDoorName);
  }
  bool qwke = door.settings.qwke();
  // RESET is announced in DOOR.ID of QWKE packets only.
  AreaControl control(door, qwke);

  String caller = door.settings.callerName();
  file.seek(blockSize, 0);
  int counter = 1;
  HostAreaRecord area;
  uint8_t block[blockSize];
  while (file.read(block, blockSize) == blockSize) {
    ReplyHeader header(block);
    if (!header.isIntact()) {
      HostLog(1, "QWK: Bad (scrambled) reply packet");
      HostPrintf("\x01"
                 "Bad reply packet!\n");
      break;
    }
    int textBlocks = header.textBlocks();
    if (textBlocks < 1 || textBlocks > ReplyHeader::largestTextBlocks)
      break;
    LongHeaders::Values values{header.to(), header.from(), header.subject()};
    uint16_t areaNumber = header.area();
    String body = readBody(file, textBlocks);
    if (qwke)
      LongHeaders::takeFromBody(body, values);
    String subject = values.subject;
    String from = values.from;
    String to = values.to;

    HostPrintf("\x06Msg #\x03%-3d\x06 : ", counter);
    // A reader that leaves the binary conference blank gives it in ASCII at offset 1.
    if (!readKnownArea(area, areaNumber) && readKnownArea(area, header.asciiArea()))
      areaNumber = static_cast<uint16_t>(header.asciiArea());
    if (!readKnownArea(area, areaNumber)) {
      HostPrintf("\x01Unknown area %d!\n", areaNumber);
      HostLog(0, "QWK: Unknown area %d in reply packet", areaNumber);
      continue;
    }
    // Replies to the door's control name are commands for the area, not mail: they need read
    // access to the area, not write access.
    if (to == ControlFile::doorControlName) {
      AreaControl::Command command;
      if (!control.command(subject, command)) {
        HostPrintf("\x01"
                   "Control message (not supported yet)\n");
        continue;
      }
      HostPrintf("\x07"
                 "Control message \x03%s\x07 (Area \x03%d\x07)\n",
                 subject.text(), areaNumber);
      long count = -1;
      if (command == AreaControl::Command::reset && body.length() > 0 && body[0] >= '0' &&
          body[0] <= '9')
        count = std::min(std::strtol(body.text(), nullptr, 10), 0x7FFFFFFFL);
      control.apply(command, areaNumber, static_cast<int32_t>(count));
      ++counter;
      continue;
    }
    if (HostCheckAccess(area.writeAccess()) == 0) {
      HostPrintf("\x01No write access in area %d (%s) !\n", areaNumber, area.name().text());
      continue;
    }
    bool isPrivate = isPrivateReply(area.kind(), header);
    HostSetMessageText(body.text());
    from = ReplyHeader::nameCase(from);
    to = ReplyHeader::nameCase(to);
    // Replies are always posted under the uploading caller's own name.
    if (!(from == caller))
      from = caller;
    // The thread: the message replied to, when the area holds one of that number.
    int32_t reference = header.reference();
    HostSetReplyTo(reference <= HostHighestMessage(static_cast<int16_t>(areaNumber)) ? reference
                                                                                     : 0);
    // A reply uploaded before (the same packet again) is not posted twice.
    bool checksDuplicates = HostRunFunction(HostCall::functionSkipDuplicatePost, "") == 0;
    int16_t posted = HostPostMessage(from.text(), to.text(), subject.text(),
                                     static_cast<int16_t>(areaNumber), isPrivate ? 1 : 0);
    if (checksDuplicates && posted == HostCall::postDuplicate) {
      HostPrintf("\x01"
                 "Already posted, skipped: to '%s' in area %d\n",
                 to.text(), areaNumber);
      HostLog(0, "QWK: Duplicate msg to '%s' in area %d skipped", to.text(), areaNumber);
      continue;
    }
    if (posted == -1) {
      HostPrintf("\x01"
                 "Could not post the message to '%s' in area %d!\n",
                 to.text(), areaNumber);
      HostLog(0, "QWK: Could not post msg to '%s' in area %d", to.text(), areaNumber);
      continue;
    }
    HostPrintf("\x07To '\x03%s\x07' (Area \x03%s\x07)%s\n", to.text(), area.name().text(),
               isPrivate ? " (\x02PVT\x07)" : "");
    HostLog(0, "QWK: Msg to '%s' in area %d%s", to.text(), areaNumber, isPrivate ? " (PVT)" : "");
    ++counter;
  }
  file.close();
  control.readToDoor();
  control.report();
  HostPrintf("\n\x07Press [\x03"
             "Enter\x07] to continue.\t");
}

} // namespace ReplyImport
