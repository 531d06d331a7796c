/*
 * Sets up the demo message areas and posts the first messages in them. Area definitions come from
 * a table and are written on every run, while messages go only into areas that hold none. The area
 * numbers in the table are repeated as plain numbers in the posts below, so both must change
 * together. The first failure ends the run with the message base's own error text.
 */
#include "host/demo/DemoAreas.h"

#include "common/Clock.h"
#include "host/storage/messages/MessageBase.h"
#include "host/storage/messages/MessageBaseFolder.h"

namespace {

// One row of the table below; the two levels become the minimum levels for reading and writing.
struct DemoArea {
  int number;
  const char *name;
  std::uint8_t kind;
  std::uint16_t readLevel;
  std::uint16_t writeLevel;
  const char *shortName;
  const char *qwkName;
};

constexpr DemoArea demoAreas[] = {
    {1, "General", MessageArea::kindMixed, 10, 10, "General", "GENERAL"},
    {2, "Announcements", MessageArea::kindPublicOnly, 10, 100, "News", "NEWS"},
    {3, "Private Mail", MessageArea::kindPrivateOnly, 10, 10, "Mail", "PRIVATE"},
    {4, "Time Bank", MessageArea::kindMixed, 10, 10, "Bank", "TIMEBANK"},
    {5, "Sysop Corner", MessageArea::kindMixed, 100, 100, "Sysop", "SYSOP"},
};

// Minimum level for sysop access in every demo area, whatever its read and write levels: area 5
// opens to level 100, but its sysop rights start at 255.
constexpr std::uint16_t sysopLevel = 255;

} // namespace

bool DemoAreas::create(MessageBase &base, const std::string &sysopName,
                       const std::vector<std::string> &callerNames, std::string &error) {
  // All areas are written before the first post, since the posts refer to them by number.
  for (const DemoArea &demo : demoAreas) {
    MessageArea area;
    area.number = demo.number;
    area.name = demo.name;
    area.kind = demo.kind;
    area.readAccess.minimumLevel = demo.readLevel;
    area.writeAccess.minimumLevel = demo.writeLevel;
    area.sysopAccess.minimumLevel = sysopLevel;
    area.shortName = demo.shortName;
    area.qwkName = demo.qwkName;
    if (!base.writeArea(area)) {
      error = base.lastError();
      return false;
    }
  }

  // Read once, so that all messages of a run carry the same time.
  LocalTime now = readClock();
  int hour = now.hour;
  auto post = [&](int area, const std::string &from, const std::string &to,
                  const std::string &subject, const std::string &text, bool isPrivate,
                  std::int32_t replyTo = 0) {
    StoredMessage message;
    message.from = from;
    message.to = to;
    message.subject = subject;
    message.text = text;
    message.attributes = isPrivate ? StoredMessage::attributePrivate : 0;
    message.year = now.year;
    message.month = now.month;
    message.day = now.day;
    // One hour back, but never into the day before, as the date stays today's: 15:20 gives 14:20,
    // and 0:20 stays 0:20.
    message.hour = hour > 0 ? hour - 1 : 0;
    message.minute = now.minute;
    message.replyTo = replyTo;
    // A negative answer is a failure; its text has to be fetched from the base here, because the
    // callers below only pass on false.
    if (base.post(area, message) < 0) {
      error = base.lastError();
      return false;
    }
    return true;
  };

  // Without callers the reply in area 1 is signed "All", as front() of an empty list is undefined.
  std::string firstCaller = callerNames.empty() ? std::string("All") : callerNames.front();
  // The posts run in order and stop at the first failure. The reply names message 1, which counts
  // on the welcome text being the first message of the empty area.
  if (base.messageCount(1) == 0 &&
      !(post(1, sysopName, "All", "Welcome to the demo BBS",
             "Hello everybody,\n\nthis is the General area. Say hello, ask questions, and try\n"
             "the time bank and the QWK door from the main menu.\n\n" +
                 sysopName + "\n",
             false) &&
        post(1, firstCaller, sysopName, "Re: Welcome to the demo BBS",
             "Thanks! The offline mail door works nicely.\n", false, 1) &&
        post(1, sysopName, "All", "Node hours",
             "All three nodes are open around the clock. Please keep calls\nunder an hour in "
             "the evening.\n",
             false)))
    return false;
  if (base.messageCount(2) == 0 &&
      !post(2, sysopName, "All", "New: offline mail",
            "Callers can now fetch their mail as a QWK packet and upload\nreplies. Pick the QWK "
            "door in the main menu.\n",
            false))
    return false;
  if (base.messageCount(3) == 0) {
    // The count is taken once before the loop, so the first caller's message does not keep the
    // others from getting theirs. With no callers the area stays empty.
    for (const std::string &caller : callerNames)
      if (!post(3, sysopName, caller, "Your account",
                "Hello " + caller +
                    ",\n\nyour account is ready. Write to me here if you need "
                    "more time.\n",
                true))
        return false;
  }
  if (base.messageCount(4) == 0 &&
      !post(4, sysopName, "All", "How the time bank works",
            "Deposit the minutes you do not need today and take them out\nanother day. Loans "
            "are paid back with interest.\n",
            false))
    return false;
  if (base.messageCount(5) == 0 && !post(5, sysopName, sysopName, "Notes",
                                         "Back up Messages.db and Users.Tvx every week.\n", false))
    return false;
  return true;
}

bool DemoAreas::create(const std::string &bbsDirectory, const std::string &sysopName,
                       const std::vector<std::string> &callerNames, std::string &error) {
  // When the base cannot be opened, open() is the one to fill error, and nothing is created.
  auto base = MessageBaseFolder::open(bbsDirectory, false, error);
  return base != nullptr && create(*base, sysopName, callerNames, error);
}
