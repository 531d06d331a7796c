// The reply packet import over any .MSG file, through the real import against the door tests'
// fake message base: it must end, post only into areas that exist and allow writing, always in
// the caller's name, never to the door's control name, private in a private-only area, and
// never more replies than the file has header blocks; the same with QWKE on.
#include "common/String.h"
#include "frame/testing/TestHost.h"
#include "qwk/DoorContext.h"
#include "qwk/ReplyImport.h"
#include "qwk/tests/FakeMessageBase.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/Scratch.h"

#include <cstring>
#include <string>

namespace {

void importOnce(const uint8_t *data, size_t size, bool qwke) {
  Scratch::makeFolder("QWKREPLY");
  TestHost host;
  FakeMessageBase base(host);
  std::strcpy(reinterpret_cast<char *>(host.userRecord.data() + 4), "John Doe");
  base.addArea(1, "General");
  base.addArea(2, "Read Only").writable = false;
  base.addArea(3, "Private").kind = 1;
  base.addArea(1000, "Last");

  DoorContext door(host.userRecord.data());
  door.settings.setQwke(qwke); // QWKE also reads the head lines of each reply
  door.packetId = "TALVDEMO";
  door.work.setBase("C:\\QWKREPLY\\");
  door.work.make();
  Scratch::writeFile("QWKREPLY/QWK_WORK/TALVDEMO.MSG",
                     std::string(reinterpret_cast<const char *>(data), size));

  ReplyImport::run(door);

  const size_t headerBlocks = size >= 128 ? (size - 128) / 128 : 0;
  FUZZ_CHECK(base.posts.size() <= headerBlocks, "more replies posted than header blocks");
  bool idMatches =
      size >= 8 &&
      String(std::string(reinterpret_cast<const char *>(data), 8).c_str()).compare("TALVDEMO") == 0;
  if (!idMatches)
    FUZZ_CHECK(base.posts.empty(), "posted from a file without the packet id");
  for (const FakePost &post : base.posts) {
    auto area = base.areas.find(post.area);
    FUZZ_CHECK(area != base.areas.end(), "posted into an unknown area");
    FUZZ_CHECK(area == base.areas.end() || area->second.writable,
               "posted into an area without write access");
    FUZZ_CHECK(post.from == "John Doe", "posted under the name " + post.from);
    FUZZ_CHECK(!(String(post.to.c_str()) == "Talvenix"), "posted to the control name");
    if (post.area == 3)
      FUZZ_CHECK(post.isPrivate == 1, "a public post in a private-only area");
    FUZZ_CHECK(post.text.find('\xE3') == std::string::npos, "a line end left in the text");
  }
  FUZZ_CHECK(host.output().find("Press [\x03"
                                "Enter\x07] to continue.\t") != std::string::npos,
             "the import ends without its prompt");
}

void fuzzReplyImport(const uint8_t *data, size_t size) {
  importOnce(data, size, false);
  importOnce(data, size, true);
}

FuzzRegistration registration("reply_import", fuzzReplyImport);

} // namespace
