/*
 * Guards the numbering and typing of the host-call table. One test feeds good and bad lists to the
 * compile-time number check, one compares the service list with numbers written out by hand, and
 * one sends a function through install and entry. They need no running host, as the only table
 * used is a local array.
 */
#include "contract/HostCallTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace HostCall;

TEST(HostCallTable, NumbersMustBeDistinctAndInsideTheTable) {
  constexpr Number distinct[] = {PutChar, Printf, PostNotice};
  constexpr Number twice[] = {PutChar, Printf, PutChar};
  // 256 is the first number past the table and 255 the last one inside it.
  constexpr Number outside[] = {PutChar, static_cast<Number>(256)};
  constexpr Number last[] = {static_cast<Number>(255)};
  EXPECT_TRUE(numbersAreDistinctAndInTable(distinct));
  EXPECT_FALSE(numbersAreDistinctAndInTable(twice));
  EXPECT_FALSE(numbersAreDistinctAndInTable(outside));
  EXPECT_TRUE(numbersAreDistinctAndInTable(last));
}

// The numbers plug-ins and hosts were built against: a renumbering in the list breaks every
// module already built, so each name keeps its number.
TEST(HostCallTable, EveryServiceKeepsItsTableNumber) {
  // These numbers are literals on purpose: taken from the list, they would follow a renumbering
  // and the test would still pass.
  const std::pair<const char *, int> expected[] = {
      {"PutChar", 23},          {"Printf", 27},
      {"FormatText", 128},      {"SetColorCode", 130},
      {"RunFunction", 131},     {"WaitKey", 133},
      {"Input", 134},           {"Log", 135},
      {"PostMessage", 137},     {"ReadArea", 138},
      {"RunEditor", 139},       {"AdjustTime", 140},
      {"TimeLeft", 141},        {"CheckAccess", 143},
      {"RegisterHandler", 146}, {"StopKeysOn", 147},
      {"StopKeysOff", 148},     {"StopCheck", 149},
      {"ShowFile", 160},        {"UserChanged", 162},
      {"ReadUser", 163},        {"WriteUser", 164},
      {"SetMessageText", 166},  {"FirstMessage", 170},
      {"NextMessage", 171},     {"AskYesNo", 178},
      {"PollKey", 179},         {"ResetLines", 181},
      {"MoreCheck", 182},       {"MessageText", 184},
      {"FuzzyMatch", 185},      {"GotoXY", 188},
      {"SetColor", 189},        {"ClearEol", 192},
      {"AreaCount", 195},       {"GetLastRead", 197},
      {"SetLastRead", 198},     {"RawOutput", 202},
      {"RipActive", 204},       {"PagingSwitch", 205},
      {"HighestMessage", 208},  {"MessageCount", 209},
      {"MaxTimeLeft", 210},     {"SetReplyTo", 211},
      {"MessageField", 212},    {"PostNotice", 213},
  };
  std::map<std::string, int> listed;
// Including the list here turns each service into a statement, such as listed["PutChar"] = 23.
// Variadic services have the same seven macro arguments, so one macro serves both kinds.
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  listed[Service<Name>::name] = Name;
#define TVX_HOST_VARIADIC TVX_HOST_SERVICE
#include "contract/HostServices.def"
  // Equal sizes, together with finding every expected name, mean that neither side has an extra
  // service. A new service fails here until it gets a row.
  ASSERT_EQ(listed.size(), std::size(expected));
  for (const auto &[name, number] : expected) {
    // Looked up with count first, because operator[] would insert a missing name with number 0.
    ASSERT_EQ(listed.count(name), 1u) << name;
    EXPECT_EQ(listed[name], number) << name;
  }
}

// Has exactly the type of the AskYesNo entry, as install accepts no other.
int16_t answer(int16_t value) {
  return value;
}

TEST(HostCallTable, EntriesAreInstalledAndReadBackWithTheirTypes) {
  uintptr_t table[PluginFormat::hostCallCount] = {};
  install<AskYesNo>(table, &answer);
  EXPECT_EQ(table[178], reinterpret_cast<uintptr_t>(&answer));
  EXPECT_EQ(entry<AskYesNo>(table)(7), 7);
  // The table began as zeros, so a write to any entry besides 178 would show.
  for (size_t i = 0; i < std::size(table); ++i) {
    if (i != 178) {
      EXPECT_EQ(table[i], 0u) << i;
    }
  }
}

} // namespace
