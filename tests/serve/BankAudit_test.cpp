// The audit that the load and kill tests trust: on a fresh demo board it reads the bank's
// history (minutes and kbytes, loans at the level's interest, a transfer) as sound books that
// add up to the accounts `tvxhost init` gives, and a damaged bankbook or user extension file is
// reported as a fault.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "BankAudit.h"
#include "common/BankbookRecord.h"
#include "host/core/BbsFolder.h"
#include "testkit/DemoBoardTest.h"

namespace {

const std::vector<std::string> demoCallers = {"Anna Koivu", "Mikko Laine", "Juha Niemi"};

class BankAuditTest : public DemoBoardTest {
protected:
  std::string bankbook() const { return readWholeFile(bbs.path(BbsFolder::bankbookFile)); }
  void setBankbook(const std::string &bytes) const {
    writeWholeFile(bbs.path(BbsFolder::bankbookFile), bytes);
  }
  void append(const BankbookRecord &record) const {
    setBankbook(bankbook() +
                std::string(reinterpret_cast<const char *>(record.bytes()), BankbookRecord::size));
  }
};

TEST_F(BankAuditTest, TheDemoHistoryIsSoundAndAddsUpToTheDemoAccounts) {
  BankAudit audit(bbs.folder(), demoCallers);
  for (const std::string &fault : audit.faults())
    ADD_FAILURE() << fault;
  EXPECT_EQ(audit.bankbookRecords(), bankbook().size() / BankbookRecord::size);
  EXPECT_GT(audit.bankbookRecords(), 0u);
  for (const std::string &name : demoCallers) {
    SCOPED_TRACE(name);
    ASSERT_EQ(audit.accounts().count(name), 1u);
    const BankAudit::Account &account = audit.accounts().at(name);
    const BankAudit::Movements &books = audit.movements().at(name);
    EXPECT_GT(books.records, books.sessions);
    EXPECT_GT(books.kbytes.deposited, 0u); // every demo caller deposited kbytes
    EXPECT_EQ(account.timeBalance, books.time.balanceFrom(0));
    EXPECT_EQ(account.kbyteBalance, books.kbytes.balanceFrom(0));
    EXPECT_EQ(account.timeBorrowed, books.time.owed());
    EXPECT_EQ(account.kbytesBorrowed, books.kbytes.owed());
  }
  // Mikko's loan of 32 minutes costs his level's 5 %: a debt of 33; Juha's 20 minutes are Anna's.
  EXPECT_EQ(audit.movements().at("Mikko Laine").time.lent, 32u);
  EXPECT_EQ(audit.movements().at("Mikko Laine").time.debt, 33u);
  EXPECT_EQ(audit.movements().at("Juha Niemi").time.sent, 20u);
  EXPECT_EQ(audit.movements().at("Anna Koivu").time.received, 20u);
}

TEST_F(BankAuditTest, AKbyteDepositWithoutItsAccountLeavesTheBooksOutOfBalance) {
  append(BankbookRecord("Anna Koivu", "", 7, bankbookDepositKbytes));
  BankAudit audit(bbs.folder(), demoCallers);
  EXPECT_TRUE(audit.faults().empty());
  const BankAudit::Movements &books = audit.movements().at("Anna Koivu");
  EXPECT_EQ(audit.accounts().at("Anna Koivu").kbyteBalance + 7, books.kbytes.balanceFrom(0));
}

TEST_F(BankAuditTest, PurchasesAreReckonedAtTheLevelsPrice) {
  // Level 50 (Mikko) buys in the demo's profile at its own prices: a purchase of 2 minutes costs
  // 2 x CostPerMinute kbytes, one of 3 kbytes 3 x CostPerKByte minutes.
  append(BankbookRecord("Mikko Laine", "", 2, bankbookBuyTime));
  append(BankbookRecord("Mikko Laine", "", 3, bankbookBuyKbytes));
  BankAudit audit(bbs.folder(), demoCallers);
  EXPECT_TRUE(audit.faults().empty());
  const BankAudit::Movements &books = audit.movements().at("Mikko Laine");
  EXPECT_EQ(books.time.bought, 2u);
  EXPECT_EQ(books.kbytes.bought, 3u);
  std::string profile = readWholeFile(bbs.path(BbsFolder::bankRulesFile));
  std::size_t section = profile.find("[LEVEL 50]");
  ASSERT_NE(section, std::string::npos);
  auto number = [&](const std::string &key) {
    std::size_t at = profile.find(key + " = ", section);
    return static_cast<std::uint32_t>(std::stoul(profile.substr(at + key.size() + 3)));
  };
  EXPECT_EQ(books.kbytes.paid, 2 * number("CostPerMinute"));
  EXPECT_EQ(books.time.paid, 3 * number("CostPerKByte"));
}

// A damage to the demo board's books: a record appended (when owner is set), a byte of the
// bankbook changed (when at is 0 or more), bytes appended, or Anna's extension record changed.
struct Damage {
  const char *what;
  const char *fault; // a part of the fault reported
  const char *owner = nullptr;
  const char *other = "";
  std::uint16_t type = 0;
  int at = -1;
  char byte = 0;
  const char *tail = "";
  bool extension = false;
};
void PrintTo(const Damage &damage, std::ostream *out) {
  *out << damage.what;
}

class BankAuditFaults : public BankAuditTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(BankAuditFaults, AreReported) {
  const Damage &damage = GetParam();
  std::string book = bankbook();
  if (damage.owner != nullptr) {
    BankbookRecord record(damage.owner, damage.other, 5, damage.type);
    book.append(reinterpret_cast<const char *>(record.bytes()), BankbookRecord::size);
  }
  if (damage.at >= 0)
    book[static_cast<std::size_t>(damage.at)] = damage.byte;
  setBankbook(book + damage.tail);
  if (damage.extension) {
    std::vector<std::uint8_t> extension = bbs.extensionRecord(DemoBoard::anna);
    extension[0x89] ^= 1; // timeBalance
    bbs.writeExtensionRecord(DemoBoard::anna, extension);
  }
  BankAudit audit(bbs.folder(), demoCallers);
  ASSERT_EQ(audit.faults().size(), 1u);
  EXPECT_NE(audit.faults()[0].find(damage.fault), std::string::npos) << audit.faults()[0];
}

constexpr int recordSize = BankbookRecord::size;
const Damage damages[] = {
    {"a type the bank does not write", "type 4", "Anna Koivu", "", 4},
    {"a type past the last one", "type 24", "Anna Koivu", "", 24},
    {"an owner the user file does not know", "owner \"Nobody Here\"", "Nobody Here", "", 10},
    {"a transfer without its other party", "does not fit type 15", "Anna Koivu", "", 15},
    {"a transfer to nobody in the user file", "does not fit type 14", "Anna Koivu", "Nobody Here",
     14},
    {"a deposit with an other party", "does not fit type 11", "Anna Koivu", "Mikko Laine", 11},
    {"a byte after the owner's name", "record 0: not a whole record", nullptr, "", 0, 20, 'x'},
    {"a byte in the unused tail", "record 1: not a whole record", nullptr, "", 0, recordSize + 100,
     1},
    {"a date that is none", "record 2: not a whole record", nullptr, "", 0, 2 * recordSize + 73,
     13},
    {"a partial record at the end", "partial record", nullptr, "", 0, -1, 0, "partial"},
    {"an extension record out of step with the user file", "out of step", nullptr, "", 0, -1, 0, "",
     true},
};

INSTANTIATE_TEST_SUITE_P(Damages, BankAuditFaults, ::testing::ValuesIn(damages),
                         [](const ::testing::TestParamInfo<Damage> &info) {
                           std::string name;
                           for (const char *c = info.param.what; *c != 0; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c)))
                               name += *c;
                           return name;
                         });

} // namespace
