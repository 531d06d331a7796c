// Horavex.Ini and every other profile file: any bytes as the file. The read must end, the
// sections and keys must be unique (a repeated header continues its section, a repeated key
// keeps its place), every lookup must answer what the lists hold, and a file written back must
// read again to the same sections, keys, values and comments.
#include "common/ProfileFile.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <string>
#include <vector>

namespace {

struct Entry {
  std::string key, value, comment;
};
struct Section {
  std::string name, comment;
  std::vector<Entry> entries;
};

std::vector<Section> snapshot(ProfileFile &profile) {
  std::vector<Section> sections;
  ItemList &list = profile.sections();
  for (int i = 0; i < list.count(); ++i) {
    auto *section = static_cast<ProfileSection *>(list.get(i));
    Section copy{section->name.text(), section->comment.text(), {}};
    for (int j = 0; j < section->entries.count(); ++j) {
      auto *entry = static_cast<ProfileEntry *>(section->entries.get(j));
      copy.entries.push_back({entry->key.text(), entry->value.text(), entry->comment.text()});
    }
    sections.push_back(copy);
  }
  return sections;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool equalIgnoringCase(const std::string &a, const std::string &b) {
  return String(a.c_str()) == b.c_str();
}

// Whether writing can keep what was read. Some shapes cannot survive the text format itself,
// whatever the writer does: a key that begins with ";" or "[" (from an indented line) reads back
// as a comment or a header, and an unnamed section made by a "[]" header is written without a
// header, so its lines join the section before it, its comment moves to its first entry, and
// without entries it is gone.
bool survivesWriting(const std::vector<Section> &sections) {
  for (size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].comment.size() >= static_cast<size_t>(String::maxLength))
      return false;
    for (const Entry &entry : sections[i].entries)
      if (entry.comment.size() >= static_cast<size_t>(String::maxLength))
        return false;
    if (sections[i].name.empty() &&
        (i > 0 || !sections[i].comment.empty() || sections[i].entries.empty()))
      return false;
    // A text holds at most String::maxLength characters, and a written line is longer than
    // the key and value it was read from.
    for (const Entry &entry : sections[i].entries)
      if (entry.key[0] == ';' || entry.key[0] == '[' ||
          entry.key.size() + entry.value.size() + 4 > static_cast<size_t>(String::maxLength))
        return false;
  }
  return true;
}

void fuzzProfileFile(const uint8_t *data, size_t size) {
  Scratch::makeFolder("PROFILE");
  Scratch::writeFile("PROFILE/HORAVEX.INI",
                     std::string(reinterpret_cast<const char *>(data), size));
  const char *name = "C:\\PROFILE\\HORAVEX.INI";

  std::vector<Section> first;
  {
    ProfileFile profile(name);
    // A list holds at most 32767 items: a larger file stops reading (and says so).
    FUZZ_CHECK(profile.readComplete() || size / 2 >= 32767, "a readable file is read to its end");
    FUZZ_CHECK(!profile.isModified(), "reading leaves the profile unmodified");
    first = snapshot(profile);

    for (size_t i = 0; i < first.size(); ++i) {
      const Section &section = first[i];
      for (size_t k = i + 1; k < first.size(); ++k)
        FUZZ_CHECK(!equalIgnoringCase(section.name, first[k].name),
                   "section [" + section.name + "] appears twice");
      for (size_t j = 0; j < section.entries.size(); ++j) {
        const Entry &entry = section.entries[j];
        FUZZ_CHECK(!entry.key.empty(), "an entry without a key");
        FUZZ_CHECK(!isBlank(entry.key.front()) && !isBlank(entry.key.back()),
                   "key not trimmed: '" + entry.key + "'");
        FUZZ_CHECK(entry.value.empty() ||
                       (!isBlank(entry.value.front()) && !isBlank(entry.value.back())),
                   "value not trimmed: '" + entry.value + "'");
        for (size_t k = j + 1; k < section.entries.size(); ++k)
          FUZZ_CHECK(!equalIgnoringCase(entry.key, section.entries[k].key),
                     "key " + entry.key + " appears twice");

        String value;
        FUZZ_CHECK(profile.getString(section.name.c_str(), entry.key.c_str(), value),
                   "lookup of an existing section");
        FUZZ_CHECK(entry.value == value.text(), "getString answers another value");
        std::uint16_t number16 = 7;
        std::int32_t number32 = 7;
        bool flag = false;
        FUZZ_CHECK(profile.getUnsigned(section.name.c_str(), entry.key.c_str(), number16),
                   "getUnsigned of an existing section");
        FUZZ_CHECK(profile.getLong(section.name.c_str(), entry.key.c_str(), number32),
                   "getLong of an existing section");
        FUZZ_CHECK(static_cast<std::uint16_t>(number32) == number16,
                   "16- and 32-bit conversions disagree on " + entry.value);
        profile.getBool(section.name.c_str(), entry.key.c_str(), flag);
      }
    }
    String missing("untouched");
    if (profile.findSection("no such section \x01") == nullptr)
      FUZZ_CHECK(!profile.getString("no such section \x01", "key", missing) &&
                     missing == "untouched",
                 "a missing section leaves the output untouched");

    FUZZ_CHECK(profile.write(), "the profile is written back");
  }

  ProfileFile again(name);
  FUZZ_CHECK(again.readComplete() || size / 2 >= 32767, "the written file is read to its end");
  if (!survivesWriting(first))
    return;
  std::vector<Section> second = snapshot(again);
  FUZZ_CHECK(second.size() == first.size(), "the written file has another number of sections");
  for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
    FUZZ_CHECK(first[i].name == second[i].name, "section name changed: " + first[i].name);
    FUZZ_CHECK(first[i].comment == second[i].comment, "section comment changed");
    FUZZ_CHECK(first[i].entries.size() == second[i].entries.size(),
               "section " + first[i].name + " has another number of entries");
    for (size_t j = 0; j < first[i].entries.size() && j < second[i].entries.size(); ++j) {
      const Entry &a = first[i].entries[j];
      const Entry &b = second[i].entries[j];
      FUZZ_CHECK(a.key == b.key && a.value == b.value && a.comment == b.comment,
                 "entry " + a.key + " = " + a.value + " came back as " + b.key + " = " + b.value);
    }
  }
}

FuzzRegistration registration("profile_file", fuzzProfileFile);

} // namespace
