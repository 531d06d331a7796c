#pragma once

#include <cstdint>

#include "common/ItemList.h"
#include "common/ProfileSection.h"
#include "common/String.h"

// ProfileFile: a text configuration file of [section] headers and
// key = value lines, read once when constructed, looked up by section and
// key (both ignoring letter case, first match wins), changed in memory and
// written back whole by write() or, when changed, by the destructor.
//
// Reading, line by line, judged by the first character as read:
//   ";"   a comment line; the comment lines before a header or an entry
//         become its comment (kept with their line ends);
//   "["   a header: trimmed, one "[" and one "]" removed, the rest is the
//         name as it stands ("[ General ]" names " General ");
//   other the text before the first "=" is the key, the text after it the
//         value, both trimmed; a line without "=" is ignored, an empty key
//         adds nothing and drops the pending comment. A repeated key keeps
//         its place and takes the later value; a repeated header continues
//         its section.
// Writing gives every comment block a blank line before it and every section
// two blank lines after it; a file read again gives the same sections, keys,
// values and comments.
//
// A missing or unreadable file is an empty profile: every lookup fails and
// the caller's defaults stand.
class ProfileFile {
public:
  explicit ProfileFile(const char *fileName);
  ~ProfileFile();
  ProfileFile(const ProfileFile &) = delete;
  ProfileFile &operator=(const ProfileFile &) = delete;

  // False, out untouched, when the section does not exist; otherwise true and
  // out is the value of the key, or the empty text when the section has no
  // such key.
  bool getString(const char *section, const char *key, String &out);
  // The decimal value of getString's text (leading blanks and a sign
  // accepted, stopping at the first non-digit, 0 without digits), in 16 or
  // 32 bits; out untouched when the section does not exist.
  bool getUnsigned(const char *section, const char *key, std::uint16_t &out);
  bool getLong(const char *section, const char *key, std::int32_t &out);
  // YES, Y, ON give true; NO, N, OFF false (ignoring case). Anything else,
  // a missing key or section: false with out untouched.
  bool getBool(const char *section, const char *key, bool &out);

  // Finds or appends the section; with a key, replaces the value of the
  // key's entry or appends one, and marks the profile modified. An empty key
  // only makes sure that the section exists. False only when memory ran out.
  bool set(const char *section, const char *key, const char *value);
  bool setUnsigned(const char *section, const char *key, std::uint16_t n);
  bool setLong(const char *section, const char *key, std::int32_t n);
  bool setBool(const char *section, const char *key, bool b);

  // Writes the whole file anew; true on success, and then the profile is no
  // longer modified. A failed write keeps everything in memory.
  bool write();

  // Whether the initial read went through to the end (a missing file counts
  // as read).
  bool readComplete() const { return readComplete_; }
  bool isModified() const { return modified_; }
  const String &fileName() const { return fileName_; }
  // The sections in file order (of ProfileSection).
  ItemList &sections() { return sections_; }

  // The section of that name, or null.
  ProfileSection *findSection(const char *name);

private:
  void read();

  String fileName_;
  ItemList sections_;
  bool readComplete_ = false;
  bool modified_ = false;
};
