/*
 * Writes texts, numbers and titles to the output stream and errors to a separate stream, with
 * flushes where the order or the moment of appearance matters. Everything is passed on as bytes,
 * without translation.
 */
#include "horautil/Console.h"

#include <cstring>

#include "common/screen/text/Spinner.h"
#include "horautil/DriveHint.h"

namespace {

constexpr int titleWidth = 79;
constexpr char ruleCharacter = '\xc4';

} // namespace

void Console::print(const char *text) {
  std::fwrite(text, 1, std::strlen(text), output_);
}

void Console::print(long number) {
  std::fprintf(output_, "%ld", number);
}

void Console::error(const char *text) {
  // Progress written so far comes first, as on a terminal where both meet.
  std::fflush(output_);
  std::fwrite(text, 1, std::strlen(text), errors_);
  std::fflush(errors_);
}

void Console::showTitle(const char *text) {
  String title(text);
  // The length is taken before the title is centred, so the rule is as long as the text itself.
  String rule(ruleCharacter, title.length());
  title.justify(String::justifyCentre, titleWidth);
  rule.justify(String::justifyCentre, titleWidth);
  print(title);
  print("\n");
  print(rule);
  print("\n\n");
}

void Console::spin() {
  if (!spinning_) {
    return;
  }
  String mark = stdoutSpin();
  if (!mark.isEmpty()) {
    print(mark);
    // The mark carries no line feed, so it could otherwise sit in the buffer unseen.
    std::fflush(output_);
  }
}

void Console::cannotOpen(const String &name) {
  error("Error: Can't open " + name + "...\n" + unmappedDriveHint(name.text()).c_str() + "\a");
}
