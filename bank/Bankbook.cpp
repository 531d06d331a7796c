#include "bank/Bankbook.h"

Bankbook::Bankbook(const char *directory) {
  name_ = directory;
  name_.addBackslash();
  name_ += fileName;
  name_.capitalise();
}

bool Bankbook::open(std::uint16_t mode, std::uint16_t bufferSize) {
  if (isOpen())
    close();
  return DataFile::open(name_.text(), mode, bufferSize);
}

std::int32_t Bankbook::count() {
  std::int32_t length = size();
  return length < 0 ? 0 : length / BankbookRecord::size;
}

bool Bankbook::read(std::int32_t i) {
  if (i < 0 || seek(i * BankbookRecord::size, 0) != i * BankbookRecord::size)
    return false;
  return DataFile::read(record.bytes(), BankbookRecord::size) == BankbookRecord::size;
}

bool Bankbook::write(std::int32_t i) {
  if (i < 0 || seek(i * BankbookRecord::size, 0) != i * BankbookRecord::size)
    return false;
  return DataFile::write(record.bytes(), BankbookRecord::size) == BankbookRecord::size;
}

bool Bankbook::append() {
  if (!lockAppends())
    return false;
  bool written = write(count()) && flush() == 0;
  unlockAppends();
  return written;
}

bool Bankbook::lockAppends() {
  return lock(appendLockOffset, 1);
}

bool Bankbook::unlockAppends() {
  return unlock(appendLockOffset, 1);
}

bool writeBankbookRecord(const char *directory, const char *userName, const char *otherName,
                         std::uint16_t amount, std::uint16_t type) {
  Bankbook bankbook(directory);
  if (!bankbook.open(Bankbook::appendMode))
    return false;
  bankbook.record = BankbookRecord(userName, otherName, amount, type);
  bool written = bankbook.append();
  bankbook.close();
  return written;
}
