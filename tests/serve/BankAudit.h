#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The books of a BBS after a run of many callers: every bankbook record read and checked to be
// whole, the time accounts of the host's user file, and whether each UsersTx.Bbs record carries
// the same mirrored fields as the user file.
class BankAudit {
public:
  struct Movements {
    std::uint32_t deposited = 0, withdrawn = 0, lent = 0, debt = 0, repaid = 0;
    std::uint32_t sent = 0, received = 0;
    std::uint32_t records = 0;
  };
  struct Account {
    std::uint16_t timeBalance = 0;
    std::uint16_t timeBorrowed = 0;
  };

  // Where the accounts are read: the host's user file, or, after HoraUtil changed accounts in
  // UsersTx.Bbs (CLR, CVT), the time bank's fields from there as the host reads them.
  enum class Accounts { userFile, bankFieldsFromExtension };

  // Reads the files of the BBS folder; names are the callers whose records may appear.
  BankAudit(const std::string &bbsDirectory, const std::vector<std::string> &names,
            Accounts accounts = Accounts::userFile);

  // Faults found: bankbook records that are not whole or not of the expected kinds, and
  // UsersTx.Bbs records out of step with the user file. Empty when the books are sound.
  const std::vector<std::string> &faults() const { return faults_; }
  const std::map<std::string, Movements> &movements() const { return movements_; }
  // The accounts as the host's user file holds them, by name.
  const std::map<std::string, Account> &accounts() const { return accounts_; }
  std::size_t bankbookRecords() const { return bankbookRecords_; }

private:
  void readBankbook(const std::string &path, const std::vector<std::string> &names);
  void readUsers(const std::string &userPath, const std::string &extensionPath, Accounts accounts);

  std::vector<std::string> faults_;
  std::map<std::string, Movements> movements_;
  std::map<std::string, Account> accounts_;
  std::size_t bankbookRecords_ = 0;
};
