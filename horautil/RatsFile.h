#pragma once

#include <cstdint>

#include "common/RecordFile.h"
#include "horautil/RatsRecord.h"

// RatsFile: the RATS database Rats.Dat as a record file of 1000-byte
// records. Every read turns the record's length-prefixed name into a
// NUL-terminated text. The file is only read.
class RatsFile : public RecordFile {
public:
  static constexpr const char *fileName = "Rats.Dat";

  // Rats.Dat in directory.
  explicit RatsFile(const char *directory) { setName(directory, fileName); }

  std::uint16_t recordSize() const override { return RatsRecord::size; }
  bool readRecord() override;

  // The whole records of the open file, in 32 bits.
  std::int32_t count();

  RatsRecord record;
};
