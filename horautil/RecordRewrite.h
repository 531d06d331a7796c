#pragma once

#include <cstdint>
#include <functional>

#include "common/DataFile.h"
#include "common/String.h"

// RecordRewrite: rewrites a file of fixed-size records through the work file
// "Temp.$$$" in the same directory and then puts the work file in the
// source's place.
//
// The replacement is atomic: the work file is flushed and synced to the disk,
// then renamed over the source, so at every moment the source's name holds
// either the complete old file or the complete new one. When anything fails
// the source stays untouched (a partial Temp.$$$ may remain).
//
// Other lines of the BBS may write the source while the sysop runs the
// program (the bank appends to its bankbook, the host writes user records).
// The source is therefore held open for reading with the sharing mode deny
// write from the first read until the new file has taken its name: a writer
// that comes meanwhile is refused and retries (for 10 seconds, the record
// file layer's open window), and then opens the new file, so its record is
// never written into the file that is being replaced. Readers are not kept
// out. The work file is created deny all, so a second run can not write it
// at the same time.
//
// Counts are 32-bit, so files of more than 32767 records are copied whole.
class RecordRewrite {
public:
  static constexpr const char *workFileName = "Temp.$$$";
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
  // Closes what is still open; the source stays as it is.
  ~RecordRewrite();

  // Opens the source and creates the work file. On failure everything is
  // closed again and failedName() names the file that could not be opened.
  bool open();
  const String &sourceName() const { return sourceName_; }
  const String &workName() const { return workName_; }
  const String &failedName() const { return failedName_; }

  // The whole records of the source when it was opened (a trailing partial
  // record is not counted and not copied).
  std::int32_t recordCount() const { return recordCount_; }

  // Reads the records in order and writes the kept ones to the work file at
  // the next free position. Stops at the first failed read or write and
  // returns false.
  bool copy(const Visitor &visitor);

  // Ends the rewrite. With success true the work file is flushed, synced and
  // renamed over the source; the result tells whether the source now holds
  // the new file. With success false (or any failure on the way) both files
  // are closed and left as they are.
  bool finish(bool success);

private:
  void closeBoth();

  String sourceName_;
  String workName_;
  String failedName_;
  int recordSize_;
  std::int32_t recordCount_ = 0;
  DataFile source_;
  DataFile work_;
};
