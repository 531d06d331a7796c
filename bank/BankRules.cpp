/*
 * Builds the rules for one level by starting from the defaults in BankRules and letting the
 * profile overwrite them. General settings are read from one section only, while level settings
 * are driven by two tables that tie a key to a member and go through a lookup with OTHERS as
 * second choice. A new level setting needs a member with its default and a row in the matching
 * table.
 */
#include "bank/BankRules.h"

#include "common/ProfileFile.h"

namespace {

constexpr const char *generalSection = "General";
constexpr const char *othersSection = "OTHERS";

// The member pointer lets one loop fill different fields; it names a field of BankRules, not an
// address, until it is applied to an object.
struct NumberKey {
  const char *key;
  std::uint16_t BankRules::*field;
};

struct FlagKey {
  const char *key;
  bool BankRules::*field;
};

// The level keys in the order they are read.
constexpr NumberKey numberKeys[] = {
    {"MaxTimeBalance", &BankRules::maxTimeBalance},
    {"MaxTimeDeposit", &BankRules::maxTimeDeposit},
    {"MaxTimeWithdraw", &BankRules::maxTimeWithdraw},
    {"MaxTimeLoan", &BankRules::maxTimeLoan},
    {"TimeRedemption", &BankRules::timeRedemption},
    {"TimeIntrest", &BankRules::timeIntrest},
    {"CostPerMinute", &BankRules::costPerMinute},
    {"MaxKbyteBalance", &BankRules::maxKbyteBalance},
    {"MaxKbyteDeposit", &BankRules::maxKbyteDeposit},
    {"MaxKbyteWithdraw", &BankRules::maxKbyteWithdraw},
    {"MaxKbyteLoan", &BankRules::maxKbyteLoan},
    {"KbyteRedemption", &BankRules::kbyteRedemption},
    {"KbyteIntrest", &BankRules::kbyteIntrest},
    {"CostPerKByte", &BankRules::costPerKByte},
};

constexpr FlagKey flagKeys[] = {
    {"CanTransferTime", &BankRules::canTransferTime},
    {"CanTransferKbyte", &BankRules::canTransferKbyte},
    {"WriteTransferMsg", &BankRules::writeTransferMsg},
    {"HasAccessRights", &BankRules::hasAccessRights},
};

} // namespace

BankRules loadBankRules(const char *homeDirectory, std::uint16_t level) {
  BankRules rules; // every default
  String fileName(homeDirectory);
  // The names are joined with nothing between them, so homeDirectory has to end with its own
  // separator.
  fileName += bankRulesFileName;
  ProfileFile profile(fileName.text());

  // Results are ignored on purpose of the fallback: the fields already hold their defaults, and
  // these settings have no second section.
  profile.getUnsigned(generalSection, "MessageBoard", rules.messageBoard);
  profile.getString(generalSection, "NoAccessScreen", rules.noAccessScreen);
  profile.getString(generalSection, "ExternalSupport", rules.externalSupport);
  profile.getBool(generalSection, "HideSysop", rules.hideSysop);
  profile.getBool(generalSection, "HideIntroScreen", rules.hideIntroScreen);

  // Level 10 reads the section "LEVEL 10", without padding.
  String levelSection("LEVEL ");
  levelSection += static_cast<std::int32_t>(level);
  for (const NumberKey &number : numberKeys) {
    std::uint16_t &field = rules.*number.field;
    // OTHERS is consulted only when the first read reports false, so it cannot override a number
    // the level's section has settled.
    if (!profile.getUnsigned(levelSection.text(), number.key, field))
      profile.getUnsigned(othersSection, number.key, field);
  }
  for (const FlagKey &flag : flagKeys) {
    bool &field = rules.*flag.field;
    if (!profile.getBool(levelSection.text(), flag.key, field))
      profile.getBool(othersSection, flag.key, field);
  }
  return rules;
}
