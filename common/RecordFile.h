#pragma once

#include <cstdint>
#include <cstring>

#include "common/DataFile.h"
#include "common/String.h"

// RecordFile: a DataFile of fixed-size records with a stored file name.
// Subclasses hold the bytes of one record and say how big it is and how it
// moves between the object and the file (HeldRecordFile below does it for a
// record of a fixed size):
//
//   class ScoreFile : public RecordFile {
//     std::uint16_t recordSize() const override { return 16; }
//     bool readRecord() override { return readRecordBytes(bytes_); }
//     bool writeRecord() override { return writeRecordBytes(bytes_); }
//     std::uint8_t bytes_[16];
//   };
//
// Record n lies at byte n * recordSize(). read() and write() without an index
// continue at the current position, so a loop of read() calls walks the file
// record by record. notify() is called before every open, close, record read,
// record write and record seek.
class RecordFile : public DataFile {
public:
  enum Event { eventOpen = 0, eventClose = 1, eventRead = 2, eventWrite = 3, eventSeek = 4 };

  RecordFile() = default;
  virtual ~RecordFile() = default;

  // Reads one record at the current position into the object (base: false).
  virtual bool readRecord();
  // Writes the object's record at the current position (base: false).
  virtual bool writeRecord();
  // The record length in bytes (base: 0).
  virtual std::uint16_t recordSize() const;
  // Called before the operations of Event (base: nothing).
  virtual void notify(int event);

  // The name becomes directory, a backslash unless the directory ends with
  // one (or is empty), and fileName, capitalised word by word: C:\TX and
  // USERSTX.BBS give C:\Tx\Userstx.Bbs.
  void setName(const char *directory, const char *fileName);
  String name() const { return name_; }

  // Opens the stored name (closing first when open); see DataFile::open.
  bool open(std::uint16_t mode, std::uint16_t bufferSize = 0);
  void close();
  // Record index (or the current position for -1). False when the seek or
  // the transfer failed; a partial record counts as a failure.
  bool read(std::int32_t index = -1);
  bool write(std::int32_t index = -1);
  using DataFile::read;
  using DataFile::write;
  // Moves to record n; true when the position is n * recordSize().
  bool seekRecord(std::int32_t n);
  // size() / recordSize(), in 16 bits.
  std::uint16_t recordCount();

protected:
  // Moves recordSize() bytes between record and the file at the current
  // position; true when all of them moved.
  bool readRecordBytes(std::uint8_t *record);
  bool writeRecordBytes(const std::uint8_t *record);

private:
  String name_;
};

// A RecordFile whose object holds one record of Size bytes, all zero when made. The record's
// view (its layout in RecordField style) names the fields; this class moves the bytes.
template <int Size> class HeldRecordFile : public RecordFile {
public:
  static constexpr int size = Size;

  // Fills the record with zeros.
  void clear() { std::memset(bytes_, 0, Size); }
  // Copies another record's bytes.
  void copyFrom(const std::uint8_t *record) { std::memcpy(bytes_, record, Size); }
  void copyFrom(const HeldRecordFile &other) { copyFrom(other.bytes_); }

  std::uint8_t *bytes() { return bytes_; }
  const std::uint8_t *bytes() const { return bytes_; }

  std::uint16_t recordSize() const override { return Size; }
  bool readRecord() override { return readRecordBytes(bytes_); }
  bool writeRecord() override { return writeRecordBytes(bytes_); }

protected:
  std::uint8_t bytes_[Size] = {};
};
