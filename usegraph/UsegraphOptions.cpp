#include "usegraph/UsegraphOptions.h"

#include "common/TextHelpers.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

struct KindName {
  const char *name;
  GraphKind kind;
};

constexpr KindName kindNames[] = {
    {"Speed", GraphKind::Speed},   {"LastDays", GraphKind::LastDays}, {"Hourly", GraphKind::Hourly},
    {"Weekly", GraphKind::Weekly}, {"AvgSpeed", GraphKind::AvgSpeed},
};

// The value of an option word such as /N=30: the text from the fourth character on, or the
// empty text when the word is shorter.
const char *optionValue(const char *word) {
  return std::strlen(word) > 3 ? word + 3 : "";
}

} // namespace

UsegraphOptions UsegraphOptions::parse(int count, char **words) {
  UsegraphOptions options;
  for (int i = 1; i < count; ++i) {
    const char *word = words[i];
    if (word == nullptr)
      continue;
    if (std::isalpha(static_cast<unsigned char>(word[0]))) {
      for (const KindName &entry : kindNames)
        if (strcasecmp(word, entry.name) == 0)
          options.kind = entry.kind;
    } else if (word[0] == '/' && word[1] == 'N') {
      options.dayLimit = atoi16(optionValue(word));
    } else if (word[0] == '/' && word[1] == 'T') {
      // An empty /T= keeps the default title.
      options.customTitle.assign(optionValue(word));
      options.hasCustomTitle = !options.customTitle.empty();
      if (options.customTitle.size() > maxTitleLength)
        options.customTitle.resize(maxTitleLength);
    }
  }
  return options;
}

const char *graphKindName(GraphKind kind) {
  for (const KindName &entry : kindNames)
    if (entry.kind == kind)
      return entry.name;
  return "";
}
