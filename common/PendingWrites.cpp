#include "common/PendingWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/System.h"

namespace {

constexpr char magic[8] = {'T', 'V', 'X', 'P', 'W', '1', 0, 0};
constexpr int lockWaitMilliseconds = 20000;
constexpr int lockRetryMilliseconds = 10;

void put32(std::vector<std::uint8_t> &out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put64(std::vector<std::uint8_t> &out, std::int64_t value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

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
  while (done < size) {
    std::int64_t put = System::write(handle, bytes + done, size - done);
    if (put <= 0)
      return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool waitForLock(int handle, std::int64_t start) {
  std::int64_t deadline = System::monotonicMilliseconds() + lockWaitMilliseconds;
  for (;;) {
    int result = System::setLock(handle, start, 1, System::lockWrite);
    if (result >= 0)
      return true;
    if ((result != -EAGAIN && result != -EACCES) || System::monotonicMilliseconds() >= deadline)
      return false;
    System::sleepMilliseconds(lockRetryMilliseconds);
  }
}

} // namespace

std::string PendingWrites::dosPath(const char *baseDirectory) {
  std::string path = baseDirectory != nullptr ? baseDirectory : "";
  if (!path.empty() && path.back() != '\\' && path.back() != '/')
    path += '\\';
  return path + "Pending." + std::to_string(static_cast<long>(getpid()));
}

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
  while (position < data.size() && decode(data, position, write))
    writes.push_back(write);
  return writes;
}

void PendingWrites::discard(const std::string &linuxPath) {
  System::removeFile(linuxPath);
}

bool PendingWrites::flush(const std::string &linuxPath) {
  std::vector<Write> writes = load(linuxPath);
  discard(linuxPath);
  bool all = true;
  for (const Write &write : writes)
    all = apply(write) && all;
  return all;
}

bool PendingWrites::apply(const Write &write, std::int64_t *at) {
  int handle = System::open(write.path, O_RDWR | O_CREAT, 0644);
  if (handle < 0)
    return false;
  bool done = false;
  if (write.offset >= 0) {
    done = writeAll(handle, write.offset, write.bytes.data(), write.bytes.size());
    if (done && at != nullptr)
      *at = write.offset;
  } else if (write.appendLock < 0 || waitForLock(handle, write.appendLock)) {
    System::FileStatus status;
    if (System::fileStatus(handle, status) >= 0) {
      auto size = static_cast<std::int64_t>(write.bytes.size());
      std::int64_t end = status.size - status.size % size;
      done = writeAll(handle, end, write.bytes.data(), write.bytes.size());
      if (done && at != nullptr)
        *at = end;
    }
    if (write.appendLock >= 0)
      System::setLock(handle, write.appendLock, 1, System::unlock);
  }
  System::close(handle);
  return done;
}
