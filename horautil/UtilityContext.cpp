#include "horautil/UtilityContext.h"

#include <cstdlib>

#include "bank/Bankbook.h"

namespace {

constexpr const char *usersFile = "UsersTx.Bbs";

} // namespace

String recordFileName(const char *directory, const char *name) {
  String result(directory);
  if (!result.isEmpty()) {
    result.addBackslash();
  }
  result += name;
  result.capitalise();
  return result;
}

String UtilityContext::usersFileName() const {
  return recordFileName(userDirectory.text(), usersFile);
}

String UtilityContext::bankbookFileName() const {
  return Bankbook(bankDirectory.text()).name();
}

std::int16_t optionNumber(const char *text) {
  // strtoll saturates far beyond 16 bits, so the cast keeps the low bits of
  // every value a sysop can type.
  long long value = std::strtoll(text, nullptr, 10);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
