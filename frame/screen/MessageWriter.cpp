/*
 * Posts messages to an area through the host, either written by the user at the screen or taken
 * from a ready file. writeMessage prompts for what its arguments leave out, writes the info file,
 * runs the editor and posts if a text file exists afterwards. postFile prompts for nothing and
 * joins header, file and footers in memory. Both refuse an undefined area before doing anything
 * else.
 */
#include "frame/screen/MessageWriter.h"

#include <string>

#include "common/DataFile.h"
#include "common/DosPath.h"
#include "common/LittleEndian.h"
#include "frame/HostServices.h"
#include "frame/screen/LibraryError.h"

namespace {

constexpr char enterKey[] = "\r";
constexpr std::uint16_t fileBufferSize = 4096;

// The area record, or false when the host does not know the number.
bool readAreaRecord(int area, std::uint8_t *record) {
  return HostReadArea(static_cast<std::int16_t>(area), record) != 0;
}

String nameOf(const std::uint8_t *record) {
  return String(AreaLayout::name.get(record).c_str());
}

// At most length characters of a text (null: empty).
String cut(const char *text, int length) {
  String result(text);
  return result.length() > length ? result.substring(0, length) : result;
}

// A field the caller types: HostInput in text mode, at most length characters.
String typed(int length) {
  // The extra byte holds the NUL, and the zero fill makes the result empty if the host stores
  // nothing.
  std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
  HostInput(buffer.data(), static_cast<std::int16_t>(length), 0);
  return String(buffer.c_str());
}

bool undefinedArea(int area) {
  if (areaExists(area))
    return false;
  libraryError("Area %d seems to be undefined!", area);
  return true;
}

} // namespace

bool areaExists(int area) {
  std::uint8_t record[AreaLayout::bufferSize] = {};
  if (!readAreaRecord(area, record))
    return false;
  // The record must carry the number asked for; together with the name test below, this rejects a
  // zeroed or foreign record even when the host reports success.
  if (AreaLayout::number.get(record) != area)
    return false;
  return AreaLayout::name.length(record) != 0;
}

String messageAreaName(int area) {
  std::uint8_t record[AreaLayout::bufferSize] = {};
  if (!readAreaRecord(area, record))
    return String();
  return nameOf(record);
}

// Writes six lines: sender, recipient, subject, message count, area name and YES or NO. Null texts
// become empty lines, so each value keeps its line position. An area the host cannot read leaves
// the file untouched.
void writeMessageInfo(const char *from, const char *to, const char *subject, int area,
                      int isPrivate) {
  std::uint8_t record[AreaLayout::bufferSize] = {};
  if (!readAreaRecord(area, record))
    return;
  DataFile file;
  if (!file.open(messageInfoFile, DataFile::modeWrite | DataFile::modeCreate | DataFile::modeText,
                 fileBufferSize)) {
    libraryError("Can't create the %s file!", messageInfoFile);
    return;
  }
  // Text mode puts the carriage return before every line feed.
  file.printf("%s\n%s\n%s\n%ld\n%s\n%s\n", from != nullptr ? from : "", to != nullptr ? to : "",
              subject != nullptr ? subject : "",
              static_cast<long>(HostMessageCount(static_cast<std::int16_t>(area))),
              nameOf(record).text(), isPrivate == messagePrivate ? "YES" : "NO");
  file.close();
}

bool writeMessage(const char *from, const char *to, int isPrivate, const char *subject, int area) {
  if (undefinedArea(area))
    return false;
  std::uint8_t record[AreaLayout::bufferSize] = {};
  // The result can be ignored because undefinedArea has just read the same record successfully.
  readAreaRecord(area, record);
  HostPrintf("\x0c\x07Write a message \x06[%s]\n\x07", nameOf(record).text());
  HostPrintf("%s", String('\xc4', 15).text());

  HostPrintf("\n\n\x06Write to : ");
  String recipient;
  if (to != nullptr) {
    recipient = cut(to, suppliedRecipientLength);
    HostPrintf("\x03%s", recipient.text());
  } else {
    recipient = typed(typedRecipientLength);
  }

  HostPrintf("\n\n\x06Subject  : ");
  String title;
  if (subject != nullptr) {
    title = cut(subject, suppliedSubjectLength);
    HostPrintf("\x03%s", title.text());
  } else {
    title = typed(typedSubjectLength);
  }
  // An empty subject, typed or supplied, cancels here, before the info file is written or the
  // editor starts. An empty recipient does not cancel.
  if (title.isEmpty())
    return false;

  HostPrintf("\n\n\x06private message? ");
  int privateFlag = messagePublic;
  if (isPrivate == messageAskPrivate) {
    privateFlag = HostAskYesNo(0) == 1 ? messagePrivate : messagePublic;
  } else {
    // Any supplied value other than messagePrivate counts as public, and the choice is shown where
    // the answer would have been typed.
    privateFlag = isPrivate == messagePrivate ? messagePrivate : messagePublic;
    HostPrintf("\x07%s", privateFlag == messagePrivate ? "YES" : "NO");
  }

  writeMessageInfo(from, recipient.text(), title.text(), area, privateFlag);
  HostRunEditor();

  bool posted = false;
  // The existence of the text file is the sign that the editor saved something; without it nothing
  // is posted and the function returns false.
  if (DosPath::exists(messageTextFile)) {
    HostPrintf("\n\n\n\x07Saving message");
    if (HostPostMessage(from, recipient.text(), title.text(), static_cast<std::int16_t>(area),
                        static_cast<std::int16_t>(privateFlag)) == -1) {
      HostPrintf("...\x11 ERROR!\n");
    } else {
      HostPrintf("\x03 %ld\x07... \x06Ok!\n", HostMessageCount(static_cast<std::int16_t>(area)));
      posted = true;
    }
    // The host has taken the text; a stale file would pass the next unsaved edit as saved.
    DosPath::removeFile(messageTextFile);
  }
  HostPrintf("\n\n\n\x07Press \x04[ENTER]\x07 to continue.");
  HostWaitKey(enterKey);
  return posted;
}

bool postFile(const char *fileName, int area, const char *from, const char *to, const char *subject,
              int isPrivate, const char *header, const char *footer1, const char *footer2) {
  if (undefinedArea(area))
    return false;
  DataFile file;
  if (fileName == nullptr ||
      !file.open(fileName, DataFile::modeRead | DataFile::modeText, fileBufferSize)) {
    libraryError("Can't open the %s file!", fileName != nullptr ? fileName : "");
    return false;
  }
  // Built in a std::string: a file may hold more than a String's 64 KB.
  std::string text = "\n";
  // With header H, a file holding the line a, and footer F, the text is: empty line, H, empty
  // line, a, empty line, F.
  if (header != nullptr) {
    text += header;
    text += "\n\n";
  }
  for (;;) {
    String line = file.readLine();
    // An empty String means end of file, so a blank line must arrive with its line feed; none is
    // added when lines are joined.
    if (line.isEmpty())
      break;
    text += line.text();
  }
  text += "\n";
  if (footer1 != nullptr) {
    text += footer1;
    text += "\n";
  }
  if (footer2 != nullptr) {
    text += footer2;
    text += "\n";
  }
  file.close();
  // HostPostMessage has no parameter for the text, so the host must be given it first.
  HostSetMessageText(text.c_str());
  HostPostMessage(from, to, subject, static_cast<std::int16_t>(area),
                  static_cast<std::int16_t>(isPrivate));
  return true;
}
