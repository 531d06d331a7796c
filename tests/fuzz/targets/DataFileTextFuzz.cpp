// DataFile over any file: text-mode reading (by character, by line into a buffer of a chosen
// size, by line into a String) must give exactly the file's bytes with the carriage returns
// left out, up to the first Ctrl-Z; binary reads in chunks of a chosen size must give the bytes
// as they are, and the positions must follow.
#include "common/DataFile.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// What text mode promises: no carriage returns, nothing from the first Ctrl-Z on.
std::string textOf(const std::string &bytes) {
  std::string text;
  for (char c : bytes) {
    if (c == '\x1a')
      break;
    if (c != '\r')
      text += c;
  }
  return text;
}

void fuzzDataFile(const uint8_t *data, size_t size) {
  FuzzInput input(data, size);
  static const std::uint16_t bufferSizes[] = {0, 1, 2, 7, 128, 512, 4096};
  std::uint16_t bufferSize = bufferSizes[input.byte() % 7];
  int lineMax = input.byte() % 80;
  std::uint16_t chunk = static_cast<std::uint16_t>(1 + input.byte() % 300);
  const std::string bytes = input.rest();
  const std::string expected = textOf(bytes);

  Scratch::makeFolder("DATA");
  Scratch::writeFile("DATA/INPUT.TXT", bytes);
  const char *name = "C:\\DATA\\INPUT.TXT";

  {
    DataFile file;
    FUZZ_CHECK(file.open(name, DataFile::modeText, bufferSize), "text open");
    std::string got;
    for (int c; (c = file.getChar()) >= 0;)
      got += static_cast<char>(c);
    FUZZ_CHECK(got == expected, "getChar in text mode gives other bytes");
    FUZZ_CHECK(file.getChar() == -1, "the end stays the end");
  }
  {
    DataFile file;
    FUZZ_CHECK(file.open(name, DataFile::modeText, bufferSize), "text open");
    std::vector<char> buffer(static_cast<size_t>(lineMax) + 1, '\x55');
    size_t at = 0;
    for (int guard = 0; guard <= static_cast<int>(expected.size()) + 1; ++guard) {
      bool any = file.readLine(buffer.data(), lineMax);
      // The next piece: up to and including a line feed, at most lineMax characters.
      size_t length = 0;
      while (at + length < expected.size() && static_cast<int>(length) < lineMax) {
        ++length;
        if (expected[at + length - 1] == '\n')
          break;
      }
      FUZZ_CHECK(any == (length > 0), "readLine tells whether it read");
      FUZZ_CHECK(buffer[length] == 0, "readLine terminates the buffer");
      FUZZ_CHECK(std::memcmp(buffer.data(), expected.data() + at, length) == 0,
                 "readLine gives other characters");
      at += length;
      if (!any)
        break;
    }
    FUZZ_CHECK(at == expected.size() || lineMax == 0, "readLine stops before the end");
  }
  {
    DataFile file;
    FUZZ_CHECK(file.open(name, DataFile::modeText, bufferSize), "text open");
    std::string got;
    for (int guard = 0; guard <= static_cast<int>(expected.size()); ++guard) {
      String line = file.readLine();
      if (line.isEmpty())
        break;
      got += line.text();
    }
    std::string withoutNul;
    for (char c : expected)
      if (c != 0)
        withoutNul += c;
    // A String holds no zero byte: they are dropped from the lines.
    FUZZ_CHECK(got == withoutNul, "readLine into a String gives other characters");
  }
  {
    DataFile file;
    FUZZ_CHECK(file.open(name, DataFile::modeRead, bufferSize), "binary open");
    FUZZ_CHECK(file.size() == static_cast<std::int32_t>(bytes.size()), "size");
    std::string got;
    std::vector<char> block(chunk);
    for (int guard = 0; guard <= static_cast<int>(bytes.size()); ++guard) {
      FUZZ_CHECK(file.tell() == static_cast<std::int32_t>(got.size()), "tell follows the reads");
      std::uint16_t n = file.read(block.data(), chunk);
      FUZZ_CHECK(n <= chunk, "read answers more than asked");
      got.append(block.data(), n);
      if (n < chunk)
        break;
    }
    FUZZ_CHECK(got == bytes, "binary reads give other bytes");
    if (!bytes.empty()) {
      std::int32_t middle = static_cast<std::int32_t>(bytes.size() / 2);
      FUZZ_CHECK(file.seek(middle, 0) == middle, "seek from the start");
      FUZZ_CHECK(file.getChar() == static_cast<std::uint8_t>(bytes[middle]), "byte after seek");
      FUZZ_CHECK(file.seek(-1, 2) == static_cast<std::int32_t>(bytes.size()) - 1, "seek end");
      FUZZ_CHECK(file.getChar() == static_cast<std::uint8_t>(bytes.back()), "last byte");
    }
  }
}

FuzzRegistration registration("data_file_text", fuzzDataFile);

} // namespace
