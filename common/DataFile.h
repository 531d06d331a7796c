#pragma once

#include <cstdint>

#include "common/String.h"

// DataFile: a buffered file of raw bytes or of text, opened by DOS path (see
// common/DosPath.h) with DOS access and sharing modes.
//
// Several lines of the BBS run the same programs over the same files, so an
// open that meets another line's conflicting sharing mode is retried for 10
// seconds, and a byte-range lock held by another line for 20 seconds, with
// waitTick() between the attempts (see common/FileSharing.h for how the modes
// are kept between processes). Only sharing conflicts are retried: a missing
// file or a permission refusal fails at once. A newly created file (mode
// 0x0004 without read-and-write access) is held like a DOS compatibility
// handle, denying all other openers until it is closed.
//
// Failures never print: the operation returns false, 0 or -1 and the DOS
// error code stays in lastError() until the next read, write, seek, lock or
// unlock clears it.
//
// Text mode reads skip carriage returns and stop at a Ctrl-Z byte; writes put
// a carriage return before every line feed.
class DataFile {
public:
  // Mode flags of open().
  enum Mode : std::uint16_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    modeAccessMask = 0x0003,
    modeCreate = 0x0004, // start with a new, empty file
    modeDenyAll = 0x0010,
    modeDenyWrite = 0x0020,
    modeDenyRead = 0x0030,
    modeDenyNone = 0x0040, // added when no sharing flag is given
    modeSharingMask = 0x0070,
    modeText = 0x0100,
    modeCreateMissing = 0x0200, // create the file when it cannot be opened
    modeBuffered = 0x0400,      // set by open when a buffer was obtained
    modeAppend = 0x0800,        // position at the end after opening
  };

  DataFile() = default;
  DataFile(const DataFile &) = delete;
  DataFile &operator=(const DataFile &) = delete;
  // Closes the file when it is open.
  ~DataFile();

  // Opens name with mode; bufferSize 0 means unbuffered (512 in text mode).
  // False when already open or when the file cannot be opened (lastError()).
  bool open(const char *name, std::uint16_t mode, std::uint16_t bufferSize = 0);
  // Flushes, frees the buffer, closes the handle and resets every field.
  // Nothing happens when the file is closed (a failed open keeps its error).
  void close();
  bool isOpen() const { return handle_ >= 0; }
  // Writes waiting bytes or gives back unread buffered bytes; the last error.
  int flush();

  // Bytes moved. write with count 0 truncates the file at the current
  // position (and returns 0).
  std::uint16_t read(void *buffer, std::uint16_t count);
  std::uint16_t write(const void *buffer, std::uint16_t count);
  // 0..255, or -1 at the end of the data or on an error.
  int getChar();
  bool putChar(int c);

  // whence 0 from the start, 1 from the current position, 2 from the end.
  // The new position, or -1. Positions and sizes are 64-bit, so files of
  // more than 2 GiB are read, counted and copied whole.
  std::int64_t seek(std::int64_t offset, int whence);
  // The position, or -1 while an error is pending.
  std::int64_t tell();
  // The length of the file; the position stays.
  std::int64_t size();
  bool truncate() {
    write(nullptr, 0);
    return lastError_ == 0;
  }

  // Byte-range lock and unlock (exclusive between openers), retried while
  // another opener holds the range. True when the last attempt succeeded.
  bool lock(std::int64_t offset, std::int64_t length);
  bool unlock(std::int64_t offset, std::int64_t length);
  // A shared lock of the range: other shared locks may overlap it, an
  // exclusive one waits (and makes this one wait) as with lock(). Released
  // by unlock().
  bool lockShared(std::int64_t offset, std::int64_t length);
  // How a lock waits between its attempts.
  enum class LockPace {
    ticks,  // one or two clock ticks, as DOS programs wait
    prompt, // 10 ms: for locks held very briefly by busy writers (the host's user
            // records), so a waiting node is not kept out by another that takes
            // the lock again and again
  };
  // lock() or lockShared() (shared true) with the given pace; the same
  // 20-second window.
  bool lock(std::int64_t offset, std::int64_t length, bool shared, LockPace pace);

  void bufferOn();
  void bufferOff();

  // Typed transfers of the value's bytes, least significant byte first.
  bool writeChar(char value);
  bool writeInt16(std::int16_t value);
  bool writeUInt16(std::uint16_t value);
  bool writeInt32(std::int32_t value);
  bool writeUInt32(std::uint32_t value);
  bool readChar(char &value);
  bool readInt16(std::int16_t &value);
  bool readUInt16(std::uint16_t &value);
  bool readInt32(std::int32_t &value);
  bool readUInt32(std::uint32_t &value);
  // The text without its terminator; true when every byte was written.
  bool writeText(const char *text);

  // Text mode only (false / empty otherwise). Reads up to and including the
  // next line feed, at most max characters; buffer must hold max + 1 bytes and
  // is always terminated. True when at least one character was read.
  bool readLine(char *buffer, int max);
  String readLine();
  // Formats and writes; true when every byte was written.
  bool printf(const char *format, ...) __attribute__((format(printf, 2, 3)));

  bool isEof() const { return endOfFile_; }
  int lastError() const { return lastError_; }
  std::uint16_t mode() const { return mode_; }
  int handle() const { return handle_; }

  // How long open and lock keep trying against another opener, in
  // milliseconds (10 and 20 seconds). Tests shorten them.
  static void setRetryWindows(int openMilliseconds, int lockMilliseconds);

private:
  enum Operation : std::uint8_t { operationNone = 0, operationRead = 1, operationWrite = 2 };

  int openHandle(const char *name, int access, int sharing, bool create, bool truncate);
  int openWithRetry(const char *name, int access, int sharing, bool create, bool truncate);
  void reset(); // every field as in a new object
  void clearStatus();
  void setError(int error);
  int nextByte(); // one raw byte, or -1
  int nextChar(); // one byte after text translation, or -1
  bool putByte(std::uint8_t byte);
  bool putTextChar(int c);
  std::uint16_t rawRead(std::uint8_t *buffer, std::uint16_t count);
  std::uint16_t rawWrite(const std::uint8_t *buffer, std::uint16_t count);
  bool refill();
  enum LockKind { lockExclusive, lockSharedKind, lockNone };
  bool lockRange(std::int64_t offset, std::int64_t length, LockKind kind,
                 LockPace pace = LockPace::ticks);
  bool allowsReading() const;
  bool allowsWriting() const;

  int handle_ = -1;
  std::uint8_t *buffer_ = nullptr;
  std::uint8_t *cursor_ = nullptr;
  std::uint16_t bufferSize_ = 0;
  std::uint16_t count_ = 0;
  std::int64_t bufferPosition_ = 0;
  std::uint16_t mode_ = 0;
  std::uint8_t lastOperation_ = operationNone;
  bool endOfFile_ = false;
  std::int16_t lastError_ = 0;
  bool writableHandle_ = false; // the Linux handle was opened for writing
};
