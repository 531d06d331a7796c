#pragma once
// HEADERS.DAT, the QWKE companion of MESSAGES.DAT: one section per message, named by the byte
// offset of its header block in MESSAGES.DAT in hexadecimal, with the message's id, the id of
// the message it replies to and its whole To, From and Subject. A reader that keeps the ids
// threads across packets. Text file, carriage return and line feed line ends:
//
//   [80]
//   Message-ID: <5.1@TVXDEMO>
//   In-Reply-To: <4.1@TVXDEMO>
//   To: Anna Koivu
//   From: Sysop
//   Subject: Re: Welcome
#include "common/DataFile.h"
#include "common/String.h"
#include "qwk/LongHeaders.h"

#include <cstdint>
#include <string>

class HeadersFile {
public:
  static constexpr const char *fileName = "HEADERS.DAT";

  void setPacketId(const String &id) { packetId_ = id.text(); }
  // Creates the file in the work directory; false when it cannot be made (the sections are
  // then dropped).
  bool open(const String &workDirectory);
  // Writes the section of a message. Its id is made of its area, its number and the packet id;
  // reference 0 gives no In-Reply-To line.
  void add(uint32_t headerBlock, int area, int32_t number, int32_t reference,
           const LongHeaders::Values &values);
  void close() { file_.close(); }

private:
  std::string messageId(int area, int32_t number) const;
  void addLine(const char *label, const char *value);
  std::string packetId_;
  std::string text_; // the section being made
  DataFile file_;
};
