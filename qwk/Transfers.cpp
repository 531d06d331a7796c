/*
 * Moves packets between the work directory and the caller. Archivers run through batch files, and
 * the protocol key from the settings goes into the host's transfer call. Going out, compress has
 * to leave the .QWK archive before download can send it. Coming in, uploadAndImport clears the
 * directory, receives the .REP archive, has decompress unpack it and hands over to ReplyImport.
 */
#include "qwk/Transfers.h"

#include "common/DataFile.h"
#include "common/DosPath.h"
#include "frame/HostServices.h"
#include "qwk/ArchiverTable.h"
#include "qwk/BatchFile.h"
#include "qwk/ReplyImport.h"

namespace Transfers {

namespace {
constexpr const char *pressEnter = "\n\n\x07Press [\x03"
                                   "Enter\x07] to continue.\t";
} // namespace

bool compress(DoorContext &door) {
  const ArchiverEntry &archiver = ArchiverTable::row(door.settings.archiver());
  String archive = door.packetFile(".QWK");
  String command = BatchFile::command(archiver.packCommand, archive.text(), "*.*");
  HostPrintf("\n\x06"
             "Compressing mail packet...");
  // The result of the run is not looked at here: the archive's presence in the work directory
  // decides.
  BatchFile::run(door.baseDirectory.text(), BatchFile::packName, door.work.path().text(),
                 command.text());
  if (door.work.holds(archive.text())) {
    HostPrintf("\x03"
               "Done.\n\n");
    return true;
  }
  HostLog(0, "QWK: Error compressing mail!");
  HostPrintf("\x01"
             "Error!");
  HostPrintf("%s", pressEnter);
  return false;
}

bool download(DoorContext &door, uint32_t messageCount) {
  String archive = door.packetFile(".QWK");
  if (!door.work.holds(archive.text())) {
    HostPrintf("\n\n\x01No mail packet has been created yet!\x07\n\nPress [\x03"
               "Enter\x07] to continue.\t");
    return false;
  }
  // A log left by an earlier transfer must not speak for this one.
  String log = door.work.file(logName);
  DosPath::removeFile(log.text());
  // Stays false on every way out except the one where the log starts with 'D'.
  door.downloadConfirmed = false;
  HostPrintf("\x07\n\nStarting download...");
  const char *work = door.work.path().text();
  // The format puts no backslash after the path, so WorkDirectory::make must have run and added
  // it. The name after /L= has to match logName, because that log is read below.
  HostRunFunction(HostCall::functionDownload,
                  FormatText("/F=%s%s.QWK /N /I /T /D /K=%c /Q /L=%s_QWK.LOG", work,
                             door.packetId.text(), door.settings.protocolKey(), work));
  DataFile file;
  if (!file.open(log.text(), DataFile::modeRead))
    return false;
  int first = file.getChar();
  file.close();
  if (first == 'D') {
    door.downloadConfirmed = true;
    HostLog(1, "QWK: Packet downloaded (%lu msgs)", messageCount);
    HostPrintf("\n\n\x06"
               "Download successful!%s",
               pressEnter);
    return true;
  }
  HostPrintf("\n\n\x06Packet not downloaded.%s", pressEnter);
  return false;
}

bool decompress(DoorContext &door) {
  String reply = door.work.file(door.packetFile(".REP").text());
  int row = ArchiverTable::recognise(reply.text());
  // Row 0 has to be caught here: ArchiverTable::row answers it with the PkZip entry, so an unknown
  // archive would be unpacked with that command.
  if (row == 0) {
    HostLog(1, "QWK: Unknown archive type uploaded");
    HostPrintf("\n\x06Unknown archive type!%s", pressEnter);
    return false;
  }
  String command = BatchFile::command(ArchiverTable::row(row).unpackCommand, reply.text(), "");
  HostPrintf("\n\x06"
             "Decompressing mail packet...");
  if (BatchFile::run(door.baseDirectory.text(), BatchFile::unpackName, door.work.path().text(),
                     command.text()) != 0) {
    // The host refused or could not unpack it and has told the caller why; nothing of it stays.
    HostLog(1, "QWK: Reply packet not unpacked");
    door.work.empty();
    // Steps over the first of the two line feeds that open pressEnter.
    HostPrintf("%s", pressEnter + 1);
    return false;
  }
  HostPrintf("\x03"
             "Done.");
  return true;
}

void uploadAndImport(DoorContext &door) {
  // Emptied before the transfer, so that a .REP file left from an earlier upload is not taken for
  // this one. A packet built earlier goes too.
  door.work.empty();
  HostPrintf("\n\x03"
             "Begin Upload Now...");
  HostRunFunction(
      HostCall::functionUpload,
      FormatText("%s /N /I /T /D /Q /K=%c", door.work.path().text(), door.settings.protocolKey()));
  if (!door.work.holds(door.packetFile(".REP").text())) {
    HostPrintf("\n\n\x01No valid mail packet has been received!\x07\n\nPress [\x03"
               "Enter\x07] to continue.\t");
    return;
  }
  // A packet that did not unpack is not imported: its reason has been shown.
  if (decompress(door))
    ReplyImport::run(door);
}

} // namespace Transfers
