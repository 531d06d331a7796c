#pragma once

#include <string>

// Where the host's file transfers may reach. A plug-in sends and receives files only in its work
// folder: a folder below the BBS folder (never the BBS folder itself) that holds none of the
// host's own files (user file, configuration, message base, logs, the time bank's book). A file
// sent must be a plain file of that folder with a single name (no symbolic or hard link); the
// transfer log goes into such a folder as well. Paths are Linux paths, judged by what they really
// point to, so "..", absolute paths elsewhere and links into other folders are refused.
class TransferScope {
public:
  explicit TransferScope(std::string bbsFolder) : bbsFolder_(std::move(bbsFolder)) {}

  // A folder files may be received into; false with the reason otherwise.
  bool allowsFolder(const std::string &folder, std::string &why) const;
  // A file that may be sent.
  bool allowsFile(const std::string &file, std::string &why) const;
  // A file that may be written as the transfer log (it may not exist yet).
  bool allowsLog(const std::string &file, std::string &why) const;

  // True for the name of one of the host's own files (letter case ignored).
  static bool isHostFile(const std::string &name);

private:
  bool isWorkFolder(const std::string &folder, std::string &why) const;
  std::string bbsFolder_;
};
