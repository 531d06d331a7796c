#include "qwk/HeadersFile.h"

#include "common/DataFile.h"

#include <cstdio>

namespace {
constexpr uint16_t writeBuffer = 4096;
constexpr uint32_t blockSize = 128;
} // namespace

std::string HeadersFile::messageId(int area, int32_t number) const {
  char id[96];
  std::snprintf(id, sizeof id, "<%ld.%d@%.64s>", static_cast<long>(number), area,
                packetId_.c_str());
  return id;
}

void HeadersFile::add(uint32_t headerBlock, int area, int32_t number, int32_t reference,
                      const LongHeaders::Values &values) {
  char section[24];
  std::snprintf(section, sizeof section, "[%lx]\n",
                static_cast<unsigned long>((headerBlock - 1) * blockSize));
  text_ += section;
  addLine("Message-ID: ", messageId(area, number).c_str());
  if (reference != 0)
    addLine("In-Reply-To: ", messageId(area, reference).c_str());
  addLine("To: ", values.to.text());
  addLine("From: ", values.from.text());
  addLine("Subject: ", values.subject.text());
}

void HeadersFile::addLine(const char *label, const char *value) {
  text_ += label;
  text_ += value;
  text_ += '\n';
}

bool HeadersFile::write(const String &workDirectory) const {
  DataFile file;
  if (!file.open((workDirectory + fileName).text(), DataFile::modeCreate | DataFile::modeText,
                 writeBuffer))
    return false;
  bool written = file.writeText(text_.c_str());
  file.close();
  return written;
}
