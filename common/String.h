#pragma once

#include <cstdint>

// String: the growable text class of the system.
//
// A String owns a zero-terminated buffer of single-byte (CP437) characters.
// Its capacity, a 16-bit count of bytes, always follows the length n of the
// text: ((n + 15) / 16) * 16 + 1 (1, 17, 33, 49, ...). The buffer is
// reallocated only when an operation changes the length so that this value
// changes, so a shrinking text gives memory back. The longest text is
// maxLength characters; an operation that would make it longer keeps only
// the first maxLength characters. When memory runs out the text is left
// as it was.
//
// The text is read through text() (never null, always zero-terminated) and
// single characters through operator[]. All comparisons ignore letter case.
class String {
public:
  static constexpr int maxLength = 65520;

  // The capacity of a text of the given length.
  static constexpr std::uint16_t capacityFor(int length) {
    return static_cast<std::uint16_t>(((length + 15) / 16) * 16 + 1);
  }

  String();
  String(const String &other);
  String(String &&other) noexcept;
  String(const char *text);  // null is the empty text
  String(char c, int count); // count copies of c; empty for count <= 0
  ~String();

  String &operator=(const String &other);
  String &operator=(String &&other) noexcept;
  String &operator=(const char *text);

  // Assignment. A number becomes its decimal text.
  String &assign(const char *text);
  String &assign(const String &other);
  String &assign(char c);
  String &assign(std::int16_t number);
  String &assign(std::int32_t number);
  String &clear();

  // Growing.
  String &append(const char *text);
  String &append(const String &other);
  String &append(char c);
  String &operator+=(const char *text) { return append(text); }
  String &operator+=(const String &other) { return append(other); }
  String &operator+=(char c) { return append(c); }
  String &operator+=(std::int16_t number);
  String &operator+=(std::int32_t number);

  // Comparison, ignoring letter case (as stricmp).
  bool operator==(const char *text) const { return compare(text) == 0; }
  bool operator==(const String &other) const { return compare(other) == 0; }
  int compare(const char *text) const;
  int compare(const String &other) const { return compare(other.text()); }

  // Access.
  const char *text() const { return buffer_; }
  char operator[](int index) const { return buffer_[index]; }
  int length() const { return length_; }
  std::uint16_t capacity() const { return capacity_; }
  bool isEmpty() const { return length_ == 0; }
  char lastChar() const { return length_ > 0 ? buffer_[length_ - 1] : 0; }

  // Editing in place.
  String &toUpper();
  String &toLower();
  // Upper case for every letter that does not follow a letter, lower case
  // for the others: c:\tx\userstx.bbs becomes C:\Tx\Userstx.Bbs.
  String &capitalise();
  // Keeps the first pos characters and, when count > 0, the characters from
  // pos + count on; count 0 cuts the text at pos.
  String &remove(int pos, int count);
  // The first pos characters (padded with spaces when the text is shorter),
  // then text, then the rest.
  String &insert(int pos, const char *text);
  // count characters from start (count 0: to the end), as a new String.
  String substring(int start, int count = 0) const;
  // Remove the first (last) character when it equals c, or any one when c is 0.
  String &removeFirst(char c = 0);
  String &removeLast(char c = 0);
  // Remove spaces, line feeds and tabs at the start, the end or both.
  String &trimLeft();
  String &trimRight();
  String &trim();

  enum JustifyType { justifyLeft = 0, justifyRight = 1, justifyCentre = 2 };
  // Pads the trimmed text with spaces to width visible characters (colour
  // codes 0x01-0x07 and 0x11-0x17 take no room); width 0 means the visible
  // length. The visible length is measured before trimming. A type other
  // than 0, 1, 2 only trims.
  String &justify(int type, int width);

  // Index of the first occurrence of text, or -1.
  int find(const char *text, bool caseSensitive = true) const;
  // Replaces occurrences of find by with, left to right without overlap;
  // maxCount 0 replaces all. Returns the number of replacements. An empty
  // find replaces nothing.
  int replace(const char *find, const char *with, bool caseSensitive = true, int maxCount = 0);

  // CRC-16/XMODEM of the text, or of its upper-case form.
  std::uint16_t crc16() const;
  std::uint16_t crc16Upper() const;

  // Capacity for the current length; capacity for length n (never less than
  // the current length).
  String &shrink();
  String &reserve(int n);

  // Path helpers. fileNameOnly and directoryOnly take "\" and "/" as
  // separators; addBackslash and shortenPath look only for "\".
  // setPath: the pieces concatenated as they stand (null pieces are skipped).
  String &setPath(const char *directory, const char *name = nullptr,
                  const char *extension = nullptr);
  String &addBackslash();
  String &fileNameOnly();
  String &directoryOnly();
  // Cuts the text at its first "." anywhere in the path.
  String &stripExtension();
  String &changeExtension(const char *extension);
  // Shortens a long path for display: C:\DIR1\DIR2\FILE.EXT with maximum 15
  // becomes C:\...\FILE.EXT. A path that cannot be made shorter stays.
  String &shortenPath(int maxLength);

private:
  // Makes room for a text of the given length (capacity per the rule) and
  // sets the length and terminator. Keeps the old contents up to the new
  // length. Returns false when memory ran out (nothing changed).
  bool setLength(int length);
  bool setCapacity(std::uint16_t capacity);
  String &assignBytes(const char *bytes, int count);
  String &appendBytes(const char *bytes, int count);

  char *buffer_;
  std::uint16_t capacity_;
  int length_;
};

String operator+(const String &a, const String &b);
String operator+(const String &a, const char *b);
String operator+(const char *a, const String &b);

// A String of the path pieces concatenated: Path("C:\\TX\\", "USERS", ".BBS").
String Path(const char *directory, const char *name = nullptr, const char *extension = nullptr);
