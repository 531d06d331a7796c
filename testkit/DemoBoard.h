#pragma once
// The demo BBS for end-to-end tests, made by the build's real `tvxhost init` in a fresh
// temporary folder (the BBS is its subfolder "bbs"; captures and other files go beside it), the
// build's tvxhost run on it, and its records read back through the common record views.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/BankbookRecord.h"
#include "testkit/Program.h"
#include "testkit/TempFolder.h"

class DemoBoard {
public:
  // The demo's users by record number (the sysop's password is "demo", the callers' "caller").
  static constexpr int sysop = 0;
  static constexpr int anna = 1;  // Anna Koivu, level 20
  static constexpr int mikko = 2; // Mikko Laine, level 50
  static constexpr int liisa = 3; // Liisa Virta, level 20

  DemoBoard() : scratch_("tvx-demo") {}
  DemoBoard(const DemoBoard &) = delete;
  DemoBoard &operator=(const DemoBoard &) = delete;

  // Runs `tvxhost init` (with the extra words) on the BBS folder. False, with a test failure
  // saying why, when tvxhost is not built or init failed.
  bool create(const std::vector<std::string> &initWords = {});
  bool ready() const { return ready_; }

  const std::string &folder() const { return bbs_; }
  std::filesystem::path path(const std::string &name) const {
    return std::filesystem::path(bbs_) / name;
  }
  // The build's tvxhost.
  static std::string host() { return hostProgram(); }
  // The temporary folder around the BBS, for captures, packets and other files of the test.
  const TempFolder &scratch() const { return scratch_; }

  // Starts tvxhost with the words; unless how names another, its working folder is the BBS's
  // (where the message writer and the host's editor exchange MsgInf and MsgTmp).
  pid_t startHost(const std::vector<std::string> &words, ProgramStart how = {}) const;
  // Runs tvxhost with the words: its exit code.
  int runHost(const std::vector<std::string> &words, ProgramStart how = {}) const;
  // Runs tvxhost with the words: its standard output. exitCode gets the exit code.
  std::string hostOutput(const std::vector<std::string> &words, int *exitCode = nullptr) const;
  // `tvxhost run --dir BBS --keys KEYS --quiet --capture FILE OPTIONS MODULE WORDS` with the
  // caller's keys (C escapes as the host reads them): every byte the module sent, as captured.
  // exitCode gets the exit code.
  std::string runModule(const std::string &module, const std::vector<std::string> &words,
                        const std::string &keys, const std::vector<std::string> &options = {},
                        int *exitCode = nullptr) const;

  // Replaces the caller log BINLOG.TX with these records (any record type that holds its bytes
  // in `bytes`) and then the extra bytes.
  template <typename Record>
  void writeCallerLog(const std::vector<Record> &records, const std::string &extra = "") const {
    std::ofstream file(path(callerLogName), std::ios::binary | std::ios::trunc);
    for (const Record &record : records)
      file.write(reinterpret_cast<const char *>(record.bytes), sizeof record.bytes);
    file << extra;
  }
  template <typename Record>
  void writeCallerLog(std::initializer_list<Record> records, const std::string &extra = "") const {
    writeCallerLog(std::vector<Record>(records), extra);
  }
  void removeCallerLog() const { std::filesystem::remove(path(callerLogName)); }

  // The host log, Tvxhost.Log.
  std::string hostLog() const;
  // Waits until the host log holds text (bounded): true when it does.
  bool waitForLog(const std::string &text, int timeoutMs = 10000) const;

  // User n's 1331-byte record as stored in Users.Tvx; zeros when there is none.
  std::vector<std::uint8_t> userRecord(int n) const;
  // The number of whole records in Users.Tvx.
  int userCount() const;
  // The record number of the user of that name in Users.Tvx, -1 when there is none.
  int userNumber(const std::string &name) const;
  // User n's 711-byte record of UsersTx.Bbs; zeros when there is none.
  std::vector<std::uint8_t> extensionRecord(int n) const;
  // Replaces user n's record of UsersTx.Bbs (the file must hold it).
  void writeExtensionRecord(int n, const std::vector<std::uint8_t> &record) const;
  // The whole records of the bank's bankbook Horavex.Bin, in file order.
  std::vector<BankbookRecord> bankbook() const;

private:
  static constexpr const char *callerLogName = "BINLOG.TX";
  TempFolder scratch_;
  std::string bbs_;
  bool ready_ = false;
};

// The whole records of a bankbook file, in file order; none when it is missing.
std::vector<BankbookRecord> bankbookRecords(const std::string &path);
