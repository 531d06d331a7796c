#pragma once
// The bankbook Horavex.Bin in the bank's home directory: an append-only file of 128-byte
// BankbookRecords, no header, record i at byte 128 * i. Every writer opens it for one record and
// closes it at once; readers (the viewer, the maintenance utility) open it for reading, shared,
// and read by index from 0 to count() - 1.
//
// Appends from several lines are serialised: the writer takes an exclusive byte-range lock on a
// sentinel byte far beyond any record (appendLockOffset), then takes the end of the file, writes
// there and flushes before it lets go. A second writer waits for the lock (up to 20 seconds, as
// every lock of the file layer), so two records never land on the same index.
#include <cstdint>
#include <string>

#include "common/BankbookRecord.h"
#include "common/RecordFile.h"
#include "common/String.h"

class Bankbook : public RecordFile {
public:
  static constexpr const char *fileName = "Horavex.Bin";
  // Open modes of the bank: appending (write, create when missing, deny none) and reading.
  static constexpr std::uint16_t appendMode = modeWrite | modeCreateMissing | modeDenyNone;
  static constexpr std::uint16_t readMode = modeRead | modeDenyNone;
  static constexpr std::uint16_t bufferSize = 4096;
  // The byte every appending writer locks; records never reach it (it lies at 2 GB).
  static constexpr std::int32_t appendLockOffset = 0x7FFFFFF0;

  // The file Horavex.Bin in directory (RecordFile::setName: a "\" between them when missing,
  // capitalised word by word).
  explicit Bankbook(const char *directory);

  // Opens the file with mode; a file already open is closed first. False when it cannot be
  // opened (lastError()).
  bool open(std::uint16_t mode, std::uint16_t bufferSize = Bankbook::bufferSize);

  // Whole records in the file: its length / 128, rounded down (a trailing partial record does
  // not count). 0 when the file is not open. 32-bit, so a bankbook of more than 32767 records
  // keeps working.
  std::int32_t count();

  // read(i) fills record from index i, write(i) stores it there (RecordFile; -1 continues at the
  // current position); true only when all 128 bytes moved.

  // record at the end (index count(), over a trailing partial record), under the append lock,
  // flushed before the lock is released. True when the record was written whole.
  bool append();

  // Holds off every appending writer until unlockAppends() (or close). For programs that
  // rewrite the file and must not lose a record appended meanwhile.
  bool lockAppends();
  bool unlockAppends();

  BankbookRecord record;

  bool readRecord() override;
  bool writeRecord() override;
  std::uint16_t recordSize() const override;
};

// Appends one record for userName (otherName: the other party of a transfer, or null) with the
// date and time of the clock: opens directory's Horavex.Bin for appending (creating it), appends,
// closes. False, with nothing written and nothing shown, when the file cannot be opened or the
// record not written; the caller's transaction stands either way.
bool writeBankbookRecord(const char *directory, const char *userName, const char *otherName,
                         std::uint16_t amount, std::uint16_t type);

// The same record (with the clock's date and time now) staged in pendingFile (a Linux path, see
// common/PendingWrites.h) instead: the host appends it to directory's Horavex.Bin, under the
// file's append lock, in the same step as it stores the user records of the change it belongs
// to. False, with nothing staged, when the bankbook's path cannot be found or the file written.
bool stageBankbookRecord(const char *directory, const std::string &pendingFile,
                         const char *userName, const char *otherName, std::uint16_t amount,
                         std::uint16_t type);
