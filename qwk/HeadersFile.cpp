#include "qwk/HeadersFile.h"

#include "common/DataFile.h"

#include <cstdio>

namespace {
constexpr uint16_t writeBuffer = 4096;
constexpr uint32_t blockSize = 128;
} // namespace

std::string HeadersFile::messageId(int area, int32_t number) const {
  return "<" + std::to_string(number) + "." + std::to_string(area) + "@" + packetId_ + ">";
}

void HeadersFile::add(uint32_t headerBlock, int area, int32_t number, int32_t reference,
                      const LongHeaders::Values &values) {
  char section[24];
  std::snprintf(section, sizeof section, "[%lx]\n",
                static_cast<unsigned long>((headerBlock - 1) * blockSize));
  text_ += section;
  text_ += "Message-ID: " + messageId(area, number) + "\n";
  if (reference != 0)
    text_ += "In-Reply-To: " + messageId(area, reference) + "\n";
  text_ += std::string("To: ") + values.to.text() + "\n";
  text_ += std::string("From: ") + values.from.text() + "\n";
  text_ += std::string("Subject: ") + values.subject.text() + "\n";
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
