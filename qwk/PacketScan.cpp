/*
 * Builds the files of a QWK packet in the work directory. run walks the selected areas the caller
 * may read, writes every message it takes as a header block and text blocks, and records the
 * header's block number in the area's index, and in the personal index if the message is to the
 * caller. With QWKE on, whole names and subjects go into the body and to headers_ as well. run
 * only collects the last id of each area in lastRead_; applyLastRead hands these to the host
 * later, and forgetLastRead can take an area out before that.
 */
#include "qwk/PacketScan.h"

#include "common/DataFile.h"
#include "frame/HostServices.h"
#include "qwk/FieldText.h"
#include "qwk/HostAreaRecord.h"
#include "qwk/HostMessageRecord.h"
#include "qwk/LongHeaders.h"
#include "qwk/MbfNumber.h"
#include "qwk/PacketBody.h"
#include "qwk/PacketHeader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint16_t messagesBuffer = 16384;
constexpr uint16_t indexBuffer = 1024;
constexpr uint16_t personalBuffer = 512;
constexpr int lastArea = 1000;
// One byte more than the longest body, for the closing zero.
constexpr int textBufferSize = PacketBody::maximumText + 1;
// The target also holds the long head lines (three values of at most 255 characters with their
// labels) and the padding of the last block.
constexpr int targetBufferSize = textBufferSize + 3 * 266 + PacketBody::blockSize;
constexpr int wholeFieldSize = 256;
constexpr const char spinnerCharacters[] = "|/-\\";
constexpr uint16_t binaryCreate = DataFile::modeCreate | DataFile::modeWrite;

// One file of index records, created on its first record; when that fails the records are
// dropped.
class IndexFile {
public:
  IndexFile(const String &path, uint16_t bufferSize) : path_(path), bufferSize_(bufferSize) {}
  void append(const uint8_t *record) {
    // Remembers the attempt, not its success, so a failed open is not repeated for every record.
    if (!tried_) {
      tried_ = true;
      file_.open(path_.text(), binaryCreate, bufferSize_);
    }
    if (file_.isOpen())
      file_.write(record, PacketScan::indexRecordSize);
  }
  void close() { file_.close(); }

private:
  String path_;
  uint16_t bufferSize_;
  bool tried_ = false;
  DataFile file_;
};

// A field of the message whole: the record's text, or the host's when the record's is full and
// may have been cut. Control characters become blanks, so that a value stays one line.
String wholeField(const HostMessageRecord &message, const char *field, int width, int16_t which) {
  String value = fieldText(reinterpret_cast<const uint8_t *>(field), width);
  // A text that leaves at most one byte of the field free may have been cut, so only then is the
  // host asked. Its answer is used only when longer than the text at hand.
  if (value.length() >= width - 1) {
    char whole[wholeFieldSize] = {};
    if (HostMessageField(message.bytes(), which, whole, wholeFieldSize) > value.length())
      value = whole;
  }
  for (int i = 0; i < value.length(); ++i)
    if (static_cast<unsigned char>(value[i]) < ' ')
      value.remove(i, 1).insert(i, " ");
  return value;
}

} // namespace

String PacketScan::indexName(const String &workDirectory, int area) {
  char name[16];
  // Area 7 gives 007.NDX and area 1000 gives 1000.NDX.
  std::snprintf(name, sizeof name, "%03d.NDX", area);
  return workDirectory + name;
}

void PacketScan::indexRecord(uint32_t block, uint8_t *record) {
  MbfNumber::fromWhole(block, record);
  // The byte after the four of the number is set too, so the caller's record needs room for five.
  record[MbfNumber::size] = 0;
}

bool PacketScan::spin() {
  // The backspace goes over the previous character, so something must already stand there: run
  // prints a star before the first call.
  HostPutChar(8);
  HostPutChar(spinnerCharacters[spinner_++ % 4]);
  HostPutChar(-1);
  int16_t key = HostPollKey();
  return key == 'S' || key == 's';
}

bool PacketScan::run(const String &workDirectory, const DoorSettings &settings, int32_t user,
                     bool commandLine, uint32_t sysopMaximum) {
  // Cleared before anything can fail, so the pointers of an earlier run cannot be applied after
  // this one.
  lastRead_.clear();
  DataFile messages;
  if (!messages.open((workDirectory + messagesName).text(), binaryCreate, messagesBuffer))
    return false;
  uint8_t producer[PacketHeader::blockSize];
  std::memset(producer, ' ', sizeof producer);
  std::memcpy(producer, producerText, std::strlen(producerText));
  messages.write(producer, sizeof producer);
  // Blocks count from 1 and the producer text fills block 1, so the first message header is block
  // 2.
  uint32_t nextBlock = 2;

  HostPrintf("%s", commandLine ? "\n\x07" : "\n\x0c\n\x07");
  HostPrintf("\x03  Message Area                        Total   New   To You\n");
  HostPrintf("\x07%s\n", String('\xC4', 60).text());

  std::unique_ptr<char[]> source(new (std::nothrow) char[textBufferSize]);
  std::unique_ptr<char[]> target(new (std::nothrow) char[targetBufferSize]);
  if (!source || !target) {
    // Without the text buffers only an empty packet can be made.
    messages.close();
    return true;
  }
  messageCount_ = 0;

  String caller = settings.callerName();
  uint16_t maximum = settings.maximumMessages();
  bool qwke = settings.qwke();
  if (qwke)
    headers_.open(workDirectory);
  // A limit of 0 becomes 65535, and the sysop's maximum can only lower it: 500 with a maximum of
  // 200 gives 200, with 0 it stays 500.
  uint32_t packetLimit = settings.packetLimit() != 0 ? settings.packetLimit() : 0xFFFFu;
  if (sysopMaximum != 0 && sysopMaximum < packetLimit)
    packetLimit = sysopMaximum;
  // Lives outside the area loop because it gathers messages from all areas.
  IndexFile personal(workDirectory + personalName, personalBuffer);
  HostAreaRecord area;
  HostMessageRecord message;
  bool stopped = false;
  for (int number = 1; number <= lastArea && !stopped; ++number) {
    int16_t areaNumber = static_cast<int16_t>(number);
    // The order matters: the host is asked only about selected areas, and the access check needs
    // the record that read has just filled.
    if (!settings.isSelected(number) || !area.read(areaNumber) ||
        HostCheckAccess(area.readAccess()) == 0)
      continue;
    HostPrintf("\x05%-35.35s  ", area.name().text());
    int32_t lastRead = HostGetLastRead(areaNumber, user);
    int32_t highest = HostHighestMessage(areaNumber);
    int32_t total = HostMessageCount(areaNumber);
    HostPrintf("\x06%5ld  \x01*", total);
    if (lastRead >= highest) {
      HostPrintf("\x08\x07    0      0\n");
      continue;
    }
    int32_t newCount = 0;
    int32_t personalCount = 0;
    int32_t lastId = 0;
    IndexFile index(indexName(workDirectory, number), indexBuffer);
    // Starts right after the caller's last read message, so older ones are not fetched.
    for (bool read = message.readFirst(areaNumber, lastRead + 1); read;
         read = message.readNext(areaNumber)) {
      bool toCaller = message.isTo(caller);
      // Private mail for others is passed over unless the caller has sysop access to the area. The
      // key is still polled, so a long run of such messages can be stopped too.
      if (message.isPrivate() && !toCaller && HostCheckAccess(area.sysopAccess()) == 0) {
        if (spin()) {
          stopped = true;
          break;
        }
        continue;
      }
      PacketHeader header;
      header.setStatus(message.isPrivate(), message.isReceived());
      header.setNumber(message.number());
      header.setDate(message.date());
      header.setTime(message.hour(), message.minute());
      header.setTo(message.toField());
      header.setFrom(message.fromField());
      header.setSubject(message.subjectField());
      int32_t reference = message.replyTo();
      header.setReference(reference);

      LongHeaders::Values whole;
      String headLines;
      if (qwke) {
        whole.to = wholeField(message, message.toField(), HostMessageRecord::personWidth,
                              HostCall::fieldTo);
        whole.from = wholeField(message, message.fromField(), HostMessageRecord::personWidth,
                                HostCall::fieldFrom);
        whole.subject = wholeField(message, message.subjectField(), HostMessageRecord::subjectWidth,
                                   HostCall::fieldSubject);
        headLines = LongHeaders::packetLines(whole);
        // Must come before nextBlock is advanced, since the section is named by this message's own
        // header block.
        headers_.add(nextBlock, number, message.number(), reference, whole);
      }
      std::memcpy(target.get(), headLines.text(), static_cast<size_t>(headLines.length()));

      // The first zero gives an empty body if the host writes nothing, and the one after the call
      // bounds strlen.
      source[0] = 0;
      HostMessageText(message.bytes(), source.get(), PacketBody::maximumText);
      source[PacketBody::maximumText] = 0;
      int length = headLines.length() +
                   PacketBody::convert(source.get(), static_cast<int>(std::strlen(source.get())),
                                       target.get() + headLines.length());
      int textBlocks = PacketBody::textBlocks(length);
      // convert pads the body as if it began a block, which is not enough after head lines. With
      // 100 bytes of them and a body of 128 it adds nothing, yet the 228 bytes need 28 blanks to
      // fill 2 blocks.
      std::memset(target.get() + length, ' ',
                  static_cast<size_t>(textBlocks * PacketBody::blockSize - length));
      header.setBlockCount(PacketBody::blockCount(length));

      uint8_t record[indexRecordSize];
      indexRecord(nextBlock, record);
      index.append(record);
      if (toCaller) {
        personal.append(record);
        ++personalCount;
      }

      ++messageCount_;
      header.setArea(static_cast<uint16_t>(number));
      // The cast loses nothing, because the scan stops at a packet limit of at most 65535.
      header.setPacketNumber(static_cast<uint16_t>(messageCount_));
      messages.write(header.bytes(), PacketHeader::blockSize);
      messages.write(target.get(), static_cast<uint16_t>(textBlocks * PacketBody::blockSize));
      // Steps over the header and its text: a text of 300 bytes takes 3 blocks, so block 2 is
      // followed by a header at block 6.
      nextBlock += 1 + textBlocks;

      ++newCount;
      lastId = message.id();
      // Checked after the message is written and counted, so a stop never leaves half a message.
      // The break leaves only the inner loop: the area's pointer, index and totals are still
      // finished before stopped ends the outer one.
      if (spin() || messageCount_ >= packetLimit) {
        stopped = true;
        break;
      }
      if (newCount >= maximum)
        break;
    }
    // An area where every message was passed over gets no entry, so its pointer stays where it
    // was.
    if (newCount > 0)
      lastRead_.push_back({static_cast<uint16_t>(number), lastId});
    index.close();
    // The backspace removes the last spinner character before the totals are printed.
    HostPrintf("\x08\x07%5ld  %c%5ld\n", newCount, personalCount > 0 ? 1 : 7, personalCount);
  }
  personal.close();
  messages.close();
  headers_.close();
  return true;
}

void PacketScan::forgetLastRead(int area) {
  // The host's pointer for this area then stays unchanged, and its messages count as new in the
  // next scan.
  std::erase_if(lastRead_, [area](const LastRead &entry) { return entry.area == area; });
}

void PacketScan::applyLastRead(int32_t user) const {
  HostPrintf("\x07\n\nUpdating lastread pointers...");
  // Areas that run did not reach have no entry and keep their pointers.
  for (const LastRead &entry : lastRead_)
    HostSetLastRead(static_cast<int16_t>(entry.area), user, entry.id);
  HostPrintf("\x02"
             "Done\n\n");
}
