// The packet's archiver: what the pkzip shim runs (`zip -q -j -X` of the packet files, as a
// process) against compressing the same files in the host with a Debian library: zlib's deflate
// at zip's level 6, and libdeflate at levels 1 and 6 when it is installed (libdeflate-dev). The
// files are those of a 100,000-message packet: MESSAGES.DAT (bodies of ten lines) and the index
// files. Only the compression is timed for the libraries (the ZIP headers around it cost
// nothing); zip's time is its whole process. The host keeps zip unless a library is clearly
// faster at the same level.
//
//   archive_bench [--repeats N] [--messages N]
#include "bench/BenchKit.h"

#include <zlib.h>
#ifdef TVX_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using bench::since;

std::vector<std::pair<std::string, std::string>> packetFiles(int messages) {
  std::string body;
  for (int line = 0; line < 10; ++line)
    body += "The quick brown fox jumps over the lazy dog, line " + std::to_string(line) + ".\xE3";
  body.resize(640, ' ');
  std::string data = "Produced by Qmail...";
  data.resize(128, ' ');
  std::vector<std::string> indexes(20);
  for (int n = 1; n <= messages; ++n) {
    char header[256];
    std::snprintf(header, sizeof header,
                  " %-7d12-20-2612:30%-25s%-25s%-25s%-12s%-8s%-6d\xE1%c%c%c%c ", n,
                  n % 50 == 0 ? "SYSOP" : "ALL", "ANNA KOIVU", "Benchmark message", "", "", 6,
                  static_cast<char>(1 + n % 20), 0, static_cast<char>(n & 0xFF),
                  static_cast<char>(n >> 8 & 0xFF));
    data.append(header, 128);
    data += body;
    std::uint32_t block = static_cast<std::uint32_t>(2 + (n - 1) * 6);
    indexes[n % 20].append(reinterpret_cast<const char *>(&block), 4);
    indexes[n % 20].push_back(0);
  }
  std::vector<std::pair<std::string, std::string>> files = {{"MESSAGES.DAT", data}};
  for (int a = 0; a < 20; ++a) {
    char name[16];
    std::snprintf(name, sizeof name, "%03d.NDX", a + 1);
    files.push_back({name, indexes[a]});
  }
  return files;
}

std::size_t zlibDeflate(const std::string &input, std::vector<unsigned char> &output) {
  z_stream stream{};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return 0;
  output.resize(deflateBound(&stream, input.size()));
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  int result = deflate(&stream, Z_FINISH);
  std::size_t size = result == Z_STREAM_END ? stream.total_out : 0;
  deflateEnd(&stream);
  crc32(0, reinterpret_cast<const Bytef *>(input.data()), static_cast<uInt>(input.size()));
  return size;
}

} // namespace

int main(int argc, char **argv) {
  bench::Words words(argc, argv);
  if (words.help("usage: archive_bench [--repeats N] [--messages N]\nzip of a packet's files "
                 "against zlib and libdeflate compressing the same files in the host.\n"))
    return 0;
  int repeats = words.repeats(3);
  int messages = std::max(1, words.number("--messages", 100000));
  auto files = packetFiles(messages);
  TempFolder scratch("tvx-bench-archive");
  const std::string &folder = scratch.path();
  std::size_t total = 0;
  for (const auto &file : files) {
    std::ofstream(scratch.file(file.first), std::ios::binary) << file.second;
    total += file.second.size();
  }
  std::string zip = "cd " + folder + " && rm -f P.QWK && zip -q -j -X P.QWK -- *.DAT *.NDX";
  bench::Run zipped;
  for (int i = 0; i < repeats; ++i)
    if (!bench::keepFastest(zipped, bench::runShell(zip), i == 0)) {
      std::fprintf(stderr, "archive_bench: zip failed\n");
      return 2;
    }
  double zipBest = zipped.seconds;
  std::size_t zipSize = scratch.bytes("P.QWK").size();
  std::printf("%zu bytes in %zu files\n", total, files.size());
  std::printf("zip -q (level 6, the shim's process): %.3f s, archive %ju bytes\n", zipBest,
              static_cast<uintmax_t>(zipSize));

  std::vector<unsigned char> output;
  double best = 0;
  std::size_t packed = 0;
  for (int i = 0; i < repeats; ++i) {
    auto start = bench::Clock::now();
    packed = 0;
    for (const auto &file : files)
      packed += zlibDeflate(file.second, output);
    double taken = since(start);
    best = i == 0 ? taken : std::min(best, taken);
  }
  std::printf("zlib deflate level 6 in the host:     %.3f s, %zu bytes: %.2f x zip's time\n", best,
              packed, best / zipBest);
#ifdef TVX_HAVE_LIBDEFLATE
  for (int level : {1, 6}) {
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    for (int i = 0; i < repeats; ++i) {
      auto start = bench::Clock::now();
      packed = 0;
      for (const auto &file : files) {
        output.resize(libdeflate_deflate_compress_bound(compressor, file.second.size()));
        packed += libdeflate_deflate_compress(compressor, file.second.data(), file.second.size(),
                                              output.data(), output.size());
        libdeflate_crc32(0, file.second.data(), file.second.size());
      }
      double taken = since(start);
      best = i == 0 ? taken : std::min(best, taken);
    }
    libdeflate_free_compressor(compressor);
    std::printf("libdeflate level %d in the host:       %.3f s, %zu bytes: %.2f x zip's time\n",
                level, best, packed, best / zipBest);
  }
#else
  std::printf("libdeflate: not installed (libdeflate-dev), not measured\n");
#endif
  return 0;
}
