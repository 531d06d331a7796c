#pragma once
// The kit's demo board for the bank's end-to-end tests: runs of horavex.so for a caller with
// scripted keys (`tvxhost run`, working directory the BBS folder, where the message writer and
// the host's editor exchange MsgInf and MsgTmp), the sysop's commands with their output, and the
// bank's fields of the stored records.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../ScreenGrid.h"
#include "bank/AccountFields.h"
#include "common/HostUserRecord.h"
#include "common/UserFile.h"
#include "testkit/DemoBoard.h"

class DemoBbs {
public:
  static constexpr int userRecordSize = HostUserRecord::size;
  static constexpr int extensionRecordSize = UserFile::size;
  // The demo's users by record number.
  static constexpr int sysop = DemoBoard::sysop;
  static constexpr int anna = DemoBoard::anna;   // level 20
  static constexpr int mikko = DemoBoard::mikko; // level 50
  static constexpr int liisa = DemoBoard::liisa; // level 20
  static constexpr const char *today = "2026-12-20";

  // False (with a test failure) when tvxhost or the module is not built or init failed. The
  // demo's bankbook history is removed: the bankbook holds only what the test's runs write.
  bool create();

  std::string path(const char *name) const { return board_.path(name).string(); }
  const std::string &folder() const { return board_.folder(); }

  // The account of user n in UsersTx.Bbs, where the host takes the bank's fields from.
  void editAccount(int n, const std::function<void(AccountFields &)> &edit);
  // User n's record as the host saved it in its user file.
  std::vector<std::uint8_t> savedUser(int n) const { return board_.userRecord(n); }
  std::uint16_t savedCounter(int n, AccountCounter counter) const;

  // The words of `tvxhost run` for horavex, a caller and keys; the options go before the module,
  // the words after it.
  std::vector<std::string> runWords(const std::string &user, const std::string &keys,
                                    const std::string &capture,
                                    const std::vector<std::string> &words = {}, int minutes = 60,
                                    const std::vector<std::string> &options = {}) const;
  // Runs horavex and waits; the exit code. capture then holds what the bank sent.
  int runBank(const std::string &user, const std::string &keys,
              const std::vector<std::string> &words = {}, int minutes = 60,
              const std::vector<std::string> &options = {});
  // Starts tvxhost with words in the BBS folder without waiting: the process id. Its standard
  // output goes to the file output (empty: nowhere).
  pid_t start(const std::vector<std::string> &words, const std::string &output = "") const;
  // Waits for a started process: its exit code, or -1.
  static int wait(pid_t process) { return waitForExit(process); }
  // Runs tvxhost with words; its standard output.
  std::string command(const std::vector<std::string> &words) const;

  static std::vector<std::uint8_t> readFile(const std::string &path) { return readFileBytes(path); }

  // The bankbook's records.
  std::vector<BankbookRecord> bankbook() const { return board_.bankbook(); }
  // The caller's screen at the pause after the first screen with the title (a test failure and
  // a blank screen when the title never came).
  ScreenGrid screenUpTo(const std::string &title) const;

  std::string capture;

private:
  DemoBoard board_;
};
