#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The books of a BBS after a run of many callers: every bankbook record read and checked to be
// whole and of a kind the bank writes, the time accounts of the host's user file, and whether
// each UsersTx.Bbs record carries the same mirrored fields as the user file.
class BankAudit {
public:
  // What one caller's bankbook records add up to in one unit (minutes or kbytes).
  struct Flow {
    std::uint32_t deposited = 0, withdrawn = 0, lent = 0, repaid = 0;
    std::uint32_t debt = 0; // what the loans added to the debt, at the owner's level's interest
    std::uint32_t sent = 0, received = 0;
    std::uint32_t bought = 0; // bought with the other unit
    std::uint32_t paid = 0;   // paid for purchases of the other unit, at the owner's level's price
    std::uint32_t forced = 0; // taken back by forced repayments
    // The balance the bank's own operations lead to from start. A forced repayment takes from
    // the live session first, so its share of the balance is not in the books: it is left out.
    std::int64_t balanceFrom(std::int64_t start) const {
      return start + deposited - withdrawn + lent - repaid - sent + received + bought - paid;
    }
    // What is still owed after the loans, the repayments and the forced repayments.
    std::int64_t owed() const { return static_cast<std::int64_t>(debt) - repaid - forced; }
  };
  struct Movements {
    Flow time;
    Flow kbytes;
    // Minutes the external support file put in, took out and lent (interest included).
    std::uint32_t externalIn = 0, externalOut = 0, externalLoan = 0;
    std::uint32_t sessions = 0; // session starts
    std::uint32_t records = 0;
  };
  struct Account {
    std::uint16_t timeBalance = 0;
    std::uint16_t timeBorrowed = 0;
    std::uint16_t kbyteBalance = 0;
    std::uint16_t kbytesBorrowed = 0;
  };

  // Where the accounts are read: the host's user file, or, after HoraUtil changed accounts in
  // UsersTx.Bbs (CLR, CVT), the time bank's fields from there as the host reads them.
  enum class Accounts { userFile, bankFieldsFromExtension };

  // Reads the files of the BBS folder. A bankbook record may belong to any user of the user
  // file; names are callers whose movements are wanted even when they have no record.
  BankAudit(const std::string &bbsDirectory, const std::vector<std::string> &names,
            Accounts accounts = Accounts::userFile);

  // Faults found: bankbook records that are not whole, not of a kind the bank writes or of
  // nobody in the user file, and UsersTx.Bbs records out of step with the user file. Empty when
  // the books are sound.
  const std::vector<std::string> &faults() const { return faults_; }
  const std::map<std::string, Movements> &movements() const { return movements_; }
  // The accounts as the host's user file holds them, by name.
  const std::map<std::string, Account> &accounts() const { return accounts_; }
  std::size_t bankbookRecords() const { return bankbookRecords_; }

private:
  void readBankbook(const std::string &path, const std::string &homeDirectory);
  void readUsers(const std::string &userPath, const std::string &extensionPath, Accounts accounts);

  std::vector<std::string> faults_;
  std::map<std::string, Movements> movements_;
  std::map<std::string, Account> accounts_;
  std::map<std::string, std::uint16_t> levels_;
  std::size_t bankbookRecords_ = 0;
};
