// Two nodes at once on a demo BBS: one caller deposits and withdraws in a loop while another
// caller transfers minutes to her. The host's user base merges each node's changes into the
// record as it is on disk, so at the end every minute is accounted for.
#include "DemoBbs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "common/BankbookRecord.h"

namespace {

std::string repeat(const std::string &text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i)
    all += text;
  return all;
}

TEST(Concurrency, TransfersToACallerOnLineLoseNothing) {
  DemoBbs bbs;
  ASSERT_TRUE(bbs.create());
  std::ofstream(bbs.path("Horavex.Ini"), std::ios::binary | std::ios::trunc)
      << "[General]\r\nMessageBoard=0\r\nHideIntroScreen=Yes\r\n"
         "[OTHERS]\r\nMaxTimeBalance=60000\r\nMaxTimeDeposit=60000\r\nMaxTimeWithdraw=60000\r\n"
         "WriteTransferMsg=No\r\n";
  const Date today(20, 12, 126);
  bbs.editAccount(DemoBbs::anna, [&](AccountFields &fields) {
    fields.clearCounters();
    fields.setTimeBalance(50);
    fields.setLastUsedDate(today);
  });
  bbs.editAccount(DemoBbs::mikko, [&](AccountFields &fields) {
    fields.clearCounters();
    fields.setTimeBalance(1000);
    fields.setLastUsedDate(today);
  });

  constexpr int rounds = 300;    // Anna: deposit 5, withdraw 5
  constexpr int transfers = 150; // Mikko: 1 minute to Anna each
  pid_t anna = bbs.start(
      bbs.runWords("Anna Koivu", repeat("DT5\\rWT5\\r", rounds) + "Q", bbs.path("anna.capture")),
      "/dev/null");
  pid_t mikko = bbs.start(bbs.runWords("Mikko Laine", repeat("TT1\\rAnna\\rA\\r", transfers) + "Q",
                                       bbs.path("mikko.capture")),
                          "/dev/null");
  ASSERT_EQ(DemoBbs::wait(anna), 0);
  ASSERT_EQ(DemoBbs::wait(mikko), 0);

  EXPECT_EQ(bbs.savedCounter(DemoBbs::anna, AccountCounter::timeBalance), 50 + transfers);
  EXPECT_EQ(bbs.savedCounter(DemoBbs::anna, AccountCounter::timeDepositedToday), 5 * rounds);
  EXPECT_EQ(bbs.savedCounter(DemoBbs::anna, AccountCounter::timeWithdrawnToday), 5 * rounds);
  EXPECT_EQ(bbs.savedCounter(DemoBbs::mikko, AccountCounter::timeBalance), 1000 - transfers);

  // Every operation left its record, whole; the two nodes' records interleave, so the
  // transfers really happened while Anna was on line.
  std::vector<std::uint8_t> bytes = DemoBbs::readFile(bbs.path("Horavex.Bin"));
  ASSERT_EQ(bytes.size() % BankbookRecord::size, 0u);
  int deposits = 0, withdrawals = 0, transfered = 0, starts = 0;
  int firstDeposit = -1, lastDeposit = -1, transfersBetween = 0;
  std::vector<int> transferAt;
  for (std::size_t i = 0; i < bytes.size() / BankbookRecord::size; ++i) {
    BankbookRecord record;
    std::memcpy(record.bytes(), bytes.data() + i * BankbookRecord::size, BankbookRecord::size);
    String owner = record.userName();
    switch (record.type()) {
    case bankbookSessionStart:
      ++starts;
      break;
    case bankbookDepositTime:
      EXPECT_EQ(owner, "Anna Koivu");
      EXPECT_EQ(record.amount(), 5);
      ++deposits;
      if (firstDeposit < 0)
        firstDeposit = static_cast<int>(i);
      lastDeposit = static_cast<int>(i);
      break;
    case bankbookWithdrawTime:
      EXPECT_EQ(owner, "Anna Koivu");
      EXPECT_EQ(record.amount(), 5);
      ++withdrawals;
      break;
    case bankbookTransferTime:
      EXPECT_EQ(owner, "Mikko Laine");
      EXPECT_EQ(record.otherName(), "Anna Koivu");
      EXPECT_EQ(record.amount(), 1);
      ++transfered;
      transferAt.push_back(static_cast<int>(i));
      break;
    default:
      ADD_FAILURE() << "record " << i << " of type " << record.type();
    }
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(deposits, rounds);
  EXPECT_EQ(withdrawals, rounds);
  EXPECT_EQ(transfered, transfers);
  for (int at : transferAt)
    transfersBetween += at > firstDeposit && at < lastDeposit ? 1 : 0;
  EXPECT_GT(transfersBetween, 0) << "the two runs did not overlap";
  std::printf("transfers between Anna's first and last deposit: %d of %d\n", transfersBetween,
              transfers);
}

} // namespace
