/*
 * Converts an access requirement between its stored bytes, its fields and the text a sysop writes.
 * load and store go through the same layout accessors. parse and toText share one letter table, so
 * a letter names the same bit in both directions.
 */
#include "host/storage/messages/AccessRequirement.h"

namespace {
constexpr const char *flagLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456";

int flagNumber(char letter) {
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (int k = 0; k < 32; ++k)
    if (flagLetters[k] == upper)
      return k + 1;
  return 0;
}
} // namespace

AccessRequirement AccessRequirement::load(const std::uint8_t *bytes) {
  AccessRequirement requirement;
  requirement.minimumLevel = AccessRequirementLayout::minimumLevel.get(bytes);
  requirement.flags = AccessRequirementLayout::flags.get(bytes);
  return requirement;
}

void AccessRequirement::store(std::uint8_t *bytes) const {
  AccessRequirementLayout::minimumLevel.set(bytes, minimumLevel);
  AccessRequirementLayout::flags.set(bytes, flags);
}

bool AccessRequirement::parse(const std::string &text, AccessRequirement &out) {
  size_t slash = text.find('/');
  std::string level = text.substr(0, slash);
  // Five digits are enough for 65535 and keep the sum at 99999 or less, so it cannot overflow
  // before the range check.
  if (level.empty() || level.size() > 5)
    return false;
  unsigned long value = 0;
  for (char c : level) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  if (value > 65535)
    return false;
  AccessRequirement result;
  result.minimumLevel = static_cast<std::uint16_t>(value);
  if (slash != std::string::npos) {
    for (char c : text.substr(slash + 1)) {
      int k = flagNumber(c);
      if (k == 0)
        return false;
      // "50/AB" sets bits 31 and 30, giving 0xC0000000. A repeated letter changes nothing, and
      // "50/" passes with no flags.
      result.flags |= 1u << (32 - k);
    }
  }
  // Assigned only once the whole text has passed, so a failed parse leaves out untouched.
  out = result;
  return true;
}

std::string AccessRequirement::toText() const {
  std::string text = std::to_string(minimumLevel);
  if (flags != 0) {
    text += '/';
    for (int k = 1; k <= 32; ++k)
      if (flags & (1u << (32 - k)))
        text += flagLetters[k - 1];
  }
  return text;
}
