// The door's drop files over any text under each of the names boards use (and none): parsing
// must end with a known format and values inside their ranges, or with a sentence saying why
// the file is refused.
#include "host/connections/door/DropFile.h"
#include "host/connections/door/DropFileParser.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/fuzz/support/FuzzTarget.h"

#include <string>

namespace {

void fuzzDropFile(const uint8_t *data, size_t size) {
  static const char *const names[] = {"DOOR32.SYS", "door.sys", "DORINFO1.DEF", "DORINFOA.DEF",
                                      "CHAIN.TXT",  "",         "DROPFILE.TXT", "dorinfo.def"};
  FuzzInput input(data, size);
  std::string name = names[input.byte() % 8];
  std::string text = input.rest();

  DropFile drop;
  std::string error;
  if (!DropFileParser::parse(text, name, drop, error)) {
    FUZZ_CHECK(!error.empty(), "a refused drop file without a reason");
  } else {
    FUZZ_CHECK(drop.format != DropFormat::None, "a parsed drop file of no format");
    FUZZ_CHECK(drop.minutesLeft >= 0 && drop.minutesLeft <= DropFile::maximumMinutes,
               "minutes left outside a day: " + std::to_string(drop.minutesLeft));
    FUZZ_CHECK(drop.level >= 0 && drop.level <= 65535,
               "a level outside 16 bits: " + std::to_string(drop.level));
    FUZZ_CHECK(drop.node >= 0 && drop.screenLines >= 0, "a negative node or screen length");
    if (DropFileParser::formatOfName(name) != DropFormat::None)
      FUZZ_CHECK(drop.format == DropFileParser::formatOfName(name),
                 "the file's name says another format");
  }
  int node = DropFileParser::nodeOfDorInfoName(text.substr(0, 16));
  FUZZ_CHECK(node >= 0 && node <= 36, "a DORINFO node outside 0 to 36");
  for (const std::string &line : DropFileParser::splitLines(text))
    FUZZ_CHECK(line.find('\n') == std::string::npos && (line.empty() || line.back() != ' '),
               "a split line keeps its end or its trailing spaces");
}

FuzzRegistration registration("drop_file", fuzzDropFile);

} // namespace
