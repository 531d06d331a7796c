#pragma once
// One run of the QWK door for the caller on line: settings defaults, the work directory, the
// command-line modes D (build and download) and U (upload and import), the main and
// configuration menus, and the clean-up at the end, after which the last-read pointers of the
// most recent build move when a packet was downloaded.
#include "qwk/DoorContext.h"
#include "qwk/PacketScan.h"

#include <cstdint>

class Door {
public:
  Door();

  // The plug-in's main: words[0] is the module's path, words[1] the first command-line word.
  int run(int count, char **words);

  // The clean-up the host calls when the session ends (event kind 7): empties and removes the
  // work directory and, when a packet was downloaded, moves the last-read pointers (the caller
  // may hang up at any text after the download); answers 1.
  static int16_t sessionEnd(void *data);

  bool downloaded() const { return downloaded_; }
  const PacketScan &scan() const { return scan_; }

private:
  void start(int count, char **words, char &mode);
  void mainMenu();
  void configMenu();
  void archiverMenu();
  void maximumInput();
  // The message scan, DOOR.ID, CONTROL.DAT and compression; true when a packet archive exists.
  bool build();
  // Upload and import; pointers the import set are kept from the last-read list.
  void upload();
  void end();
  // The pointers of the most recent build, once, when a packet was downloaded.
  void applyPointers();
  bool packetCreated() const;

  DoorContext context_;
  PacketScan scan_;
  bool downloaded_ = false;
  bool pointersApplied_ = false;
};
