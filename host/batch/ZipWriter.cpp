/*
 * Packs plain files into one ZIP archive, deflating them in parallel while a single thread writes
 * the result in order. The write function opens and measures each file, cuts it into a flat list
 * of pieces and hands that list to Deflater, whose workers fill in the bytes and CRC. The writing
 * thread takes pieces by ascending index, leaves a gap for each local header and fills it once the
 * sizes and CRC are known. The central directory gathers in memory and goes out last. Workers and
 * writer share the piece list, with one mutex and condition variable guarding the progress
 * counters and done flags.
 */
#include "host/batch/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t pieceSize = 512 * 1024;
constexpr size_t dictionarySize = 32 * 1024;
constexpr int level = 6;
// Sizes and offsets in a plain ZIP are 32-bit fields. The checks use >=, so the all-ones value,
// which zip64 reserves as a marker, is refused too.
constexpr uint64_t zipLimit = 0xFFFFFFFFu;
// Pieces deflated ahead of the one being written, per thread: bounds the memory held.
constexpr size_t aheadPerThread = 4;

void put16(std::string &out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void put32(std::string &out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

struct Source {
  int fd = -1;
  uint64_t size = 0;
  uint32_t dosTime = 0;
  uint32_t dosDate = 0;
  uint32_t mode = 0;
  // The file owns the range from firstPiece up to firstPiece + pieces, exclusive, in the shared
  // list; an empty file has no pieces.
  size_t firstPiece = 0;
  size_t pieces = 0;
};

// The first four fields are set before the workers start and only read afterwards. The results
// belong to the worker that claimed the piece until done is set under the Deflater's mutex, and to
// the writer after that.
struct Piece {
  size_t source = 0;
  uint64_t offset = 0;
  size_t length = 0;
  bool last = false;
  std::string out;
  uint32_t crc = 0;
  bool ok = false;
  bool done = false;
};

// The DOS date and time of a modification time, rounded up to the even second as zip does.
void dosStamp(time_t modified, uint32_t &dosTime, uint32_t &dosDate) {
  // DOS time counts in steps of two seconds. An odd 13:45:31 becomes 13:45:32 and is stored as 13
  // << 11 | 45 << 5 | 16 = 28080; an even second stays as it is.
  time_t even = (modified + 1) & ~static_cast<time_t>(1);
  struct tm local {};
  localtime_r(&even, &local);
  // The year field counts up from 1980 and cannot be negative, so older files get the earliest
  // date the format can hold.
  if (local.tm_year < 80) {
    dosTime = 0;
    dosDate = (1 << 5) | 1; // 1980-01-01
    return;
  }
  dosTime = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  dosDate =
      static_cast<uint32_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

// Uses pread, which leaves the descriptor's position alone, so several workers can read different
// pieces of one file at once. Reaching the end of the file before length bytes counts as a
// failure.
bool readAt(int fd, char *into, size_t length, uint64_t offset) {
  while (length > 0) {
    ssize_t got = pread(fd, into, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    into += got;
    length -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// Carries on after short writes from the current file position, so the caller must have positioned
// the descriptor. On failure some of the bytes may already be in the file.
bool writeAll(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t put = ::write(fd, bytes, length);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return false;
    bytes += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

// A thread's buffers, kept from piece to piece: the input with its dictionary and the deflated
// bytes before they are copied out at their size.
struct Scratch {
  std::unique_ptr<char[]> input{new char[dictionarySize + pieceSize]};
  std::unique_ptr<char[]> output;
  size_t outputSize = 0;
};

// Deflates one piece: reads it with the dictionary before it, ends it with a sync flush (the
// last piece of a file with the final block).
void deflatePiece(const Source &source, Piece &piece, Scratch &scratch) {
  // The first piece has no dictionary. The second starts at 524288, so 32768 bytes before it are
  // read as well, from 491520, which makes at most the 557056 bytes the input buffer holds.
  size_t before = static_cast<size_t>(std::min<uint64_t>(piece.offset, dictionarySize));
  if (!readAt(source.fd, scratch.input.get(), before + piece.length, piece.offset - before))
    return;
  const Bytef *data = reinterpret_cast<const Bytef *>(scratch.input.get());
  piece.crc = static_cast<uint32_t>(crc32(0, data + before, static_cast<uInt>(piece.length)));
  z_stream stream{};
  // Negative window bits select raw deflate without the zlib header and trailer, the form a ZIP
  // entry holds. Returning here or above leaves ok false, which the writer reports as an error.
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return;
  // A failure is only remembered here, so that control still reaches deflateEnd, which frees the
  // stream's memory.
  bool ok = before == 0 || deflateSetDictionary(&stream, data, static_cast<uInt>(before)) == Z_OK;
  size_t bound = deflateBound(&stream, static_cast<uLong>(piece.length)) + 64;
  if (scratch.outputSize < bound) {
    scratch.output.reset(new char[bound]);
    scratch.outputSize = bound;
  }
  stream.next_in = const_cast<Bytef *>(data + before);
  stream.avail_in = static_cast<uInt>(piece.length);
  stream.next_out = reinterpret_cast<Bytef *>(scratch.output.get());
  stream.avail_out = static_cast<uInt>(scratch.outputSize);
  int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
  int result = deflate(&stream, flush);
  // The bound leaves room for all of it: the final block written, or the flush complete.
  ok = ok && (result == Z_STREAM_END || (flush == Z_SYNC_FLUSH && result == Z_OK &&
                                         stream.avail_in == 0 && stream.avail_out > 0));
  if (ok)
    piece.out.assign(scratch.output.get(), stream.total_out);
  deflateEnd(&stream);
  piece.ok = ok;
}

// The deflating threads and the writer's wait for the next piece.
class Deflater {
public:
  Deflater(const std::vector<Source> &sources, std::vector<Piece> &pieces, unsigned threads)
      : sources_(sources), pieces_(pieces), ahead_(aheadPerThread * threads) {
    for (unsigned i = 0; i < threads; ++i)
      workers_.emplace_back([this] { work(); });
  }
  // Lets each worker finish the piece it is on and then joins it. The lock is released before the
  // joins because the workers need it to mark their piece done and to see the stop flag.
  ~Deflater() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread &worker : workers_)
      worker.join();
  }
  Deflater(const Deflater &) = delete;
  Deflater &operator=(const Deflater &) = delete;

  // Waits for piece `index`; the pieces before it have been taken by the writer.
  Piece &take(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Moving the mark forward widens the window for workers held back by ahead_. It also
    // guarantees that the awaited piece may be claimed, since ahead_ is at least 4 with one
    // thread.
    written_ = index;
    changed_.notify_all();
    changed_.wait(lock, [&] { return pieces_[index].done; });
    return pieces_[index];
  }

private:
  void work() {
    Scratch scratch;
    for (;;) {
      size_t index;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // With 4 threads ahead_ is 16, so while the writer waits for piece 10 the workers may
        // claim pieces up to 25.
        changed_.wait(lock, [&] {
          return stopping_ || next_ >= pieces_.size() || next_ < written_ + ahead_;
        });
        if (stopping_ || next_ >= pieces_.size())
          return;
        // Claimed under the lock, so each piece goes to exactly one worker, and pieces are started
        // in index order.
        index = next_++;
      }
      Piece &piece = pieces_[index];
      deflatePiece(sources_[piece.source], piece, scratch);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The piece was filled in without the lock; setting done under it is what makes out, crc
        // and ok visible to the writer.
        piece.done = true;
      }
      changed_.notify_all();
    }
  }

  const std::vector<Source> &sources_;
  std::vector<Piece> &pieces_;
  size_t ahead_;
  std::mutex mutex_;
  // Serves both the writer waiting for a piece and the workers waiting for room, so wakeups use
  // notify_all: notify_one could wake the wrong side.
  std::condition_variable changed_;
  size_t next_ = 0;
  size_t written_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

struct Written {
  uint32_t crc = 0;
  // Sums the deflated sizes while pieces are taken; replaced by the file's own size when the entry
  // ends up stored.
  uint64_t compressed = 0;
  bool deflated = true;
  uint64_t headerOffset = 0;
};

// Builds 30 fixed bytes followed by the name. The writer reserves exactly that much before the
// data, so a change in the fields here must be matched there.
std::string localHeader(const Source &source, const std::string &name, const Written &written) {
  std::string header;
  put32(header, 0x04034B50);
  put16(header, written.deflated ? 20 : 10); // version needed to extract
  put16(header, 0);                          // flags
  put16(header, written.deflated ? 8 : 0);
  put16(header, source.dosTime);
  put16(header, source.dosDate);
  put32(header, written.crc);
  put32(header, static_cast<uint32_t>(written.compressed));
  put32(header, static_cast<uint32_t>(source.size));
  put16(header, static_cast<uint32_t>(name.size()));
  put16(header, 0); // extra field
  return header + name;
}

std::string centralEntry(const Source &source, const std::string &name, const Written &written) {
  std::string entry;
  put32(entry, 0x02014B50);
  put16(entry, 0x031E); // made by: Unix, version 3.0
  put16(entry, written.deflated ? 20 : 10);
  put16(entry, 0);
  put16(entry, written.deflated ? 8 : 0);
  put16(entry, source.dosTime);
  put16(entry, source.dosDate);
  put32(entry, written.crc);
  put32(entry, static_cast<uint32_t>(written.compressed));
  put32(entry, static_cast<uint32_t>(source.size));
  put16(entry, static_cast<uint32_t>(name.size()));
  put16(entry, 0); // extra field
  put16(entry, 0); // comment
  put16(entry, 0); // disk
  put16(entry, 0); // internal attributes
  // The upper half of the external attributes carries the Unix mode: 0100644 is 0x81A4 and becomes
  // 0x81A40000.
  put32(entry, source.mode << 16);
  put32(entry, static_cast<uint32_t>(written.headerOffset));
  return entry + name;
}

// Copies a file into the archive as it is (stored).
bool copyStored(const Source &source, int archive, uint32_t &crc) {
  std::string buffer(std::min<uint64_t>(source.size, pieceSize), '\0');
  crc = 0;
  for (uint64_t done = 0; done < source.size;) {
    size_t length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), source.size - done));
    if (!readAt(source.fd, buffer.data(), length, done))
      return false;
    // Feeding the previous value back in continues the checksum over the blocks, so the result
    // covers the whole file.
    crc = static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef *>(buffer.data()), static_cast<uInt>(length)));
    if (!writeAll(archive, buffer.data(), length))
      return false;
    done += length;
  }
  return true;
}

class Archive {
public:
  explicit Archive(const std::string &archive) : archive_(archive) {
    static std::atomic<unsigned> counter{0};
    size_t slash = archive.find_last_of('/');
    // The temporary file shares the archive's folder, so the final rename stays within one folder.
    // The process id and the counter keep simultaneous writers apart, and O_EXCL refuses a name
    // that already exists.
    temporary_ = (slash == std::string::npos ? std::string() : archive.substr(0, slash + 1)) +
                 ".zipwriter-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  ~Archive() {
    // Reached with an open descriptor only if finish was not called, so an abandoned archive is
    // removed.
    if (fd_ >= 0) {
      close(fd_);
      unlink(temporary_.c_str());
    }
  }
  Archive(const Archive &) = delete;
  Archive &operator=(const Archive &) = delete;

  int fd() const { return fd_; }
  bool finish() {
    int fd = fd_;
    // Cleared first, so the destructor neither closes the descriptor again nor unlinks the name
    // after the rename.
    fd_ = -1;
    if (close(fd) != 0 || rename(temporary_.c_str(), archive_.c_str()) != 0) {
      unlink(temporary_.c_str());
      return false;
    }
    return true;
  }

private:
  std::string archive_;
  std::string temporary_;
  int fd_ = -1;
};

} // namespace

bool ZipWriter::write(const std::string &archive, const std::vector<Entry> &entries,
                      unsigned threads, std::string &error) {
  // The end record counts entries in 16 bits.
  if (entries.size() > 0xFFFF) {
    error = "too many files for one archive";
    return false;
  }
  std::vector<Source> sources(entries.size());
  struct Closer {
    std::vector<Source> &sources;
    ~Closer() {
      for (Source &source : sources)
        if (source.fd >= 0)
          close(source.fd);
    }
  } closer{sources};
  std::vector<Piece> pieces;
  for (size_t i = 0; i < entries.size(); ++i) {
    Source &source = sources[i];
    struct stat info {};
    source.fd = open(entries[i].path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.fd < 0 || fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      error = "cannot read " + entries[i].name;
      return false;
    }
    if (static_cast<uint64_t>(info.st_size) >= zipLimit) {
      error = entries[i].name + " is too large for the archive";
      return false;
    }
    source.size = static_cast<uint64_t>(info.st_size);
    source.mode = static_cast<uint32_t>(info.st_mode & 0xFFFF);
    dosStamp(info.st_mtime, source.dosTime, source.dosDate);
    source.firstPiece = pieces.size();
    // A file of 1,200,000 bytes gives pieces of 524288, 524288 and 151424 bytes, and only the
    // third is marked last. An empty file skips the loop.
    for (uint64_t offset = 0; offset < source.size; offset += pieceSize) {
      Piece piece;
      piece.source = i;
      piece.offset = offset;
      piece.length = static_cast<size_t>(std::min<uint64_t>(pieceSize, source.size - offset));
      piece.last = offset + piece.length == source.size;
      pieces.push_back(std::move(piece));
    }
    source.pieces = pieces.size() - source.firstPiece;
  }

  Archive output(archive);
  if (output.fd() < 0) {
    error = "cannot create the archive";
    return false;
  }
  if (threads == 0)
    threads = std::max(1u, std::thread::hardware_concurrency());
  // More threads than pieces would have nothing to do, but at least one is kept even when there
  // are no pieces.
  threads = static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(1, pieces.size())));
  // Started once the piece list is complete, because the workers hold references into it. As the
  // last of these locals it is destroyed first, so an early return joins the threads before the
  // descriptors are closed and the pieces freed.
  Deflater deflater(sources, pieces, threads);

  std::string central;
  uint64_t offset = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Source &source = sources[i];
    const std::string &name = entries[i].name;
    Written written;
    written.headerOffset = offset;
    written.deflated = source.size > 0;
    // The local header needs the CRC and compressed size, known only after the data, so its 30
    // bytes plus the name are skipped now and filled in below.
    uint64_t dataOffset = offset + 30 + name.size();
    if (lseek(output.fd(), static_cast<off_t>(dataOffset), SEEK_SET) < 0) {
      error = "cannot write the archive";
      return false;
    }
    for (size_t p = 0; p < source.pieces; ++p) {
      Piece &piece = deflater.take(source.firstPiece + p);
      if (!piece.ok) {
        error = "cannot read " + name;
        return false;
      }
      // Once the running total reaches the original size, no more deflated bytes are written. The
      // loop still takes the remaining pieces, which checks them and frees their buffers.
      if (written.deflated && written.compressed + piece.out.size() >= source.size)
        written.deflated = false; // no smaller: stored below
      if (written.deflated && !writeAll(output.fd(), piece.out.data(), piece.out.size())) {
        error = "cannot write the archive";
        return false;
      }
      written.compressed += piece.out.size();
      // Joins the CRCs without reading the data again; crc32_combine needs the uncompressed length
      // of the second part.
      written.crc = p == 0 ? piece.crc
                           : static_cast<uint32_t>(crc32_combine(
                                 written.crc, piece.crc, static_cast<z_off_t>(piece.length)));
      // Swapping with an empty string gives the memory back at once, while clear could keep the
      // capacity.
      std::string().swap(piece.out);
    }
    if (!written.deflated) {
      uint32_t crc = 0;
      // Goes back to the start of the data and cuts off deflated bytes already written there. An
      // empty file also comes this way and ends with a CRC and size of zero.
      if (lseek(output.fd(), static_cast<off_t>(dataOffset), SEEK_SET) < 0 ||
          ftruncate(output.fd(), static_cast<off_t>(dataOffset)) != 0 ||
          !copyStored(source, output.fd(), crc)) {
        error = "cannot store " + name;
        return false;
      }
      written.crc = crc;
      written.compressed = source.size;
    }
    std::string header = localHeader(source, name, written);
    if (pwrite(output.fd(), header.data(), header.size(), static_cast<off_t>(offset)) !=
        static_cast<ssize_t>(header.size())) {
      error = "cannot write the archive";
      return false;
    }
    central += centralEntry(source, name, written);
    offset = dataOffset + written.compressed;
    // Checked after each file, so the next header offset, or the directory's start, still fits in
    // 32 bits.
    if (offset >= zipLimit) {
      error = "the archive would be too large";
      return false;
    }
  }
  std::string end;
  put32(end, 0x06054B50);
  put16(end, 0); // this disk
  put16(end, 0); // the disk of the central directory
  put16(end, static_cast<uint32_t>(entries.size()));
  put16(end, static_cast<uint32_t>(entries.size()));
  // Taken before the end record is appended to central, because the field covers the directory
  // entries alone.
  put32(end, static_cast<uint32_t>(central.size()));
  put32(end, static_cast<uint32_t>(offset));
  put16(end, 0); // comment
  central += end;
  // The directory and end record must stay below the limit too. The order of the conditions
  // matters: finish renames the file into place only after everything has been written.
  if (offset + central.size() >= zipLimit ||
      lseek(output.fd(), static_cast<off_t>(offset), SEEK_SET) < 0 ||
      !writeAll(output.fd(), central.data(), central.size()) || !output.finish()) {
    error = "cannot write the archive";
    return false;
  }
  return true;
}
