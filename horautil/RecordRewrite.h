#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/DataFile.h"
#include "common/String.h"
#include "horautil/Console.h"

// RecordRewrite: rewrites a file of fixed-size records through a work file
// of its own beside the source and then puts the work file in the source's
// place.
//
// The work file's name is unique to the run (Temp<pid>-<n>.$$$ in the
// source's directory), so two runs, or a run and the leftovers of a crashed
// one, never write the same work file. It is created deny all and gets the
// owner, group and permission bits of the source before the first record
// goes in; when the owner can not be kept (a sysop who is not root running
// the program over files of another user) the rewrite is refused, since the
// replaced file would lock the BBS out of its own file. A source that is a
// symbolic link is followed: the link's target is rewritten (the work file
// goes beside the target) and the link stays a link.
//
// The replacement is atomic: the work file is flushed and synced to the disk,
// then renamed over the source, so at every moment the source's name holds
// either the complete old file or the complete new one. When anything fails
// the source stays untouched and the work file is removed.
//
// Other lines of the BBS write the source while the sysop runs the program
// (the bank appends to its bankbook, the host stores user records). The
// source is held open for reading and writing with the sharing mode deny
// write from before the first read until the new file has taken its name:
// every writer that comes meanwhile is refused and retries (10 seconds, the
// record file layer's open window) and then opens the new file, so its
// record never goes into the file that is being replaced. A second rewrite
// of the same file is such a writer too, so at most one rewrite of a file
// runs at a time and the second one works on the first one's result.
// DataFile::open checks, once the sharing mode is held, that the name still
// names the opened file, so a run that opened a file just replaced by
// another starts again on the new one. Readers are not kept out.
//
// Sizes are 64-bit: files of more than 2 GiB are counted and copied whole.
class RecordRewrite {
public:
  static constexpr std::uint16_t bufferSize = 61440;
  static constexpr int longestRecord = 4096;

  // What happens to each record: it may change the bytes and returns true to
  // write the record to the work file, false to leave it out. index counts
  // the records of the source from 0.
  using Visitor = std::function<bool(std::uint8_t *record, std::int32_t index)>;

  // sourceName is a DOS path; recordSize at most longestRecord bytes.
  RecordRewrite(const String &sourceName, int recordSize);
  RecordRewrite(const RecordRewrite &) = delete;
  RecordRewrite &operator=(const RecordRewrite &) = delete;
  // Closes what is still open and removes an unfinished work file; the source
  // stays as it is.
  ~RecordRewrite();

  // Opens the source and creates the work file. On failure everything is
  // closed again and failedName() names the file that could not be opened
  // (or whose owner could not be kept).
  bool open();
  const String &sourceName() const { return sourceName_; }
  // The work file of this run, known once open() got that far.
  const String &workName() const { return workName_; }
  const String &failedName() const { return failedName_; }
  // Writes the error of a failed open() to the console: the file that could
  // not be opened, or the owner that could not be kept.
  void reportOpenFailure(Console &console) const;

  // The whole records of the source when it was opened (a trailing partial
  // record is not counted and not copied).
  std::int32_t recordCount() const { return recordCount_; }

  // Reads the records in order and writes the kept ones to the work file at
  // the next free position. Stops at the first failed read or write and
  // returns false.
  bool copy(const Visitor &visitor);

  // Ends the rewrite. With success true the work file is flushed, synced and
  // renamed over the source; the result tells whether the source now holds
  // the new file. With success false (or any failure on the way) the source
  // is left as it is and the work file removed.
  bool finish(bool success);

private:
  bool openSource();
  bool createWork();
  void abandon();

  String sourceName_;
  String workName_;
  String failedName_;
  std::string sourcePath_; // the Linux path of the file rewritten (a link's target)
  std::string workPath_;   // the Linux path of the work file
  int recordSize_;
  bool ownerRefused_ = false;
  std::int32_t recordCount_ = 0;
  DataFile source_;
  DataFile work_;
};
