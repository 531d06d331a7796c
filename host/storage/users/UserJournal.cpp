/*
 * Turns one change of the user base into a checksummed byte image, reads it back and puts it into
 * place. save() and load() walk the same layout in the same order, so a change to one needs the
 * same change in the other. After a load() that returned true, writeRecords() and replayWrites()
 * carry out the two halves of the change. Both can run again over a half-finished attempt: records
 * go to offsets computed from their numbers, and an append is first looked for at its planned
 * place.
 */
#include "host/storage/users/UserJournal.h"

#include <fcntl.h>

#include <cstring>

#include "common/Crc.h"
#include "common/DataFile.h"
#include "common/LittleEndian.h"
#include "common/System.h"
#include "host/storage/users/RecordHandle.h"

namespace {

constexpr char magic[8] = {'T', 'V', 'X', 'U', 'J', '1', 0, 0};

void put32(std::vector<std::uint8_t> &out, std::uint32_t value) {
  std::uint8_t bytes[4];
  LittleEndian::storeUInt32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

template <typename Bytes> void putBytes(std::vector<std::uint8_t> &out, const Bytes &bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

bool UserJournal::exists(const std::string &path) {
  System::FileStatus status;
  return System::status(path, status) >= 0 && status.exists;
}

void UserJournal::remove(const std::string &path) {
  System::removeFile(path);
}

bool UserJournal::save(const std::string &path) const {
  std::vector<std::uint8_t> data(magic, magic + sizeof magic);
  put32(data, static_cast<std::uint32_t>(records.size()));
  put32(data, static_cast<std::uint32_t>(writes.size()));
  for (const Record &record : records) {
    put32(data, static_cast<std::uint32_t>(record.number));
    data.insert(data.end(), record.user.data(), record.user.data() + BbsUser::recordSize);
    putBytes(data, record.extension);
    putBytes(data, record.index);
  }
  for (const PendingWrites::Write &write : writes)
    PendingWrites::encode(write, data);
  // The checksum is computed before put32 appends it, so it covers everything but itself.
  put32(data, crc32(data.data(), data.size()));

  // The open below creates but does not truncate. The tail of a longer old journal would stay
  // behind the new bytes, and load(), which takes the checksum from the last four bytes of the
  // file, would reject the new journal.
  remove(path);
  RecordHandle file(path, O_RDWR | O_CREAT);
  if (file.isOpen() && file.writeAt(0, data.data(), data.size()))
    return true;
  remove(path);
  return false;
}

bool UserJournal::load(const std::string &path) {
  // A load that returns false can leave some entries filled in, so the lists are for use only
  // after true.
  records.clear();
  writes.clear();
  RecordHandle file(path, O_RDONLY);
  std::int64_t size = file.isOpen() ? file.size() : -1;
  // The smallest journal is 20 bytes: 8 of magic, two 4-byte counts and the checksum. The fixed
  // reads below rely on this.
  if (size < static_cast<std::int64_t>(sizeof magic) + 12)
    return false;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  if (file.readAt(0, data.data(), data.size()) != size ||
      std::memcmp(data.data(), magic, sizeof magic) != 0 ||
      LittleEndian::loadUInt32(&data[data.size() - 4]) != crc32(data.data(), data.size() - 4))
    return false;
  data.resize(data.size() - 4);
  std::size_t at = sizeof magic;
  std::uint32_t recordCount = LittleEndian::loadUInt32(&data[at]);
  std::uint32_t writeCount = LittleEndian::loadUInt32(&data[at + 4]);
  at += 8;
  constexpr std::size_t recordBytes =
      4 + BbsUser::recordSize + ExtensionMirror::extensionSize + indexSize;
  for (std::uint32_t i = 0; i < recordCount; ++i) {
    // A record takes 4 + 1331 + 711 + 8 = 2054 bytes. at does not pass the end in this loop, so
    // the unsigned subtraction cannot wrap.
    if (data.size() - at < recordBytes)
      return false;
    Record record;
    record.number = static_cast<int>(LittleEndian::loadUInt32(&data[at]));
    at += 4;
    std::memcpy(record.user.data(), &data[at], BbsUser::recordSize);
    at += BbsUser::recordSize;
    std::memcpy(record.extension.data(), &data[at], record.extension.size());
    at += record.extension.size();
    std::memcpy(record.index.data(), &data[at], record.index.size());
    at += record.index.size();
    records.push_back(record);
  }
  for (std::uint32_t i = 0; i < writeCount; ++i) {
    PendingWrites::Write write;
    if (!PendingWrites::decode(data, at, write) || write.offset < 0)
      return false;
    writes.push_back(write);
  }
  // Bytes left over mean that the counts and the contents disagree.
  return at == data.size();
}

bool UserJournal::writeRecords(RecordHandle &userFile, RecordHandle &extensionFile,
                               const std::string &indexPath) const {
  RecordHandle indexFile(indexPath, O_RDWR | O_CREAT);
  for (const Record &record : records) {
    // Widened to 64 bits before the multiplications. Record 2 goes to offset 2662 in the user
    // file, 1422 in the extension file and 16 in the index.
    std::int64_t n = record.number;
    if (!userFile.writeAt(n * BbsUser::recordSize, record.user.data(), BbsUser::recordSize) ||
        !extensionFile.writeAt(n * ExtensionMirror::extensionSize, record.extension.data(),
                               record.extension.size()) ||
        !indexFile.writeAt(n * indexSize, record.index.data(), record.index.size()))
      return false;
  }
  return true;
}

bool UserJournal::replayWrites() const {
  bool all = true;
  for (const PendingWrites::Write &write : writes) {
    if (write.appendLock < 0) {
      // apply() stands first so that an earlier failure does not keep the later writes from being
      // tried.
      all = PendingWrites::apply(write) && all;
      continue;
    }
    // An append: under the file's append lock, its place either holds its bytes (written before
    // the kill) or not; then it goes to the end, which is its place unless another writer has
    // appended since.
    DataFile file;
    if (!PendingWrites::openShared(file, write, true)) {
      all = false;
      continue;
    }
    std::vector<std::uint8_t> there(write.bytes.size());
    auto size = static_cast<std::uint16_t>(write.bytes.size());
    bool done = file.seek(static_cast<std::int32_t>(write.offset), 0) == write.offset &&
                file.read(there.data(), size) == size && there == write.bytes;
    if (!done) {
      std::int64_t end = PendingWrites::recordEnd(file, write);
      done = end >= 0 && file.seek(static_cast<std::int32_t>(end), 0) == end &&
             file.write(write.bytes.data(), size) == size && file.flush() == 0;
    }
    file.unlock(static_cast<std::int32_t>(write.appendLock), 1);
    file.close();
    all = done && all;
  }
  return all;
}
