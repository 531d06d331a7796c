#pragma once
// The rules of the bank for one security level, from the profile Horavex.Ini in the bank's home
// directory: a General section for the whole bank, a section "LEVEL n" per security level and
// the catch-all section OTHERS.
//
// Numbers of a level come from its own section when that exists (a key missing there reads as
// 0), else from OTHERS when that exists (again 0 for a missing key), else from the defaults.
// Flags fall back per key: the level's section, then OTHERS, then the default, whenever the key
// is missing or its value is not one of YES, Y, ON, NO, N, OFF. Numbers keep 16 bits and are
// used unsigned ("-1" is 65535). A missing or unreadable file gives the defaults.
#include <cstdint>

#include "common/String.h"

struct BankRules {
  // General section.
  std::uint16_t messageBoard = 1; // area of transfer and sysop messages; 0: no transfer messages
  String noAccessScreen;          // screen file for a level without access
  String externalSupport;         // the external support file; empty: none
  bool hideSysop = false;         // the sysop's transactions leave no bankbook records
  bool hideIntroScreen = false;

  // Level section: minutes.
  std::uint16_t maxTimeBalance = 1440;
  std::uint16_t maxTimeDeposit = 1440;  // per day
  std::uint16_t maxTimeWithdraw = 1440; // per day
  std::uint16_t maxTimeLoan = 1440;
  std::uint16_t timeRedemption = 31; // days from a loan to its payback date
  std::uint16_t timeIntrest = 10;    // percent; also the smallest loan
  std::uint16_t costPerMinute = 20;  // kbytes paid for one minute
  bool canTransferTime = true;
  // Level section: kbytes.
  std::uint16_t maxKbyteBalance = 1024;
  std::uint16_t maxKbyteDeposit = 1024;
  std::uint16_t maxKbyteWithdraw = 1024;
  std::uint16_t maxKbyteLoan = 1024;
  std::uint16_t kbyteRedemption = 31;
  std::uint16_t kbyteIntrest = 10;
  std::uint16_t costPerKByte = 20; // minutes paid for one kbyte
  bool canTransferKbyte = true;
  bool writeTransferMsg = true;
  bool hasAccessRights = true;
};

// The profile's file name in the home directory.
constexpr const char *bankRulesFileName = "Horavex.Ini";

// Reads homeDirectory's Horavex.Ini afresh for a security level. Never fails: whatever cannot be
// read takes its fallback or default.
BankRules loadBankRules(const char *homeDirectory, std::uint16_t level);
