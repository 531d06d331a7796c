#pragma once
// One record of the bankbook Horavex.Bin: 128 bytes, no file header, record i at byte 128 * i.
//
//   offset size field
//   0      36   userName   owner of the transaction, NUL-terminated, zero-filled
//   36     36   otherName  the other party of a transfer (types 14, 15), else empty
//   72     3    date       Date of the system clock when written (day, month, year - 1900)
//   75     3    time       Time of the system clock (hour, minute, second)
//   78     2    amount     unsigned 16-bit minutes or kbytes (0 for a session start)
//   80     2    type       unsigned 16-bit BankbookType
//   82     46   zero
#include <cstdint>

#include "common/Date.h"
#include "common/String.h"
#include "common/Time.h"

// Record types. The bank writes no others; readers show unknown types without wording.
enum BankbookType : std::uint16_t {
  bankbookSessionStart = 0,
  bankbookExternalDeposit = 1,    // minutes paid in by an external program
  bankbookExternalWithdrawal = 2, // minutes charged by an external program
  bankbookExternalLoan = 3,       // loan (interest included) covering an external charge
  bankbookDepositTime = 10,
  bankbookDepositKbytes = 11,
  bankbookWithdrawTime = 12,
  bankbookWithdrawKbytes = 13,
  bankbookTransferTime = 14,
  bankbookTransferKbytes = 15,
  bankbookBuyTime = 16,
  bankbookBuyKbytes = 17,
  bankbookLendTime = 18, // amount lent, without interest
  bankbookLendKbytes = 19,
  bankbookRepayTime = 20,
  bankbookRepayKbytes = 21,
  bankbookForcedRepayTime = 22,
  bankbookForcedRepayKbytes = 23,
};

class BankbookRecord {
public:
  static constexpr int size = 128;
  static constexpr int nameWidth = 36; // 35 characters and the NUL
  static constexpr int userNameOffset = 0;
  static constexpr int otherNameOffset = 36;
  static constexpr int dateOffset = 72;
  static constexpr int timeOffset = 75;
  static constexpr int amountOffset = 78;
  static constexpr int typeOffset = 80;

  // All 128 bytes zero.
  BankbookRecord();
  // A cleared record with both names (at most 35 characters each), the amount, the type, and
  // the date and time of the clock (common/Clock.h).
  BankbookRecord(const char *userName, const char *otherName, std::uint16_t amount,
                 std::uint16_t type);

  void clear();

  // Names: the text up to the first NUL (all 36 bytes when there is none).
  String userName() const;
  String otherName() const;
  // Stores at most 35 characters and zero-fills the rest of the field.
  void setUserName(const char *name);
  void setOtherName(const char *name);

  Date date() const;
  void setDate(const Date &date);
  Time time() const;
  void setTime(const Time &time);
  // Date and time from the clock.
  void setNow();

  std::uint16_t amount() const;
  void setAmount(std::uint16_t amount);
  std::uint16_t type() const;
  void setType(std::uint16_t type);

  std::uint8_t *bytes() { return bytes_; }
  const std::uint8_t *bytes() const { return bytes_; }

private:
  std::uint8_t bytes_[size];
};
