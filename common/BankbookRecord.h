#pragma once
// One record of the time bank's bankbook Horavex.Bin: 128 bytes, no file header, record i at
// byte 128 * i. The bank appends, HoraUtil rewrites, the host's demo writes a history.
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
#include "common/RecordField.h"
#include "common/String.h"
#include "common/Time.h"

namespace BankbookLayout {

constexpr int size = 128;

inline constexpr RecordField::Text userName{0, 36}; // 35 characters and the NUL
inline constexpr RecordField::Text otherName{36, 36};
inline constexpr RecordField::Bytes date{72, 3};
inline constexpr RecordField::Bytes time{75, 3};
inline constexpr RecordField::UInt16 amount{78};
inline constexpr RecordField::UInt16 type{80};

static_assert(RecordField::fitsDisjoint(size, {userName.span(), otherName.span(), date.span(),
                                               time.span(), amount.span(), type.span()}),
              "a bankbook record's fields lie apart inside its 128 bytes");

} // namespace BankbookLayout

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
  static constexpr int size = BankbookLayout::size;
  static constexpr int nameWidth = BankbookLayout::userName.width;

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

static_assert(sizeof(BankbookRecord) == BankbookLayout::size, "a bankbook record is 128 bytes");
