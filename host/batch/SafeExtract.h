#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/batch/ArchiveScan.h"

// Unpacks an archive into a folder so that nothing is written outside it:
//  1. the archive's entry list is checked first (ArchiveScan::isSafe): an entry with an absolute
//     path, a ".." component, or a link or special file refuses the whole archive;
//  2. the archiver runs in a fresh, private folder inside the target (with options that drop
//     the entries' folders), so even an archiver that misread a name writes only there;
//  3. only regular files with a single link are moved from there into the target, under their
//     plain names (what the DOS unpackers do without their folder options); links, devices and
//     hard-linked files stay behind and the private folder is removed with them.
// What an archive may unpack to is capped (Limits): the sizes and count its entry list gives are
// checked before the archiver runs, and the private folder is watched while it runs (each file
// is also capped by the system's file size limit), so an archive whose headers lie is stopped
// too. A refused or failed extraction moves nothing into the target.
struct ExtractLimits {
  std::uint64_t totalBytes = 128u * 1024 * 1024; // all files together
  int files = 100;
  // Unpacked size per byte of archive, looked at once the unpacked size passes ratioFloor.
  std::uint64_t ratio = 200;
  std::uint64_t ratioFloor = 1024 * 1024;
};

class SafeExtract {
public:
  using Limits = ExtractLimits;

  enum class Refusal { none, notAnArchive, unsafeEntries, tooLarge, tooManyFiles, ratio, failed };

  struct Result {
    bool ok = false;
    int exitCode = -1;              // the archiver's exit status
    std::vector<std::string> files; // names moved into the target
    std::string message;            // why it failed, and the archiver's output
    Refusal refusal = Refusal::none;
  };

  // archive and target are Linux paths; overwrite replaces files of the same name (ignoring
  // letter case), otherwise they are kept.
  static Result extract(const std::string &archive, ArchiveScan::Kind kind,
                        const std::string &target, bool overwrite, int timeoutSeconds = 300,
                        const Limits &limits = Limits());

  // The one line a caller is shown for a refusal (host colour codes, ends in a line feed).
  static std::string callerText(Refusal refusal, const Limits &limits = Limits());

  // Step 3 alone: moves the regular, singly linked files found below from (never following
  // links) into the folder to under their plain names; returns the names moved.
  static std::vector<std::string> moveFiles(const std::string &from, const std::string &to,
                                            bool overwrite);
};
