/*
 * Loads a text profile into a list of sections, each with its own list of entries, answers lookups
 * from these lists and writes them back whole. The parser and the setters both change the lists
 * through set(), which appends what it does not find, so file order is kept. set() raises
 * modified_; a finished load and a successful write() clear it. A search moves the lists' own
 * cursors, so a walk over sections() must not look anything up on the way.
 */
#include "common/ProfileFile.h"

#include <cstdio>
#include <new>

#include "common/DataFile.h"
#include "common/TextHelpers.h"

ProfileFile::ProfileFile(const char *fileName) : fileName_(fileName) {
  read();
  modified_ = false;
}

ProfileFile::~ProfileFile() {
  if (modified_)
    write();
}

ProfileSection *ProfileFile::findSection(const char *name) {
  for (sections_.first(); !sections_.atEnd(); sections_.next()) {
    ProfileSection *section = static_cast<ProfileSection *>(sections_.get());
    if (section->name == name)
      return section;
  }
  return nullptr;
}

bool ProfileFile::getString(const char *section, const char *key, String &out) {
  ProfileSection *found = findSection(section);
  if (found == nullptr)
    return false;
  ProfileEntry *entry = found->find(key);
  if (entry != nullptr)
    out = entry->value;
  else
    out.clear();
  // A missing key also gives true, so the number getters turn it into 0 and not into the caller's
  // default.
  return true;
}

bool ProfileFile::getUnsigned(const char *section, const char *key, std::uint16_t &out) {
  String text;
  if (!getString(section, key, text))
    return false;
  // Only the low 16 bits are kept: 70000 gives 4464.
  out = static_cast<std::uint16_t>(atoi32(text.text()));
  return true;
}

bool ProfileFile::getLong(const char *section, const char *key, std::int32_t &out) {
  String text;
  if (!getString(section, key, text))
    return false;
  out = static_cast<std::int32_t>(atoi32(text.text()));
  return true;
}

bool ProfileFile::getBool(const char *section, const char *key, bool &out) {
  String text;
  if (!getString(section, key, text))
    return false;
  if (text == "YES" || text == "Y" || text == "ON") {
    out = true;
    return true;
  }
  if (text == "NO" || text == "N" || text == "OFF") {
    out = false;
    return true;
  }
  // A missing key ends here too, since its empty text is in neither list.
  return false;
}

bool ProfileFile::set(const char *section, const char *key, const char *value) {
  ProfileSection *found = findSection(section);
  if (found == nullptr) {
    found = new (std::nothrow) ProfileSection;
    if (found == nullptr)
      return false;
    found->name = section;
    if (!sections_.append(found)) {
      delete found;
      return false;
    }
  }
  // Without a key the profile is not marked modified, even when the section is new.
  if (key == nullptr || *key == 0)
    return true;
  ProfileEntry *entry = found->find(key);
  if (entry == nullptr) {
    entry = new (std::nothrow) ProfileEntry;
    if (entry == nullptr)
      return false;
    entry->key = key;
    if (!found->entries.append(entry)) {
      delete entry;
      return false;
    }
  }
  // An existing entry keeps its place and comment; an equal value still marks the profile
  // modified.
  entry->value = value;
  modified_ = true;
  return true;
}

bool ProfileFile::setUnsigned(const char *section, const char *key, std::uint16_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(n));
  return set(section, key, text);
}

bool ProfileFile::setLong(const char *section, const char *key, std::int32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(n));
  return set(section, key, text);
}

bool ProfileFile::setBool(const char *section, const char *key, bool b) {
  return set(section, key, b ? "YES" : "NO");
}

void ProfileFile::read() {
  readComplete_ = false;
  DataFile file;
  if (!file.open(fileName_.text(), DataFile::modeText)) {
    readComplete_ = true;
    return;
  }
  String current;
  String pending;
  bool failed = false;
  for (;;) {
    String line = file.readLine();
    // A blank line still holds its line end and so does not stop the loop.
    if (line.isEmpty())
      break;
    if (line[0] == ';') {
      pending.append(line);
    } else if (line[0] == '[') {
      String name = line;
      // The line end must go first, or removeLast would not see the "]".
      name.trim();
      name.removeFirst('[');
      name.removeLast(']');
      current = name;
      // The empty key registers a section even without entries, and the search below then finds
      // it.
      if (!set(current.text(), "", "")) {
        failed = true;
        break;
      }
      if (!pending.isEmpty()) {
        findSection(current.text())->comment = pending;
        pending.clear();
      }
    } else {
      int equals = line.find("=");
      // Blank lines end here with pending kept, so a comment still reaches an entry below a blank
      // line.
      if (equals < 0)
        continue;
      // substring takes a count of 0 as the whole rest, so "=x" needs the empty key made here.
      String key = equals > 0 ? line.substring(0, equals) : String();
      String value = line.substring(equals + 1);
      key.trim();
      value.trim();
      if (key.isEmpty()) {
        if (!set(current.text(), "", "")) {
          failed = true;
          break;
        }
        pending.clear();
        continue;
      }
      if (!set(current.text(), key.text(), value.text())) {
        failed = true;
        break;
      }
      if (!pending.isEmpty()) {
        findSection(current.text())->find(key.text())->comment = pending;
        pending.clear();
      }
    }
  }
  file.close();
  readComplete_ = !failed;
  modified_ = false;
}

bool ProfileFile::write() {
  DataFile file;
  if (!file.open(fileName_.text(), DataFile::modeCreate | DataFile::modeText))
    return false;
  // The calls below stand before "&& written", so a failure is remembered but later lines are
  // still tried.
  bool written = true;
  for (sections_.first(); !sections_.atEnd(); sections_.next()) {
    ProfileSection *section = static_cast<ProfileSection *>(sections_.get());
    // read() skips the blank line, so rewriting does not pile them up.
    if (!section->comment.isEmpty())
      written = file.writeText("\n") && file.writeText(section->comment.text()) && written;
    if (!section->name.isEmpty())
      written = file.printf("[%s]\n", section->name.text()) && written;
    ItemList &entries = section->entries;
    for (entries.first(); !entries.atEnd(); entries.next()) {
      ProfileEntry *entry = static_cast<ProfileEntry *>(entries.get());
      if (!entry->comment.isEmpty())
        written = file.writeText("\n") && file.writeText(entry->comment.text()) && written;
      written = file.printf("%s = %s\n", entry->key.text(), entry->value.text()) && written;
    }
    written = file.writeText("\n\n") && written;
  }
  // Flushed before close(), whose outcome is not looked at, so that a late write error still
  // leaves modified_ set.
  written = file.flush() == 0 && written;
  file.close();
  if (written)
    modified_ = false;
  return written;
}
