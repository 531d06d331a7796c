/*
 * Keeps a zero-terminated text in a heap buffer with its length and capacity; an empty text can
 * share one static byte instead. Assigning and appending go through assignBytes() and
 * appendBytes() to setLength(), which gets its room from setCapacity(), where buffers grow and
 * shrink. Texts are cut at maxLength, and a growth that fails for lack of memory leaves the old
 * text standing. insert(), replace() and setPath() build their result in a second String and move
 * it in, so their arguments may point into the old text.
 */
#include "common/String.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/Crc.h"

namespace {

// The buffer of every empty String that owns nothing yet.
char emptyText[1] = {0};

// Null counts as an empty text; anything longer than maxLength is cut, so the result fits an int.
int textLength(const char *text) {
  if (text == nullptr) {
    return 0;
  }
  std::size_t length = std::strlen(text);
  return length > static_cast<std::size_t>(String::maxLength) ? String::maxLength
                                                              : static_cast<int>(length);
}

// The line feed is among them, so trim() also strips the end of a line read from a file.
bool isBlank(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}

bool isLetter(char c) {
  // isalpha is undefined for negative values other than EOF, and a plain char above 127 can be
  // negative.
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isColourCode(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  return (b >= 0x01 && b <= 0x07) || (b >= 0x11 && b <= 0x17);
}

// Case-blind comparison of two zero-terminated texts, as stricmp.
int compareIgnoringCase(const char *a, const char *b) {
  for (;; ++a, ++b) {
    int ca = std::tolower(static_cast<unsigned char>(*a));
    int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb || ca == 0) {
      return ca - cb;
    }
  }
}

bool matchesAt(const char *text, const char *pattern, int count, bool caseSensitive) {
  for (int i = 0; i < count; ++i) {
    if (caseSensitive ? text[i] != pattern[i] : lower(text[i]) != lower(pattern[i])) {
      return false;
    }
  }
  return true;
}

} // namespace

String::String() : buffer_(emptyText), capacity_(1), length_(0) {}

String::String(const String &other) : String() {
  assign(other);
}

String::String(String &&other) noexcept
    : buffer_(other.buffer_), capacity_(other.capacity_), length_(other.length_) {
  // The source goes back to the shared byte, so that the buffer is freed once.
  other.buffer_ = emptyText;
  other.capacity_ = 1;
  other.length_ = 0;
}

String::String(const char *text) : String() {
  assign(text);
}

String::String(char c, int count) : String() {
  if (count > maxLength) {
    count = maxLength;
  }
  // setLength leaves new bytes unset, so they are filled here; a failed allocation leaves the
  // String empty.
  if (count > 0 && setLength(count)) {
    std::memset(buffer_, c, static_cast<std::size_t>(count));
  }
}

String::~String() {
  if (buffer_ != emptyText) {
    std::free(buffer_);
  }
}

String &String::operator=(const String &other) {
  return assign(other);
}

String &String::operator=(String &&other) noexcept {
  // Moving a String into itself would otherwise free the buffer it is about to keep.
  if (this != &other) {
    if (buffer_ != emptyText) {
      std::free(buffer_);
    }
    buffer_ = other.buffer_;
    capacity_ = other.capacity_;
    length_ = other.length_;
    other.buffer_ = emptyText;
    other.capacity_ = 1;
    other.length_ = 0;
  }
  return *this;
}

String &String::operator=(const char *text) {
  return assign(text);
}

// The capacity counts the zero byte. False means that growing failed and the text is as before.
bool String::setCapacity(std::uint16_t capacity) {
  if (capacity == capacity_) {
    return true;
  }
  if (capacity <= 1) {
    if (buffer_ != emptyText) {
      std::free(buffer_);
    }
    buffer_ = emptyText;
    capacity_ = 1;
    length_ = 0;
    emptyText[0] = 0;
    return true;
  }
  // realloc with null allocates, so a String leaving the shared byte needs no path of its own.
  char *grown =
      static_cast<char *>(std::realloc(buffer_ == emptyText ? nullptr : buffer_, capacity));
  if (grown == nullptr) {
    // A buffer that cannot shrink is simply kept larger.
    return capacity < capacity_;
  }
  // A fresh block is unset; without this zero the text would not end.
  if (buffer_ == emptyText) {
    grown[0] = 0;
  }
  buffer_ = grown;
  capacity_ = capacity;
  // A text of 10 in a capacity of 5 is cut to 4, with the zero at index 4.
  if (length_ >= capacity_) {
    length_ = capacity_ - 1;
    buffer_[length_] = 0;
  }
  return true;
}

// Sets the length and the closing zero only; bytes added by growing are unset until the caller
// fills them.
bool String::setLength(int length) {
  if (length < 0) {
    length = 0;
  }
  if (length > maxLength) {
    length = maxLength;
  }
  if (!setCapacity(capacityFor(length))) {
    return false;
  }
  // The shared byte is not written, as it also ends the texts of other Strings.
  if (buffer_ != emptyText) {
    buffer_[length] = 0;
  }
  length_ = length;
  return true;
}

String &String::assignBytes(const char *bytes, int count) {
  if (bytes == buffer_) {
    setLength(count);
    return *this;
  }
  if (count > maxLength) {
    count = maxLength;
  }
  // The source may lie inside our own buffer; copy it out first.
  if (bytes >= buffer_ && bytes < buffer_ + capacity_) {
    // setLength may move or free our buffer, so the call is repeated on the same offset in the
    // copy.
    String copy(*this);
    return assignBytes(copy.buffer_ + (bytes - buffer_), count);
  }
  // A count of 0 may come with a null source, which memcpy must not be given.
  if (setLength(count) && count > 0) {
    std::memcpy(buffer_, bytes, static_cast<std::size_t>(count));
  }
  return *this;
}

String &String::appendBytes(const char *bytes, int count) {
  if (count > maxLength - length_) {
    count = maxLength - length_;
  }
  if (count <= 0) {
    return *this;
  }
  if (bytes >= buffer_ && bytes < buffer_ + capacity_) {
    // Growing may move the buffer under the source, so its text is copied first.
    String copy(bytes);
    return appendBytes(copy.buffer_, count);
  }
  int old = length_;
  if (setLength(old + count)) {
    std::memcpy(buffer_ + old, bytes, static_cast<std::size_t>(count));
  }
  return *this;
}

String &String::assign(const char *text) {
  return assignBytes(text, textLength(text));
}

String &String::assign(const String &other) {
  if (&other == this) {
    return *this;
  }
  return assignBytes(other.buffer_, other.length_);
}

String &String::assign(char c) {
  // A lone char has no zero after it, so the count is passed; a zero char gives the empty text.
  return assignBytes(&c, c == 0 ? 0 : 1);
}

String &String::assign(std::int16_t number) {
  return assign(static_cast<std::int32_t>(number));
}

String &String::assign(std::int32_t number) {
  // Room for the longest number, -2147483648, which takes 12 bytes with its zero.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(number));
  return assign(digits);
}

String &String::clear() {
  setLength(0);
  return *this;
}

String &String::append(const char *text) {
  return appendBytes(text, textLength(text));
}

String &String::append(const String &other) {
  if (&other == this) {
    String copy(other);
    return appendBytes(copy.buffer_, copy.length_);
  }
  return appendBytes(other.buffer_, other.length_);
}

String &String::append(char c) {
  return c == 0 ? *this : appendBytes(&c, 1);
}

String &String::operator+=(std::int16_t number) {
  return *this += static_cast<std::int32_t>(number);
}

String &String::operator+=(std::int32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(number));
  return append(digits);
}

int String::compare(const char *text) const {
  return compareIgnoringCase(buffer_, text == nullptr ? "" : text);
}

String &String::toUpper() {
  for (int i = 0; i < length_; ++i) {
    buffer_[i] = upper(buffer_[i]);
  }
  return *this;
}

String &String::toLower() {
  for (int i = 0; i < length_; ++i) {
    buffer_[i] = lower(buffer_[i]);
  }
  return *this;
}

// A letter after anything but a letter starts a word, so FILE2NAME.TXT becomes File2Name.Txt.
String &String::capitalise() {
  char previous = ' ';
  for (int i = 0; i < length_; ++i) {
    char c = buffer_[i];
    if (isLetter(c)) {
      buffer_[i] = isLetter(previous) ? lower(c) : upper(c);
    }
    previous = c;
  }
  return *this;
}

String &String::remove(int pos, int count) {
  if (pos < 0 || pos >= length_) {
    return *this;
  }
  // A count of 0 or less, or one that reaches the end, removes everything from pos on.
  if (count > 0 && count < length_ - pos) {
    std::memmove(buffer_ + pos, buffer_ + pos + count,
                 static_cast<std::size_t>(length_ - pos - count));
    setLength(length_ - count);
  } else {
    setLength(pos);
  }
  return *this;
}

// A position past the end is filled up with blanks: "x" at 5 in "abc" gives "abc", two blanks and
// "x".
String &String::insert(int pos, const char *text) {
  if (pos < 0) {
    pos = 0;
  }
  String result;
  if (pos <= length_) {
    result.assignBytes(buffer_, pos);
  } else {
    result.assign(*this);
    result.append(String(' ', pos - length_));
  }
  result.append(text);
  if (pos < length_) {
    result.appendBytes(buffer_ + pos, length_ - pos);
  }
  return *this = std::move(result);
}

String String::substring(int start, int count) const {
  String result;
  if (start < 0 || start >= length_) {
    return result;
  }
  int available = length_ - start;
  // 0 or less means the whole rest, so no count asks for an empty text.
  if (count <= 0 || count > available) {
    count = available;
  }
  result.assignBytes(buffer_ + start, count);
  return result;
}

String &String::removeFirst(char c) {
  // A zero c matches whatever stands there; one character goes at most.
  if (length_ > 0 && (c == 0 || buffer_[0] == c)) {
    remove(0, 1);
  }
  return *this;
}

String &String::removeLast(char c) {
  if (length_ > 0 && (c == 0 || buffer_[length_ - 1] == c)) {
    setLength(length_ - 1);
  }
  return *this;
}

String &String::trimLeft() {
  int start = 0;
  while (start < length_ && isBlank(buffer_[start])) {
    ++start;
  }
  if (start > 0) {
    std::memmove(buffer_, buffer_ + start, static_cast<std::size_t>(length_ - start));
    setLength(length_ - start);
  }
  return *this;
}

String &String::trimRight() {
  int end = length_;
  while (end > 0 && isBlank(buffer_[end - 1])) {
    --end;
  }
  if (end < length_) {
    setLength(end);
  }
  return *this;
}

String &String::trim() {
  return trimRight().trimLeft();
}

String &String::justify(int type, int width) {
  int visible = length_;
  for (int i = 0; i < length_; ++i) {
    if (isColourCode(buffer_[i])) {
      --visible;
    }
  }
  if (width == 0) {
    width = visible;
  }
  trim();
  // A text that is wide enough is only trimmed, never cut.
  if (visible >= width) {
    return *this;
  }
  int pad = width - visible;
  switch (type) {
  case justifyLeft:
    append(String(' ', pad));
    break;
  case justifyRight:
    insert(0, String(' ', pad).text());
    break;
  case justifyCentre:
    // An odd blank goes to the right: 5 are split into 2 and 3.
    insert(0, String(' ', pad / 2).text());
    append(String(' ', pad - pad / 2));
    break;
  default:
    break;
  }
  return *this;
}

int String::find(const char *text, bool caseSensitive) const {
  // An empty or null text is found at 0, even in an empty String.
  int count = textLength(text);
  for (int p = 0; p + count <= length_; ++p) {
    if (matchesAt(buffer_ + p, text, count, caseSensitive)) {
      return p;
    }
  }
  return -1;
}

int String::replace(const char *find, const char *with, bool caseSensitive, int maxCount) {
  int findLength = textLength(find);
  // An empty pattern would match without moving p forward, and the loop would not end.
  if (findLength == 0) {
    return 0;
  }
  String result;
  int count = 0;
  int p = 0;
  int copied = 0; // the bytes before p not yet in result
  while (p <= length_ - findLength) {
    if (matchesAt(buffer_ + p, find, findLength, caseSensitive)) {
      result.appendBytes(buffer_ + copied, p - copied);
      result.append(with);
      ++count;
      // The search goes on behind the match, so "aa" replaced by "b" in "aaa" gives "ba", counted
      // once.
      p += findLength;
      copied = p;
      if (maxCount != 0 && count >= maxCount) {
        break;
      }
    } else {
      ++p;
    }
  }
  if (copied < length_) {
    result.appendBytes(buffer_ + copied, length_ - copied);
  }
  *this = std::move(result);
  return count;
}

std::uint16_t String::crc16() const {
  return ::crc16(buffer_, static_cast<std::size_t>(length_));
}

std::uint16_t String::crc16Upper() const {
  return ::crc16Upper(buffer_);
}

String &String::shrink() {
  setCapacity(capacityFor(length_));
  return *this;
}

String &String::reserve(int n) {
  // The text is never cut, but an n below the present capacity can shrink the buffer.
  if (n < length_) {
    n = length_;
  }
  if (n > maxLength) {
    n = maxLength;
  }
  setCapacity(capacityFor(n));
  return *this;
}

// No separators are added: directory must bring its backslash and extension its dot.
String &String::setPath(const char *directory, const char *name, const char *extension) {
  String result(directory);
  result.append(name);
  result.append(extension);
  return *this = std::move(result);
}

String &String::addBackslash() {
  if (lastChar() != '\\') {
    append('\\');
  }
  return *this;
}

namespace {

int lastSeparator(const char *text, int length) {
  // Both slashes count; a drive colon does not, so "C:A.TXT" has no separator.
  for (int i = length - 1; i >= 0; --i) {
    if (text[i] == '\\' || text[i] == '/') {
      return i;
    }
  }
  return -1;
}

} // namespace

String &String::fileNameOnly() {
  int separator = lastSeparator(buffer_, length_);
  if (separator >= 0) {
    remove(0, separator + 1);
  }
  return *this;
}

String &String::directoryOnly() {
  int separator = lastSeparator(buffer_, length_);
  // Without a separator the text stays as it is.
  if (separator >= 0) {
    setLength(separator + 1);
  }
  return *this;
}

String &String::stripExtension() {
  int dot = find(".");
  if (dot >= 0) {
    setLength(dot);
  }
  return *this;
}

String &String::changeExtension(const char *extension) {
  // extension comes without its dot: "A.TXT" with "BAK" gives "A.BAK".
  stripExtension();
  append('.');
  return append(extension);
}

// "C:\ONE\TWO\F.TXT" (16) with maxLength 14 first becomes "C:\...\ONE\TWO\F.TXT" (20), then loses
// ONE and TWO in turn and ends as "C:\...\F.TXT" (12).
String &String::shortenPath(int maxLength) {
  if (length_ <= maxLength) {
    return *this;
  }
  int firstBackslash = find("\\");
  if (firstBackslash < 0) {
    return *this;
  }
  String shortened(*this);
  int cut = firstBackslash + 1;
  shortened.insert(cut, "...\\");
  cut += 4;
  while (shortened.length() > maxLength) {
    // The directory name right after the "...\", with its backslash.
    const char *rest = shortened.text() + cut;
    const char *backslash = std::strchr(rest, '\\');
    // Only the file name is left, which is kept even when the result is still too long.
    if (backslash == nullptr) {
      break;
    }
    shortened.remove(cut, static_cast<int>(backslash - rest) + 1);
  }
  // Only a result that really is shorter replaces the path.
  if (shortened.length() < length_) {
    *this = std::move(shortened);
  }
  return *this;
}

// The operands stay unchanged; a sum longer than maxLength is cut.
String operator+(const String &a, const String &b) {
  String result(a);
  result.append(b);
  return result;
}

String operator+(const String &a, const char *b) {
  String result(a);
  result.append(b);
  return result;
}

String operator+(const char *a, const String &b) {
  String result(a);
  result.append(b);
  return result;
}

String Path(const char *directory, const char *name, const char *extension) {
  String result;
  result.setPath(directory, name, extension);
  return result;
}
