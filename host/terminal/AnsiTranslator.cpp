#include "host/terminal/AnsiTranslator.h"

#include "contract/CaptureCodes.h"
#include "host/terminal/Cp437.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

std::string AnsiTranslator::colour(uint8_t attribute) const {
  return ansiAttribute(attribute);
}

namespace {

// Whether a byte goes out as it is: ESC, CR, backspace and the printable characters, and CP437
// characters when they are sent raw. Screens are mostly such bytes, so they are copied in runs.
struct PassTable {
  bool passes[2][256] = {};
  PassTable() {
    for (int set = 0; set < 2; ++set)
      for (int c = 0; c < 256; ++c)
        passes[set][c] = c == 0x08 || c == 0x0D || c == 0x1B || (c >= 0x20 && c < 0x7F) ||
                         (set == 0 && c >= 0x80);
  }
};
const PassTable passTable;

#if defined(__x86_64__)
// Thirty-two bytes at a time where the processor has AVX2: up to the first byte that does not
// pass, or to where fewer than 32 bytes are left.
__attribute__((target("avx2"))) size_t skipPassingWide(const char *data, size_t from, size_t size,
                                                       bool utf8) {
  const __m256i space = _mm256_set1_epi8(0x20);
  const __m256i escape = _mm256_set1_epi8(0x1B);
  const __m256i carriageReturn = _mm256_set1_epi8(0x0D);
  const __m256i backspace = _mm256_set1_epi8(0x08);
  const __m256i del = _mm256_set1_epi8(0x7F);
  for (; from + 32 <= size; from += 32) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + from));
    __m256i printable = _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, space), bytes);
    __m256i high = utf8 ? _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, del), bytes)
                        : _mm256_cmpeq_epi8(bytes, del);
    __m256i controls = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, escape), _mm256_cmpeq_epi8(bytes, carriageReturn)),
        _mm256_cmpeq_epi8(bytes, backspace));
    __m256i pass = _mm256_or_si256(_mm256_andnot_si256(high, printable), controls);
    unsigned stops = ~static_cast<unsigned>(_mm256_movemask_epi8(pass));
    if (stops != 0)
      return from + static_cast<size_t>(__builtin_ctz(stops));
  }
  return from;
}

// keepsCrLfText's look at 32 bytes at a time from `from` (at least 1): false at the first byte
// that does not pass and is no line feed after a carriage return; else true with `from` where
// fewer than 32 bytes are left.
__attribute__((target("avx2"))) bool keptWide(const char *data, size_t &from, size_t size,
                                              bool utf8) {
  const __m256i space = _mm256_set1_epi8(0x20);
  const __m256i escape = _mm256_set1_epi8(0x1B);
  const __m256i carriageReturn = _mm256_set1_epi8(0x0D);
  const __m256i lineFeed = _mm256_set1_epi8(0x0A);
  const __m256i backspace = _mm256_set1_epi8(0x08);
  const __m256i del = _mm256_set1_epi8(0x7F);
  for (; from + 32 <= size; from += 32) {
    __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + from));
    __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + from - 1));
    __m256i printable = _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, space), bytes);
    __m256i high = utf8 ? _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, del), bytes)
                        : _mm256_cmpeq_epi8(bytes, del);
    __m256i controls = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, escape), _mm256_cmpeq_epi8(bytes, carriageReturn)),
        _mm256_cmpeq_epi8(bytes, backspace));
    __m256i lineEnds = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, lineFeed),
                                        _mm256_cmpeq_epi8(before, carriageReturn));
    __m256i kept =
        _mm256_or_si256(_mm256_or_si256(_mm256_andnot_si256(high, printable), controls), lineEnds);
    if (static_cast<unsigned>(_mm256_movemask_epi8(kept)) != 0xFFFFFFFFu)
      return false;
  }
  return true;
}

const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

// The first byte from `from` on that does not pass, or size. Many bytes at a time (AVX2 or
// SSE2, which every x86-64 has): a screen holds an ESC every few dozen bytes, so a look at each
// byte would cost more than the copying.
size_t nextToLookAt(const char *data, size_t from, size_t size, bool utf8, const bool *passes) {
#if defined(__x86_64__)
  if (hasAvx2)
    from = skipPassingWide(data, from, size, utf8);
#endif
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i escape = _mm_set1_epi8(0x1B);
  const __m128i carriageReturn = _mm_set1_epi8(0x0D);
  const __m128i backspace = _mm_set1_epi8(0x08);
  const __m128i del = _mm_set1_epi8(0x7F);
  for (; from + 16 <= size; from += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + from));
    __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(bytes, space), bytes); // from 0x20 on
    __m128i high = utf8 ? _mm_cmpeq_epi8(_mm_max_epu8(bytes, del), bytes)  // from 0x7F on
                        : _mm_cmpeq_epi8(bytes, del);
    __m128i controls = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, escape), _mm_cmpeq_epi8(bytes, carriageReturn)),
        _mm_cmpeq_epi8(bytes, backspace));
    __m128i pass = _mm_or_si128(_mm_andnot_si128(high, printable), controls);
    unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(pass)) & 0xFFFFu;
    if (stops != 0)
      return from + static_cast<size_t>(__builtin_ctz(stops));
  }
#else
  (void)utf8;
#endif
  while (from < size && passes[static_cast<unsigned char>(data[from])])
    ++from;
  return from;
}

} // namespace

std::string AnsiTranslator::translate(const std::string &bytes) const {
  const bool *passes = passTable.passes[characterSet == CharacterSet::Utf8 ? 1 : 0];
  std::string out;
  if (bytes.size() > 8)
    out.reserve(bytes.size() + bytes.size() / 16 + 16); // short texts fit the string itself
  const char *data = bytes.data();
  size_t size = bytes.size();
  const bool utf8 = characterSet == CharacterSet::Utf8;
  for (size_t i = 0; i < size;) {
    size_t run = nextToLookAt(data, i, size, utf8, passes);
    out.append(data + i, run - i);
    if (run == size)
      break;
    unsigned char c = static_cast<unsigned char>(data[run]);
    i = run + 1;
    if (Palette::isColourCode(c)) {
      out += colour(palette.attribute(c));
    } else if (c == 0x0C) {
      out += clearScreen();
    } else if (c == 0x0A) {
      out += "\r\n";
    } else if (c == 0x00 || c == 0x09) {
      // nothing to show
    } else if (characterSet == CharacterSet::Utf8) {
      out += cp437ToUtf8(c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

bool AnsiTranslator::keepsCrLfText(const char *bytes, size_t size) const {
  const bool utf8 = characterSet == CharacterSet::Utf8;
  const bool *passes = passTable.passes[utf8 ? 1 : 0];
  if (size == 0)
    return true;
  if (!passes[static_cast<unsigned char>(bytes[0])])
    return false;
  size_t at = 1;
#if defined(__x86_64__)
  // A screen block is checked whole: its line ends are no stops here.
  if (hasAvx2 && !keptWide(bytes, at, size, utf8))
    return false;
#endif
  for (at = nextToLookAt(bytes, at, size, utf8, passes); at < size;
       at = nextToLookAt(bytes, at + 1, size, utf8, passes))
    if (bytes[at] != '\n' || bytes[at - 1] != '\r')
      return false;
  return true;
}
