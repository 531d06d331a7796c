#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/BankbookRecord.h"
#include "common/Date.h"
#include "horautil/Console.h"
#include "horautil/UtilityContext.h"
#include "testkit/DemoBoard.h"
#include "testkit/Environment.h"
#include "testkit/TempFolder.h"

// A small BBS in a temporary folder mapped as drive C: (TVX_DRIVES), with the
// host configuration naming C:\ as the user-file directory and the bank in
// C:\BANK. TALVENIX and HORAVEX point there, so the program path does not
// matter. Today is 15 March 2024 unless a test sets another day.
class UtilityTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Linux paths of the fixture's files.
  std::string path(const std::string &relative) const { return root_ + "/" + relative; }
  std::string usersPath() const { return path("USERSTX.BBS"); }
  std::string bankbookPath() const { return path("BANK/HORAVEX.BIN"); }

  static std::vector<std::uint8_t> readFile(const std::string &path);
  static void writeFile(const std::string &path, const std::vector<std::uint8_t> &bytes);
  static bool exists(const std::string &path);
  // The work files of rewrites (Temp*.$$$) in a folder of the fixture ("" for
  // the root), as Linux paths.
  std::vector<std::string> workFiles(const std::string &folder = "") const;

  // A 711-byte UsersTx.Bbs record with a name and the eight counters; every
  // other byte is filled with a pattern so that carried bytes show.
  static std::vector<std::uint8_t> userRecord(const char *name, std::uint16_t timeBalance = 0,
                                              std::uint16_t kbyteBalance = 0);
  // Counter k (0 to 7) and the three dates of a record.
  static void setCounter(std::vector<std::uint8_t> &record, int k, std::uint16_t value);
  static std::uint16_t counter(const std::vector<std::uint8_t> &record, int k);
  static void setDates(std::vector<std::uint8_t> &record, const Date &lastUsed,
                       const Date &timePayback, const Date &kbytePayback);
  void writeUsers(const std::vector<std::vector<std::uint8_t>> &records) const;
  std::vector<std::vector<std::uint8_t>> readUsers() const;

  static BankbookRecord bankbookRecord(const char *user, const Date &date, std::uint16_t type,
                                       std::uint16_t amount = 0, const char *other = "",
                                       const Time &time = Time(12, 0, 0));
  void writeBankbook(const std::vector<BankbookRecord> &records) const;
  std::vector<BankbookRecord> readBankbook() const;

  // Today as fixed for the test, and days before it.
  Date today() const { return today_; }
  Date daysAgo(int days) const;
  void setToday(int day, int month, int fullYear);

  // An in-process run of the program (the words after the program name)
  // with the output captured.
  int run(const std::vector<std::string> &words);
  std::string output() const;
  std::string errors() const;
  // Forgets what was written so far.
  void clearOutput();

  // A context for calling the commands directly.
  UtilityContext context();

  TempFolder rootFolder_{"horautil"};
  std::string root_ = rootFolder_.path();
  DriveMapping drives_{root_};
  // The programs' folders, and the run's working folder, for the test; put back after it.
  ScopedVariable talvenix_{"TALVENIX", "C:\\"};
  ScopedVariable horavex_{"HORAVEX", "C:\\BANK"};
  ScopedVariable tx_{"TX"};
  ScopedVariable ra_{"RA"};
  WorkingFolder inRoot_{root_};
  Date today_;
  std::FILE *output_ = nullptr;
  std::FILE *errors_ = nullptr;
  Console console_{nullptr, nullptr};
};

// The exact title block of a command.
std::string titleText(const char *title);
// The banner block that starts every run.
std::string bannerText();
// The usage text.
std::string usageText();
