/*
 * Writes the QWKE sections, each built whole in text_ and then sent to the file in one call;
 * without an open file nothing is written.
 */
#include "qwk/HeadersFile.h"

#include <cstdio>

namespace {
constexpr uint16_t writeBuffer = 4096;
constexpr uint32_t blockSize = 128;
} // namespace

std::string HeadersFile::messageId(int area, int32_t number) const {
  char id[96];
  // Cutting the packet id to 64 characters keeps the longest id at 90 characters, which fits the
  // buffer.
  std::snprintf(id, sizeof id, "<%ld.%d@%.64s>", static_cast<long>(number), area,
                packetId_.c_str());
  return id;
}

void HeadersFile::add(uint32_t headerBlock, int area, int32_t number, int32_t reference,
                      const LongHeaders::Values &values) {
  if (!file_.isOpen())
    return;
  char section[24];
  // Blocks count from 1, so header block 2 starts at byte 128 and gives [80].
  std::snprintf(section, sizeof section, "[%lx]\n",
                static_cast<unsigned long>((headerBlock - 1) * blockSize));
  text_ = section;
  addLine("Message-ID: ", messageId(area, number).c_str());
  if (reference != 0)
    addLine("In-Reply-To: ", messageId(area, reference).c_str());
  addLine("To: ", values.to.text());
  addLine("From: ", values.from.text());
  addLine("Subject: ", values.subject.text());
  file_.writeText(text_.c_str());
}

void HeadersFile::addLine(const char *label, const char *value) {
  text_ += label;
  text_ += value;
  text_ += '\n';
}

bool HeadersFile::open(const String &workDirectory) {
  // Lets the same object start a new file for another packet.
  file_.close();
  return file_.open((workDirectory + fileName).text(), DataFile::modeCreate | DataFile::modeText,
                    writeBuffer);
}
