#pragma once
// Writes a plug-in holds back until the host stores the user records they belong to.
//
// An account change touches the user records (through the host) and the plug-in's own files
// (a bankbook record, a consumed order). So that a node killed at any moment leaves all of it
// done or none of it, the plug-in does not write its files itself: it lists the writes here,
// in a file of its own process below the host's base directory, and then asks the host to
// store the records (HostUserChanged, HostWriteUser). A host that knows this file takes the
// writes into the same step as the records and removes the file; a host that does not leaves
// it, and the plug-in then does the writes itself (flush) once the host call returns.
//
// The file: "TVXPW1" and two zero bytes, then one entry after another: the Linux path
// (32-bit length, the bytes), the offset (signed 64-bit; -1 appends a record at the end of the
// file, over a trailing partial record), the byte appending writers lock (signed 64-bit, -1:
// none), the data (32-bit length, the bytes). All little-endian.
#include <cstdint>
#include <string>
#include <vector>

class DataFile;

class PendingWrites {
public:
  struct Write {
    std::string path;             // Linux path of the file written
    std::int64_t offset = -1;     // where the bytes go; -1: append one record of bytes.size()
    std::int64_t appendLock = -1; // append: the byte every appending writer of the file locks
    std::vector<std::uint8_t> bytes;
  };

  // The DOS path of the file of this process below baseDirectory (a DOS path ending in "\").
  static std::string dosPath(const char *baseDirectory);

  // Adds a write to the list in the file at linuxPath (created when missing). False when the
  // file cannot be written.
  static bool add(const std::string &linuxPath, const Write &write);
  // The writes listed in the file; an empty list when there is none. A cut-off entry at the
  // end (a process killed while adding it) is left out.
  static std::vector<Write> load(const std::string &linuxPath);
  // Removes the file.
  static void discard(const std::string &linuxPath);

  // Does the writes listed in the file, in order, and removes it: for a host that took none.
  // False when one of them failed (the others are still done).
  static bool flush(const std::string &linuxPath);

  // One write, at once. An append takes the file's append lock while it finds the end and
  // writes; at, when given, receives the offset the bytes went to. A write with an append lock
  // opens the file as its appending writers do (openShared); any other write goes straight to
  // the offset.
  static bool apply(const Write &write, std::int64_t *at = nullptr);

  // Opens the file of a write with an append lock as the file's appending writers open it:
  // read and write, DOS sharing deny none, so a program that rewrites the file (holding it deny
  // write) is waited for and its new file is the one opened. With lock, also takes the append
  // lock, which holds until unlock or close.
  static bool openShared(DataFile &file, const Write &write, bool lock);
  // The end of the file in whole records of the write's size: where an append goes.
  static std::int64_t recordEnd(DataFile &file, const Write &write);

  // The entries' bytes, and back, for a host that keeps them in a journal of its own.
  static void encode(const Write &write, std::vector<std::uint8_t> &out);
  // Decodes one entry at data[position]; false (position unchanged) when it is cut off.
  static bool decode(const std::vector<std::uint8_t> &data, std::size_t &position, Write &write);
};
