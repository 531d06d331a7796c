/*
 * Scores how alike two texts are by edit distance, and matches a name by its best score as a whole
 * or by a single word.
 */
#include "host/core/FuzzyMatch.h"

#include <algorithm>
#include <vector>

namespace {

std::string lower(const std::string &text) {
  std::string result = text;
  for (char &c : result)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// One row serves for the whole table: after round i, row[j] is the distance between the first i
// characters of a and the first j of b.
size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Still the value of round i - 1, saved because the next column needs it as its diagonal.
      size_t above = row[j];
      size_t replace = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, replace});
      diagonal = above;
    }
  }
  return row[b.size()];
}

} // namespace

int FuzzyMatch::similarity(const std::string &a, const std::string &b) {
  size_t longer = std::max(a.size(), b.size());
  if (longer == 0)
    return 100;
  size_t distance = editDistance(lower(a), lower(b));
  // The distance is never more than the longer length, so the unsigned subtraction cannot wrap.
  // "cat" and "cut" give 100 * (3 - 1) / 3 = 66.
  return static_cast<int>(100 * (longer - distance) / longer);
}

int FuzzyMatch::match(const std::string &text, const std::string &pattern, int percentage) {
  std::string lowerText = lower(text);
  std::string lowerPattern = lower(pattern);
  if (lowerText.find(lowerPattern) != std::string::npos)
    return 100;
  int best = similarity(lowerText, lowerPattern);
  size_t start = 0;
  while (start < lowerText.size()) {
    size_t end = lowerText.find(' ', start);
    if (end == std::string::npos)
      end = lowerText.size();
    if (end > start)
      best = std::max(best, similarity(lowerText.substr(start, end - start), lowerPattern));
    start = end + 1;
  }
  if (percentage <= 0)
    return std::max(best, 1);
  return best >= percentage ? best : 0;
}
