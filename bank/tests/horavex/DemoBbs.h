#pragma once
// A demo BBS made by `tvxhost init` in a folder of its own, and runs of the built tvxhost on it:
// horavex.so for a caller with scripted keys (`tvxhost run`, working directory the BBS folder,
// where the message writer and the host's editor exchange MsgInf and MsgTmp), and the sysop's
// commands with their output.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bank/AccountFields.h"

class DemoBbs {
public:
  static constexpr int userRecordSize = 1331;
  static constexpr int extensionRecordSize = 711;
  // The demo's users by record number.
  static constexpr int sysop = 0;
  static constexpr int anna = 1;  // level 20
  static constexpr int mikko = 2; // level 50
  static constexpr int liisa = 3; // level 20
  static constexpr const char *today = "2026-12-20";

  // False (with a test failure) when tvxhost or the module is not built or init failed. The
  // demo's bankbook history is removed: the bankbook holds only what the test's runs write.
  bool create();
  ~DemoBbs();

  std::string path(const char *name) const { return bbs_ + "/" + name; }
  const std::string &folder() const { return bbs_; }

  // The account of user n in UsersTx.Bbs, where the host takes the bank's fields from.
  void editAccount(int n, const std::function<void(AccountFields &)> &edit);
  // User n's record as the host saved it in its user file.
  std::vector<std::uint8_t> savedUser(int n) const;
  std::uint16_t savedCounter(int n, AccountCounter counter) const;

  // The words of `tvxhost run` for horavex, a caller and keys.
  std::vector<std::string> runWords(const std::string &user, const std::string &keys,
                                    const std::string &capture,
                                    const std::vector<std::string> &words = {},
                                    int minutes = 60) const;
  // Runs horavex and waits; the exit code. capture_ then holds what the bank sent.
  int runBank(const std::string &user, const std::string &keys,
              const std::vector<std::string> &words = {}, int minutes = 60);
  // Starts tvxhost with words in the BBS folder without waiting: the process id.
  pid_t start(const std::vector<std::string> &words, const std::string &output = "") const;
  // Waits for a started process: its exit code, or -1.
  static int wait(pid_t process);
  // Runs tvxhost with words; its standard output.
  std::string command(const std::vector<std::string> &words) const;

  static std::vector<std::uint8_t> readFile(const std::string &path);

  std::string capture;

private:
  std::string tvxhost_;
  std::string directory_;
  std::string bbs_;
};
