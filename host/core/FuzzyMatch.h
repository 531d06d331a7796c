#pragma once

#include <string>

// The host's fuzzy match of a name against a search text (HostFuzzyMatch), ignoring letter case
// (ASCII letters):
//  - when the search text occurs anywhere in the text (an empty search text always does), the
//    result is 100;
//  - otherwise the similarity of the search text to the whole text and to each of its words
//    (runs of characters between blanks) is 100 * (1 - d / n), d the edit distance (insertions,
//    removals and replacements of single characters) and n the length of the longer of the two;
//    the result is the best similarity, rounded down, when it reaches the percentage, else 0.
// So "smyth" finds "John Smith" at 75 % (one change in five letters gives 80), "Jon Smth" finds
// it too (two changes in ten, 80), and "Brown" does not.
namespace FuzzyMatch {
// The similarity in per cent when it is at least percentage, else 0 (a percentage of 0 or less
// lets every text through with a result of at least 1).
int match(const std::string &text, const std::string &pattern, int percentage);
// 100 * (1 - distance / longer length), rounded down; 100 for two empty texts.
int similarity(const std::string &a, const std::string &b);
} // namespace FuzzyMatch
