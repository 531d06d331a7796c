#include "common/DataFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <vector>

#include "common/DosError.h"
#include "common/DosPath.h"
#include "common/FileSharing.h"
#include "common/System.h"
#include "common/WaitTick.h"

namespace {

int openRetryMilliseconds = 10000;
int lockRetryMilliseconds = 20000;

// How long an opener lets waiting openers have their turn before it passes
// over their marks: it may itself hold what a waiting one waits for (two that
// wait for each other would both wait out their windows), so the marks hold
// new openers back for a while, not for good.
constexpr int markPatienceMilliseconds = 1000;

// The files (device, inode) this process holds open through DataFile. A
// process never waits on a mark on a file it holds itself: the waiting one
// waits for that very handle.
std::mutex heldFilesGuard;
struct FileIdentity {
  std::uint64_t device;
  std::uint64_t inode;
  bool operator==(const FileIdentity &) const = default;
};
std::vector<FileIdentity> heldFiles;

void noteHeldFile(int handle, bool held) {
  System::FileStatus status;
  if (System::fileStatus(handle, status) < 0)
    return;
  const FileIdentity identity{status.device, status.inode};
  std::lock_guard<std::mutex> guard(heldFilesGuard);
  if (held) {
    heldFiles.push_back(identity);
  } else if (auto found = std::find(heldFiles.begin(), heldFiles.end(), identity);
             found != heldFiles.end()) {
    heldFiles.erase(found);
  }
}

bool holdsFile(const System::FileStatus &status) {
  std::lock_guard<std::mutex> guard(heldFilesGuard);
  return std::find(heldFiles.begin(), heldFiles.end(), FileIdentity{status.device, status.inode}) !=
         heldFiles.end();
}

constexpr int ctrlZ = 26;
constexpr int promptLockPause = 10; // milliseconds
constexpr std::uint16_t textBufferSize = 512;

// A created file is held like a DOS compatibility-mode handle: nobody else
// may open it until it is closed.
constexpr int createdFileSharing = DataFile::modeDenyAll;

} // namespace

void DataFile::setRetryWindows(int openMilliseconds, int lockMilliseconds) {
  openRetryMilliseconds = openMilliseconds;
  lockRetryMilliseconds = lockMilliseconds;
}

DataFile::~DataFile() {
  close();
}

// Whether path still names the file whose handle has this status.
static bool stillNamedBy(const System::FileStatus &status, const std::string &path) {
  System::FileStatus named;
  return System::status(path, named) == 0 && named.device == status.device &&
         named.inode == status.inode;
}

namespace {

// The mark of an opener that waits to deny others what they do now, held on
// a handle of its own for as long as the opener retries.
class WaitingMark {
public:
  WaitingMark() = default;
  WaitingMark(const WaitingMark &) = delete;
  WaitingMark &operator=(const WaitingMark &) = delete;
  ~WaitingMark() { release(); }

  bool held() const { return handle_ >= 0; }

  // Marks the file the name holds now (a rewrite may have put a new one in
  // its place since the last mark). Without read permission there is no
  // mark, and the opener retries as it would without one.
  void renew(const char *name, int sharing) {
    DosPath::Resolved resolved;
    if (DosPath::resolve(name, resolved) != dosOk || !resolved.exists)
      return;
    int handle = System::open(resolved.linuxPath, O_RDONLY | O_CLOEXEC);
    System::FileStatus status;
    if (handle < 0 || System::fileStatus(handle, status) < 0 || !status.isRegular) {
      if (handle >= 0)
        System::close(handle);
      return;
    }
    if (held() && status.device == device_ && status.inode == inode_) {
      System::close(handle);
      return;
    }
    release();
    if (FileSharing::markWaiting(handle, sharing) != dosOk) {
      System::close(handle);
      return;
    }
    handle_ = handle;
    device_ = status.device;
    inode_ = status.inode;
  }

  void release() {
    if (handle_ >= 0)
      System::close(handle_);
    handle_ = -1;
  }

private:
  int handle_ = -1;
  decltype(System::FileStatus::device) device_{};
  decltype(System::FileStatus::inode) inode_{};
};

} // namespace

// One attempt to open name. Returns the handle, or the negated DOS error;
// sharingConflict tells whether another opener's sharing mode refused it.
// passMarks: others' waiting marks do not refuse this opener.
static int attemptOpen(const char *name, int access, int sharing, bool create, bool truncate,
                       bool &sharingConflict, bool &writable, bool passMarks) {
  sharingConflict = false;
  DosPath::Resolved resolved;
  int error = DosPath::resolve(name, resolved);
  if (error != dosOk)
    return -error;
  if (!resolved.directoryExists)
    return -dosPathNotFound;
  if (!resolved.exists && !create)
    return -dosFileNotFound;

  // The handle is opened for reading and writing whenever the file allows
  // it, because locks need both; the DOS access is enforced by DataFile.
  int handle = System::open(resolved.linuxPath, O_RDWR | (create ? O_CREAT : 0));
  writable = handle >= 0;
  if ((handle == -EACCES || handle == -EROFS) && access == DataFile::modeRead && !create)
    handle = System::open(resolved.linuxPath, O_RDONLY);
  if (handle < 0)
    return -dosErrorFromErrno(-handle);

  System::FileStatus status;
  if (System::fileStatus(handle, status) < 0 || !status.isRegular) {
    System::close(handle);
    return -dosAccessDenied;
  }
  error = FileSharing::join(handle, access, sharing, passMarks || holdsFile(status));
  if (error == dosOk && !stillNamedBy(status, resolved.linuxPath)) {
    // Another program put a new file in this name (a rewrite renamed its
    // work file over it) between the open and the joining: this handle
    // holds the old file, which nobody will see again. The caller opens the
    // name afresh.
    System::close(handle);
    sharingConflict = true;
    return -dosAccessDenied;
  }
  // An empty file is not truncated: on ext4 a truncation to zero makes the close write the
  // file's data out at once (the safeguard for files rewritten in place), which a new file of
  // a packet build does not need.
  System::FileStatus now;
  if (error == dosOk && truncate && (System::fileStatus(handle, now) < 0 || now.size != 0)) {
    int result = System::truncate(handle, 0);
    if (result < 0)
      error = dosErrorFromErrno(-result);
  }
  if (error != dosOk) {
    sharingConflict = error == dosAccessDenied;
    System::close(handle);
    return -error;
  }
  return handle;
}

// Attempts the open until it succeeds, fails for a reason other than a
// sharing conflict, or the retry window has passed.
int DataFile::openWithRetry(const char *name, int access, int sharing, bool create, bool truncate) {
  std::int64_t start = System::monotonicMilliseconds();
  WaitingMark mark;
  for (;;) {
    bool conflict = false;
    std::int64_t waited = System::monotonicMilliseconds() - start;
    int handle = attemptOpen(name, access, sharing, create, truncate, conflict, writableHandle_,
                             mark.held() || waited >= markPatienceMilliseconds);
    if (handle >= 0 || !conflict || waited >= openRetryMilliseconds)
      return handle;
    // One that would deny what the others do now waits with a mark, so new
    // openers let it have its turn.
    if (FileSharing::waitsWhenRefused(sharing))
      mark.renew(name, sharing);
    waitTick();
  }
}

bool DataFile::open(const char *name, std::uint16_t mode, std::uint16_t bufferSize) {
  if (handle_ >= 0)
    return false;
  reset();
  mode_ = mode & ~modeBuffered;
  if ((mode_ & modeSharingMask) == 0)
    mode_ |= modeDenyNone;
  int access = mode_ & modeAccessMask;
  if (access == modeAccessMask) {
    setError(dosInvalidAccess);
    return false;
  }

  int result = -dosFileNotFound;
  bool opened = false;
  if (mode_ & modeCreate) {
    if (access == modeReadWrite) {
      // A new empty file opened for reading and writing with the sharing mode.
      mode_ = (mode_ & ~modeCreate) | modeCreateMissing;
      result = openWithRetry(name, access, mode_ & modeSharingMask, true, true);
    } else {
      result = openWithRetry(name, modeWrite, createdFileSharing, true, true);
      mode_ = (mode_ & ~(modeAccessMask | modeSharingMask)) | modeWrite;
    }
    opened = true;
  } else {
    result = openWithRetry(name, access, mode_ & modeSharingMask, false, false);
  }
  if (result < 0 && !opened && (mode_ & modeCreateMissing) && result == -dosFileNotFound)
    result = openWithRetry(name, access, mode_ & modeSharingMask, true, false);
  if (result < 0) {
    lastError_ = static_cast<std::int16_t>(-result);
    return false;
  }
  handle_ = result;
  noteHeldFile(handle_, true);

  if ((mode_ & modeText) && bufferSize == 0)
    bufferSize = textBufferSize;
  if (bufferSize != 0) {
    buffer_ = new (std::nothrow) std::uint8_t[bufferSize];
    if (buffer_ != nullptr) {
      bufferSize_ = bufferSize;
      cursor_ = buffer_;
      mode_ |= modeBuffered;
    }
  }
  if (mode_ & modeAppend)
    seek(0, 2);
  return lastError_ == 0;
}

void DataFile::close() {
  if (handle_ < 0)
    return;
  if (mode_ & modeBuffered)
    flush();
  noteHeldFile(handle_, false);
  System::close(handle_);
  reset();
}

void DataFile::reset() {
  delete[] buffer_;
  handle_ = -1;
  buffer_ = nullptr;
  cursor_ = nullptr;
  bufferSize_ = 0;
  count_ = 0;
  bufferPosition_ = 0;
  mode_ = 0;
  lastOperation_ = operationNone;
  endOfFile_ = false;
  lastError_ = 0;
  writableHandle_ = false;
}

void DataFile::clearStatus() {
  endOfFile_ = false;
  lastError_ = 0;
}

void DataFile::setError(int error) {
  lastError_ = static_cast<std::int16_t>(error);
}

bool DataFile::allowsReading() const {
  return (mode_ & modeAccessMask) != modeWrite;
}

bool DataFile::allowsWriting() const {
  return (mode_ & modeAccessMask) != modeRead;
}

int DataFile::flush() {
  if (handle_ < 0)
    return lastError_;
  if (mode_ & modeBuffered) {
    if (lastOperation_ == operationWrite && count_ > 0) {
      std::int64_t moved = System::seek(handle_, bufferPosition_, 0);
      std::int64_t written = 0;
      while (moved >= 0 && written < count_) {
        std::int64_t result = System::write(handle_, buffer_ + written, count_ - written);
        if (result <= 0) {
          setError(result < 0 ? dosErrorFromErrno(static_cast<int>(-result)) : dosDiskFull);
          break;
        }
        written += result;
      }
      if (moved < 0)
        setError(dosErrorFromErrno(static_cast<int>(-moved)));
      bufferPosition_ += written;
    } else if (lastOperation_ == operationRead) {
      bufferPosition_ += cursor_ - buffer_;
    }
    std::int64_t moved = System::seek(handle_, bufferPosition_, 0);
    if (moved < 0)
      setError(dosErrorFromErrno(static_cast<int>(-moved)));
    cursor_ = buffer_;
    count_ = 0;
  }
  lastOperation_ = operationNone;
  return lastError_;
}

bool DataFile::refill() {
  bufferPosition_ += count_;
  cursor_ = buffer_;
  count_ = 0;
  std::int64_t result = System::read(handle_, buffer_, bufferSize_);
  if (result < 0) {
    setError(dosErrorFromErrno(static_cast<int>(-result)));
    return false;
  }
  if (result == 0) {
    endOfFile_ = true;
    return false;
  }
  count_ = static_cast<std::uint16_t>(result);
  return true;
}

std::uint16_t DataFile::rawRead(std::uint8_t *buffer, std::uint16_t count) {
  if (!allowsReading()) {
    setError(dosAccessDenied);
    return 0;
  }
  std::uint16_t got = 0;
  if (!(mode_ & modeBuffered)) {
    while (got < count) {
      std::int64_t result = System::read(handle_, buffer + got, count - got);
      if (result < 0) {
        setError(dosErrorFromErrno(static_cast<int>(-result)));
        break;
      }
      if (result == 0) {
        endOfFile_ = true;
        break;
      }
      got += static_cast<std::uint16_t>(result);
    }
    return got;
  }
  if (lastOperation_ == operationWrite && flush() != 0)
    return 0;
  lastOperation_ = operationRead;
  while (got < count) {
    std::uint16_t available = static_cast<std::uint16_t>(count_ - (cursor_ - buffer_));
    if (available == 0) {
      if (!refill())
        break;
      continue;
    }
    std::uint16_t take = available < count - got ? available : count - got;
    std::memcpy(buffer + got, cursor_, take);
    cursor_ += take;
    got += take;
  }
  return got;
}

int DataFile::nextByte() {
  std::uint8_t byte;
  return rawRead(&byte, 1) == 1 ? byte : -1;
}

int DataFile::nextChar() {
  for (;;) {
    int c = nextByte();
    if (c < 0 || !(mode_ & modeText))
      return c;
    if (c == '\r')
      continue;
    if (c == ctrlZ) {
      // The Ctrl-Z stays unread, so every later read ends at it too.
      if (mode_ & modeBuffered)
        --cursor_;
      else
        System::seek(handle_, -1, 1);
      endOfFile_ = true;
      return -1;
    }
    return c;
  }
}

int DataFile::getChar() {
  clearStatus();
  if (handle_ < 0) {
    setError(dosInvalidHandle);
    return -1;
  }
  return nextChar();
}

std::uint16_t DataFile::read(void *buffer, std::uint16_t count) {
  clearStatus();
  if (handle_ < 0) {
    setError(dosInvalidHandle);
    return 0;
  }
  std::uint8_t *bytes = static_cast<std::uint8_t *>(buffer);
  if (!(mode_ & modeText))
    return rawRead(bytes, count);
  std::uint16_t got = 0;
  while (got < count) {
    int c = nextChar();
    if (c < 0)
      break;
    bytes[got++] = static_cast<std::uint8_t>(c);
  }
  return got;
}

std::uint16_t DataFile::rawWrite(const std::uint8_t *buffer, std::uint16_t count) {
  if (!allowsWriting()) {
    setError(dosAccessDenied);
    return 0;
  }
  if (!(mode_ & modeBuffered)) {
    std::uint16_t written = 0;
    while (written < count) {
      std::int64_t result = System::write(handle_, buffer + written, count - written);
      if (result <= 0) {
        setError(result < 0 ? dosErrorFromErrno(static_cast<int>(-result)) : dosDiskFull);
        break;
      }
      written += static_cast<std::uint16_t>(result);
    }
    return written;
  }
  if (lastOperation_ == operationRead && flush() != 0)
    return 0;
  if (count > bufferSize_) {
    // Larger than the buffer: straight through after the waiting bytes.
    if (flush() != 0)
      return 0;
    std::uint16_t written = 0;
    while (written < count) {
      std::int64_t result = System::write(handle_, buffer + written, count - written);
      if (result <= 0) {
        setError(result < 0 ? dosErrorFromErrno(static_cast<int>(-result)) : dosDiskFull);
        break;
      }
      written += static_cast<std::uint16_t>(result);
    }
    bufferPosition_ += written;
    return written;
  }
  if (bufferSize_ - count_ < count && flush() != 0)
    return 0;
  lastOperation_ = operationWrite;
  std::memcpy(buffer_ + count_, buffer, count);
  count_ += count;
  cursor_ = buffer_ + count_;
  return count;
}

// A full buffer is written out by rawWrite before the byte goes in.
bool DataFile::putByte(std::uint8_t byte) {
  return rawWrite(&byte, 1) == 1;
}

bool DataFile::putTextChar(int c) {
  if ((mode_ & modeText) && c == '\n' && !putByte('\r'))
    return false;
  return putByte(static_cast<std::uint8_t>(c));
}

bool DataFile::putChar(int c) {
  clearStatus();
  if (handle_ < 0) {
    setError(dosInvalidHandle);
    return false;
  }
  return putTextChar(c);
}

std::uint16_t DataFile::write(const void *buffer, std::uint16_t count) {
  clearStatus();
  if (handle_ < 0) {
    setError(dosInvalidHandle);
    return 0;
  }
  if (count == 0) {
    if (!allowsWriting()) {
      setError(dosAccessDenied);
      return 0;
    }
    flush();
    std::int64_t position = tell();
    if (position >= 0) {
      int result = System::truncate(handle_, position);
      if (result < 0)
        setError(dosErrorFromErrno(-result));
    }
    return 0;
  }
  const std::uint8_t *bytes = static_cast<const std::uint8_t *>(buffer);
  if (!(mode_ & modeText))
    return rawWrite(bytes, count);
  std::uint16_t written = 0;
  while (written < count && putTextChar(bytes[written]))
    ++written;
  return written;
}

std::int64_t DataFile::seek(std::int64_t offset, int whence) {
  clearStatus();
  if (handle_ < 0) {
    setError(dosInvalidHandle);
    return -1;
  }
  if ((mode_ & modeBuffered) && lastOperation_ == operationRead && whence != 2) {
    std::int64_t target = whence == 1 ? tell() + offset : offset;
    if (target >= bufferPosition_ && target <= bufferPosition_ + count_) {
      cursor_ = buffer_ + (target - bufferPosition_);
      return target;
    }
    offset = target;
    whence = 0;
  }
  if (flush() != 0)
    return -1;
  std::int64_t result = System::seek(handle_, offset, whence);
  if (result < 0) {
    setError(dosErrorFromErrno(static_cast<int>(-result)));
    return -1;
  }
  bufferPosition_ = result;
  return bufferPosition_;
}

std::int64_t DataFile::tell() {
  if (handle_ < 0 || lastError_ != 0)
    return -1;
  if (!(mode_ & modeBuffered)) {
    std::int64_t result = System::seek(handle_, 0, 1);
    return result < 0 ? -1 : result;
  }
  if (lastOperation_ == operationRead)
    return bufferPosition_ + (cursor_ - buffer_);
  if (lastOperation_ == operationWrite)
    return bufferPosition_ + count_;
  return bufferPosition_;
}

std::int64_t DataFile::size() {
  if (handle_ < 0)
    return -1;
  if (lastOperation_ == operationWrite && flush() != 0)
    return -1;
  System::FileStatus status;
  int result = System::fileStatus(handle_, status);
  if (result < 0) {
    setError(dosErrorFromErrno(-result));
    return -1;
  }
  return status.size;
}

bool DataFile::lockRange(std::int64_t offset, std::int64_t length, LockKind kind, LockPace pace) {
  clearStatus();
  if (handle_ < 0) {
    setError(dosInvalidHandle);
    return false;
  }
  if (length <= 0 || offset < 0 || offset + length > FileSharing::reservedBase) {
    setError(dosInvalidParameter);
    return false;
  }
  if (flush() != 0)
    return false;
  // A handle that cannot write can only take a shared lock. The ranges stay
  // below the bytes that record the sharing modes (common/FileSharing.h).
  System::LockType type = kind == lockNone                           ? System::unlock
                          : kind == lockExclusive && writableHandle_ ? System::lockWrite
                                                                     : System::lockRead;
  std::int64_t begin = System::monotonicMilliseconds();
  for (;;) {
    int result = System::setLock(handle_, offset, length, type);
    if (result == 0) {
      lastError_ = 0;
      return true;
    }
    setError(dosErrorFromErrno(-result));
    if (lastError_ != dosLockViolation ||
        System::monotonicMilliseconds() - begin >= lockRetryMilliseconds)
      return false;
    if (pace == LockPace::prompt)
      System::sleepMilliseconds(promptLockPause);
    else
      waitTick();
  }
}

bool DataFile::lock(std::int64_t offset, std::int64_t length, bool shared, LockPace pace) {
  return lockRange(offset, length, shared ? lockSharedKind : lockExclusive, pace);
}

bool DataFile::lock(std::int64_t offset, std::int64_t length) {
  return lockRange(offset, length, lockExclusive);
}

bool DataFile::lockShared(std::int64_t offset, std::int64_t length) {
  return lockRange(offset, length, lockSharedKind);
}

bool DataFile::unlock(std::int64_t offset, std::int64_t length) {
  return lockRange(offset, length, lockNone);
}

void DataFile::bufferOn() {
  if (handle_ < 0)
    return;
  if (mode_ & modeBuffered)
    flush();
  if (buffer_ != nullptr && !(mode_ & modeBuffered)) {
    std::int64_t position = System::seek(handle_, 0, 1);
    bufferPosition_ = position < 0 ? 0 : position;
    cursor_ = buffer_;
    count_ = 0;
    lastOperation_ = operationNone;
    mode_ |= modeBuffered;
  }
}

void DataFile::bufferOff() {
  if (handle_ < 0 || !(mode_ & modeBuffered))
    return;
  flush();
  mode_ &= ~modeBuffered;
}

namespace {

template <typename T> void storeLittleEndian(T value, std::uint8_t *bytes) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template <typename T> T loadLittleEndian(const std::uint8_t *bytes) {
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
  return static_cast<T>(bits);
}

} // namespace

template <typename T> static bool writeValue(DataFile &file, T value) {
  std::uint8_t bytes[sizeof(T)];
  storeLittleEndian(value, bytes);
  return file.write(bytes, sizeof(T)) == sizeof(T);
}

template <typename T> static bool readValue(DataFile &file, T &value) {
  std::uint8_t bytes[sizeof(T)];
  if (file.read(bytes, sizeof(T)) != sizeof(T))
    return false;
  value = loadLittleEndian<T>(bytes);
  return true;
}

bool DataFile::writeChar(char value) {
  return writeValue(*this, value);
}
bool DataFile::writeInt16(std::int16_t value) {
  return writeValue(*this, value);
}
bool DataFile::writeUInt16(std::uint16_t value) {
  return writeValue(*this, value);
}
bool DataFile::writeInt32(std::int32_t value) {
  return writeValue(*this, value);
}
bool DataFile::writeUInt32(std::uint32_t value) {
  return writeValue(*this, value);
}
bool DataFile::readChar(char &value) {
  return readValue(*this, value);
}
bool DataFile::readInt16(std::int16_t &value) {
  return readValue(*this, value);
}
bool DataFile::readUInt16(std::uint16_t &value) {
  return readValue(*this, value);
}
bool DataFile::readInt32(std::int32_t &value) {
  return readValue(*this, value);
}
bool DataFile::readUInt32(std::uint32_t &value) {
  return readValue(*this, value);
}

bool DataFile::writeText(const char *text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    std::uint16_t piece = length > 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(length);
    if (write(text, piece) != piece)
      return false;
    text += piece;
    length -= piece;
  }
  return lastError_ == 0;
}

bool DataFile::readLine(char *buffer, int max) {
  if (!(mode_ & modeText) || handle_ < 0) {
    if (buffer != nullptr && max >= 0)
      buffer[0] = 0;
    return false;
  }
  clearStatus();
  int length = 0;
  while (length < max) {
    int c = nextChar();
    if (c < 0)
      break;
    buffer[length++] = static_cast<char>(c);
    if (c == '\n')
      break;
  }
  buffer[length] = 0;
  return length > 0;
}

String DataFile::readLine() {
  String line;
  if (!(mode_ & modeText) || handle_ < 0)
    return line;
  clearStatus();
  for (;;) {
    int c = nextChar();
    if (c < 0)
      break;
    line.append(static_cast<char>(c));
    if (c == '\n')
      break;
  }
  return line;
}

bool DataFile::printf(const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list copy;
  va_copy(copy, arguments);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    va_end(arguments);
    setError(dosInvalidParameter);
    return false;
  }
  std::vector<char> text(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  return writeText(text.data());
}
