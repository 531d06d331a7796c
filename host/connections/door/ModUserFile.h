#pragma once
// MODUSER.DAT: what a door changed, for a board that reads it back from the drop file's folder
// after the door ends. Nine lines, each a change or blank for none:
//
// | line | content                                          | written   |
// |------|--------------------------------------------------|-----------|
// | 1    | credits to add                                   | blank     |
// | 2    | the caller's security level                      | the level |
// | 3-7  | other account values                             | blank     |
// | 8    | expiry date                                      | blank     |
// | 9    | minutes to add to the caller's time (signed)     | the sum   |
//
// Lines end in CR LF. The file goes in whole: written under another name, then renamed.
#include <string>

class ModUserFile {
public:
  static constexpr const char *fileName = "MODUSER.DAT";

  // The text of the file.
  static std::string text(int level, int minutesAdded);
  // Writes it into folder; false with a sentence in error.
  static bool write(const std::string &folder, int level, int minutesAdded, std::string &error);
};
