#pragma once
// The fixture of the door's in-process tests: the kit's drive C: (with C:\BBS\ and C:\TX\), the
// test host, a message base over it and the door's context on the host's user record.
#include <gtest/gtest.h>

#include <cstring>

#include "qwk/DoorContext.h"
#include "qwk/tests/FakeMessageBase.h"
#include "qwk/tests/TestFolder.h"

class DoorFixture : public ::testing::Test {
protected:
  // The caller "John Doe" with the packet id TALVDEMO and his work folder below C:\BBS\ made.
  void johnDoeWithWorkFolder() {
    std::strcpy(reinterpret_cast<char *>(host.userRecord.data() + 4), "John Doe");
    door.packetId = "TALVDEMO";
    door.work.setBase("C:\\BBS\\");
    door.work.make();
  }

  TestFolder folder;
  TestHost host;
  FakeMessageBase base{host};
  DoorContext door{host.userRecord.data()};
};
