/*
 * Composes the descriptive text files of a packet in memory and writes them in text mode. The
 * caller fills the public fields and calls listReadableAreas first, because text and toReaderText
 * use whatever the object holds at that moment. The DOOR.ID functions are static, as their text
 * depends on the qwke flag alone.
 */
#include "qwk/ControlFile.h"

#include "common/DataFile.h"
#include "frame/HostServices.h"
#include "qwk/HostAreaRecord.h"

#include <cstdio>

namespace {

constexpr int lastArea = 1000;
constexpr uint16_t textBufferSize = 512;

void addLine(String &text, const char *line) {
  text.append(line);
  text.append('\n');
}

void addNumber(String &text, const char *format, long value) {
  // Large enough for the longest 64-bit number, 20 characters with its sign, and the closing zero.
  char line[32];
  std::snprintf(line, sizeof line, format, value);
  addLine(text, line);
}

bool writeTextFile(const String &path, const char *text) {
  DataFile file;
  if (!file.open(path.text(), DataFile::modeCreate | DataFile::modeText, textBufferSize))
    return false;
  bool written = file.writeText(text);
  file.close();
  return written;
}

} // namespace

String ControlFile::text() const {
  String upperName(callerName);
  upperName.toUpper();
  String text;
  addLine(text, bbsName.text());
  addLine(text, location.text());
  addLine(text, phone.text());
  addLine(text, sysopName.text());
  addLine(text, (String("00000,") + packetId).text());
  addLine(text, (date.format("MM-DD-CCYY") + "," + time.format("HH:MM") + ":00").text());
  addLine(text, upperName.text());
  addLine(text, "");
  addLine(text, "0");
  addNumber(text, "%ld", messageCount);
  // The size is made signed before 1 is taken off: three areas give 2, and an empty list gives -1
  // instead of wrapping round to a huge unsigned number.
  addNumber(text, "%ld", static_cast<long>(areas.size()) - 1);
  for (const Area &area : areas) {
    addNumber(text, "%ld", area.number);
    addLine(text, area.shortName.text());
  }
  addLine(text, "");
  addLine(text, "");
  addLine(text, "");
  return text;
}

void ControlFile::listReadableAreas() {
  // Emptied first, so that a second call does not list the areas twice.
  areas.clear();
  HostAreaRecord record;
  int highest = HostAreaCount();
  for (int area = 1; area <= lastArea && area <= highest; ++area) {
    if (!record.read(static_cast<int16_t>(area)))
      continue;
    if (HostCheckAccess(record.readAccess()) == 0)
      continue;
    // The host's own number is kept, so skipped areas leave gaps in the numbering.
    areas.push_back({area, record.shortName()});
  }
}

bool ControlFile::write(const char *workDirectory) const {
  return writeTextFile(String(workDirectory) + controlName, text().text());
}

const char *ControlFile::doorIdText(bool qwke) {
  // The two texts differ only in the line for RESET; a change to any other line has to be made in
  // both.
  if (qwke)
    return "DOOR = Talvenix\nVERSION = 2.00\nSYSTEM = Talvenix\nCONTROLNAME = TALVENIX\n"
           "CONTROLTYPE = ADD\nCONTROLTYPE = DROP\nCONTROLTYPE = RESET\nMIXEDCASE = YES\n"
           "FIDOTAG = YES\n";
  return "DOOR = Talvenix\nVERSION = 2.00\nSYSTEM = Talvenix\nCONTROLNAME = TALVENIX\n"
         "CONTROLTYPE = ADD\nCONTROLTYPE = DROP\nMIXEDCASE = YES\nFIDOTAG = YES\n";
}

bool ControlFile::writeDoorId(const char *workDirectory, bool qwke) {
  return writeTextFile(String(workDirectory) + doorIdName, doorIdText(qwke));
}

String ControlFile::toReaderText(const DoorSettings &settings) const {
  String text;
  for (const Area &area : areas) {
    // The longest line, "AREA 1000 a", takes 11 characters.
    char line[32];
    std::snprintf(line, sizeof line, "AREA %d%s", area.number,
                  settings.isSelected(area.number) ? " a" : "");
    addLine(text, line);
  }
  return text;
}

bool ControlFile::writeToReader(const char *workDirectory, const DoorSettings &settings) const {
  return writeTextFile(String(workDirectory) + toReaderName, toReaderText(settings).text());
}
