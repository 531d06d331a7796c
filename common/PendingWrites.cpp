/*
 * Queues file writes in a file of their own until flush() carries them out. The queue starts with
 * magic, followed by entries that encode() writes and decode() reads back in the same field order.
 * add() puts one entry at the end; flush() loads them all, removes the queue file and hands them
 * to apply() in the order they were added. In apply(), a negative appendLock selects a plain write
 * at a fixed offset; otherwise the target is opened shared through DataFile, and a negative offset
 * then means append under a lock.
 */
#include "common/PendingWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/DataFile.h"
#include "common/System.h"

namespace {

constexpr char magic[8] = {'T', 'V', 'X', 'P', 'W', '1', 0, 0};

// Stores the low byte first, whatever the machine's byte order.
void put32(std::vector<std::uint8_t> &out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put64(std::vector<std::uint8_t> &out, std::int64_t value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Moves at only on success. Comparing the bytes left, rather than at + 4, keeps the check free of
// overflow.
bool get32(const std::vector<std::uint8_t> &data, std::size_t &at, std::uint32_t &value) {
  if (at > data.size() || data.size() - at < 4)
    return false;
  value = 0;
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t{data[at + static_cast<std::size_t>(i)]} << (8 * i);
  at += 4;
  return true;
}

bool get64(const std::vector<std::uint8_t> &data, std::size_t &at, std::int64_t &value) {
  if (at > data.size() || data.size() - at < 8)
    return false;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= std::uint64_t{data[at + static_cast<std::size_t>(i)]} << (8 * i);
  value = static_cast<std::int64_t>(bits);
  at += 8;
  return true;
}

// False only when the file cannot be opened; a read error ends the data just as the end of the
// file does.
bool readWhole(const std::string &path, std::vector<std::uint8_t> &data) {
  data.clear();
  int handle = System::open(path, O_RDONLY);
  if (handle < 0)
    return false;
  std::uint8_t block[4096];
  for (;;) {
    std::int64_t got = System::read(handle, block, sizeof block);
    if (got <= 0)
      break;
    data.insert(data.end(), block, block + got);
  }
  System::close(handle);
  return true;
}

bool writeAll(int handle, std::int64_t offset, const std::uint8_t *bytes, std::size_t size) {
  if (System::seek(handle, offset, 0) < 0)
    return false;
  std::size_t done = 0;
  // A write may take only part of the bytes, so the loop continues from there; a result of 0
  // counts as failure, or it could spin forever.
  while (done < size) {
    std::int64_t put = System::write(handle, bytes + done, size - done);
    if (put <= 0)
      return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

} // namespace

// The process id gives each running process its own queue name: "C:\BBS" and process 1234 give
// "C:\BBS\Pending.1234". A null or empty directory gives the bare file name.
std::string PendingWrites::dosPath(const char *baseDirectory) {
  std::string path = baseDirectory != nullptr ? baseDirectory : "";
  if (!path.empty() && path.back() != '\\' && path.back() != '/')
    path += '\\';
  return path + "Pending." + std::to_string(static_cast<long>(getpid()));
}

// A 5-character path with 10 data bytes takes 4 + 5 + 8 + 8 + 4 + 10 = 39 bytes.
void PendingWrites::encode(const Write &write, std::vector<std::uint8_t> &out) {
  put32(out, static_cast<std::uint32_t>(write.path.size()));
  out.insert(out.end(), write.path.begin(), write.path.end());
  put64(out, write.offset);
  put64(out, write.appendLock);
  put32(out, static_cast<std::uint32_t>(write.bytes.size()));
  out.insert(out.end(), write.bytes.begin(), write.bytes.end());
}

bool PendingWrites::decode(const std::vector<std::uint8_t> &data, std::size_t &position,
                           Write &write) {
  // Works on copies, so position and write stay unchanged if the entry is cut off or invalid.
  std::size_t at = position;
  std::uint32_t pathLength = 0, size = 0;
  Write entry;
  if (!get32(data, at, pathLength) || data.size() - at < pathLength)
    return false;
  entry.path.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                    data.begin() + static_cast<std::ptrdiff_t>(at + pathLength));
  at += pathLength;
  if (!get64(data, at, entry.offset) || !get64(data, at, entry.appendLock) ||
      !get32(data, at, size) || data.size() - at < size)
    return false;
  entry.bytes.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                     data.begin() + static_cast<std::ptrdiff_t>(at + size));
  at += size;
  // An append needs data, because recordEnd() derives the record boundary from its size.
  if (entry.path.empty() || (entry.offset < 0 && entry.bytes.empty()))
    return false;
  write = std::move(entry);
  position = at;
  return true;
}

bool PendingWrites::add(const std::string &linuxPath, const Write &write) {
  int handle = System::open(linuxPath, O_RDWR | O_CREAT, 0600);
  if (handle < 0)
    return false;
  std::int64_t end = System::seek(handle, 0, 2);
  std::vector<std::uint8_t> entry;
  // A file too short to hold the whole magic is started again from offset 0, with magic and entry
  // going out together.
  if (end < static_cast<std::int64_t>(sizeof magic)) {
    entry.assign(magic, magic + sizeof magic);
    end = 0;
  }
  encode(write, entry);
  // One write: a reader sees the entry whole or (killed half-way) cut off at the end.
  bool done = writeAll(handle, end, entry.data(), entry.size());
  System::close(handle);
  return done;
}

std::vector<PendingWrites::Write> PendingWrites::load(const std::string &linuxPath) {
  std::vector<Write> writes;
  std::vector<std::uint8_t> data;
  if (!readWhole(linuxPath, data) || data.size() < sizeof magic ||
      std::memcmp(data.data(), magic, sizeof magic) != 0)
    return writes;
  std::size_t position = sizeof magic;
  Write write;
  // Stops at the first entry that does not decode; those before it are still returned.
  while (position < data.size() && decode(data, position, write))
    writes.push_back(write);
  return writes;
}

void PendingWrites::discard(const std::string &linuxPath) {
  System::removeFile(linuxPath);
}

bool PendingWrites::flush(const std::string &linuxPath) {
  std::vector<Write> writes = load(linuxPath);
  // Removed before anything is applied, so a later flush does not find the same entries again.
  // Failures show only in the result.
  discard(linuxPath);
  bool all = true;
  // apply() stands first in the expression so that a failed write does not keep the later ones
  // from being tried.
  for (const Write &write : writes)
    all = apply(write) && all;
  return all;
}

bool PendingWrites::openShared(DataFile &file, const Write &write, bool lock) {
  constexpr std::uint16_t mode =
      DataFile::modeReadWrite | DataFile::modeCreateMissing | DataFile::modeDenyNone;
  if (!file.open(write.path.c_str(), mode))
    return false;
  // The lock covers one byte at appendLock. If it is refused, the file is closed here, so false
  // always leaves nothing open.
  if (lock && !file.lock(static_cast<std::int32_t>(write.appendLock), 1)) {
    file.close();
    return false;
  }
  return true;
}

// Rounds down to a whole record: with 300-byte records a file of 1000 bytes gives 900, so a
// partial record at the end is overwritten. Gives -1 when the size is unknown or the record is
// empty.
std::int64_t PendingWrites::recordEnd(DataFile &file, const Write &write) {
  std::int64_t size = file.size();
  auto recordSize = static_cast<std::int64_t>(write.bytes.size());
  return size < 0 || recordSize == 0 ? -1 : size - size % recordSize;
}

// On success at receives the offset really used, which for an append is known only here; on
// failure it is left alone.
bool PendingWrites::apply(const Write &write, std::int64_t *at) {
  if (write.appendLock < 0) {
    int handle = System::open(write.path, O_RDWR | O_CREAT, 0644);
    if (handle < 0)
      return false;
    bool done =
        write.offset >= 0 && writeAll(handle, write.offset, write.bytes.data(), write.bytes.size());
    System::close(handle);
    if (done && at != nullptr)
      *at = write.offset;
    return done;
  }
  DataFile file;
  bool append = write.offset < 0;
  if (!openShared(file, write, append))
    return false;
  // The end is measured only once the lock is held, so another appender using the same lock cannot
  // pick the same offset.
  std::int64_t offset = append ? recordEnd(file, write) : write.offset;
  auto size = static_cast<std::uint16_t>(write.bytes.size());
  // The size test runs before the narrowed size is used. Comparing the seek result with the 64-bit
  // offset catches one too large for 32 bits: 5000000000 would narrow to 705032704.
  bool done = offset >= 0 && write.bytes.size() <= 0xFFFF &&
              file.seek(static_cast<std::int32_t>(offset), 0) == offset &&
              file.write(write.bytes.data(), size) == size && file.flush() == 0;
  // Released only after the flush, and before the file is closed.
  if (append)
    file.unlock(static_cast<std::int32_t>(write.appendLock), 1);
  file.close();
  if (done && at != nullptr)
    *at = offset;
  return done;
}
