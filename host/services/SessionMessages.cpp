// The message services of a session, over the BBS's message base.
#include "host/services/Session.h"

#include "common/AccessFlags.h"
#include "common/HostUserRecord.h"

#include "host/core/MessageEditor.h"
#include "host/storage/messages/MessageText.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <unistd.h>

namespace {

// The editor talks to the caller through the session's terminal and line input.
class SessionEditorTerminal : public EditorTerminal {
public:
  explicit SessionEditorTerminal(Session &session) : session(session) {}
  void print(const std::string &text) override { session.hostText(text); }
  bool readLine(std::string &line, int maximumLength) override {
    // Session::input writes a closing zero after the text, hence the extra byte.
    std::string buffer(static_cast<size_t>(std::max(maximumLength, 0)) + 1, '\0');
    int16_t length = session.input(buffer.data(), static_cast<int16_t>(maximumLength), 0);
    session.hostText("\n");
    line.assign(buffer.data(), static_cast<size_t>(length));
    // False tells the editor that the session has ended, in which case the line is empty unless
    // Enter had already come.
    return session.ended() == SessionEnd::None;
  }

private:
  Session &session;
};

std::string currentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
}

// MsgTmp of the current directory, found ignoring case; false when there is none.
bool readEditorText(std::string &text) {
  std::string directory = currentDirectory();
  std::string path = directory + "/" + MessageEditor::textFile;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

} // namespace

std::string Session::callerName() const {
  return UserLayout::name.get(userRecord.data());
}

bool Session::meets(const AccessRequirement &requirement) {
  return requirement.isMetBy(UserLayout::securityLevel.get(userRecord.data()),
                             UserLayout::accessFlags.get(userRecord.data()));
}

int16_t Session::checkAccess(const uint8_t *requirement) {
  // A null requirement is refused, not treated as open to everyone.
  return requirement != nullptr && meets(AccessRequirement::load(requirement)) ? 1 : 0;
}

bool Session::maySee(const StoredMessage &message, const MessageArea &area) {
  if (!message.isPrivate())
    return true;
  std::string name = callerName();
  return strcasecmp(message.to.c_str(), name.c_str()) == 0 ||
         strcasecmp(message.from.c_str(), name.c_str()) == 0 || meets(area.sysopAccess);
}

int16_t Session::areaCount() {
  // The answer is the highest area number, which need not equal the number of areas; readArea
  // answers 0 for a number that cannot be read.
  return messages != nullptr ? static_cast<int16_t>(messages->highestArea()) : 0;
}

int16_t Session::readArea(int16_t area, uint8_t *record) {
  MessageArea found;
  if (messages == nullptr || record == nullptr || !messages->readArea(area, found))
    return 0;
  found.store(record);
  return 1;
}

int32_t Session::highestMessage(int16_t area) {
  return messages != nullptr ? messages->highestMessage(area) : 0;
}

int32_t Session::messageCount(int16_t area) {
  return messages != nullptr ? messages->messageCount(area) : 0;
}

int32_t Session::getLastRead(int16_t area, int32_t user) {
  return messages != nullptr ? messages->lastRead(area, user) : 0;
}

void Session::setLastRead(int16_t area, int32_t user, int32_t message) {
  endPosts(true); // a pointer is stored by itself, never dropped with posts
  if (messages != nullptr && !messages->setLastRead(area, user, message))
    logText(0, "HostSetLastRead: " + messages->lastError());
}

// Direction -1 reads backwards, any other value forwards.
int16_t Session::findVisible(uint8_t *record, int16_t area, int16_t direction, int32_t from) {
  MessageArea areaRecord;
  if (messages == nullptr || record == nullptr || !messages->readArea(area, areaRecord))
    return 0;
  MessageBase::Direction way =
      direction == -1 ? MessageBase::Direction::backward : MessageBase::Direction::forward;
  StoredMessage message;
  // The test for from >= 0 ends a backward walk: after message 0 is refused, from becomes -1.
  while (from >= 0 && messages->findMessage(area, from, way, message)) {
    if (maySee(message, areaRecord)) {
      message.store(record);
      return 1;
    }
    // The walk goes on from the message found, not from the number asked for: if a search from 5
    // finds 8 and the caller may not see it, the next search starts at 9 forwards or 7 backwards.
    from = way == MessageBase::Direction::forward ? message.number + 1 : message.number - 1;
  }
  return 0;
}

int16_t Session::firstMessage(uint8_t *record, int16_t area, int16_t direction, int32_t from) {
  return findVisible(record, area, direction, from);
}

int16_t Session::nextMessage(uint8_t *record, int16_t area, int16_t direction) {
  if (record == nullptr)
    return 0;
  // The session keeps no reading position; the record filled by the previous call is the position.
  // From message 12 the search starts at 13 forwards or at 11 backwards.
  int32_t number = StoredMessage::load(record).number;
  return findVisible(record, area, direction, direction == -1 ? number - 1 : number + 1);
}

// The message a record names, when the caller may see it.
bool Session::readVisible(const uint8_t *record, StoredMessage &message) {
  if (messages == nullptr || record == nullptr)
    return false;
  // Only the area and number are taken from the plug-in's record. The message is read again from
  // the base, so the privacy test uses the stored names and attributes, not what the buffer holds
  // now.
  StoredMessage header = StoredMessage::load(record);
  MessageArea area;
  return messages->readArea(header.area, area) &&
         messages->readMessage(header.area, header.number, message) && maySee(message, area);
}

// maximum counts characters: the buffer holds maximum + 1 bytes with the closing zero.
int16_t Session::messageText(const uint8_t *record, char *text, int16_t maximum) {
  if (text == nullptr || maximum <= 0)
    return 0;
  // The text is emptied before the lookup, so a message that is missing or hidden leaves an empty
  // string and not old buffer contents.
  text[0] = 0;
  StoredMessage message;
  if (!readVisible(record, message))
    return 0;
  // The conversion comes before the cut, so maximum limits the text in the host's form, whose
  // length may differ from the stored one.
  std::string body = MessageText::toHost(message.text);
  size_t length = std::min(body.size(), static_cast<size_t>(maximum));
  std::memcpy(text, body.data(), length);
  text[length] = 0;
  return static_cast<int16_t>(length);
}

void Session::setMessageText(const char *text) {
  messageToPost = text != nullptr ? text : "";
  // The flag is kept apart from the text because an empty text, also from a null pointer, counts
  // as set; post then uses it and does not look for the editor's file.
  hasMessageToPost = true;
}

void Session::setReplyTo(int32_t number) {
  // Zero or a negative number cancels a reply-to set earlier.
  replyToPost = number > 0 ? number : 0;
}

int16_t Session::messageField(const uint8_t *record, int16_t field, char *text, int16_t maximum) {
  if (text == nullptr || maximum <= 0)
    return 0;
  text[0] = 0;
  StoredMessage message;
  if (!readVisible(record, message))
    return 0;
  const std::string *value = field == HostCall::fieldFrom      ? &message.from
                             : field == HostCall::fieldTo      ? &message.to
                             : field == HostCall::fieldSubject ? &message.subject
                                                               : nullptr;
  // For an unknown field the answer is 0, with text already emptied above.
  if (value == nullptr)
    return 0;
  // Here maximum is the whole buffer with its closing zero, unlike in messageText: a maximum of 36
  // gives at most 35 characters.
  size_t length = std::min(value->size(), static_cast<size_t>(maximum - 1));
  std::memcpy(text, value->data(), length);
  text[length] = 0;
  return static_cast<int16_t>(length);
}

int16_t Session::runEditor() {
  SessionEditorTerminal editorTerminal(*this);
  MessageEditor editor(editorTerminal);
  // The editor is given the current directory because post looks there for its text file when no
  // text was set. The directory must therefore stay the same between the two calls.
  return editor.run(currentDirectory()) == MessageEditor::Result::saved ? 1 : 0;
}

int16_t Session::postMessage(const char *from, const char *to, const char *subject, int16_t area,
                             int16_t isPrivate) {
  return post(Poster::caller, from, to, subject, area, isPrivate);
}

int16_t Session::postNotice(const char *from, const char *to, const char *subject, int16_t area,
                            int16_t isPrivate) {
  return post(Poster::plugin, from, to, subject, area, isPrivate);
}

// Checks the area and the poster's rights, builds the message, settles which transaction it
// belongs to and then hands it to the base. Answers the message number, postDuplicate for a
// skipped duplicate, or -1 on failure; nothing reaches the base before the checks have passed.
int16_t Session::post(Poster poster, const char *from, const char *to, const char *subject,
                      int16_t area, int16_t isPrivate) {
  const std::string service = poster == Poster::caller ? "HostPostMessage: " : "HostPostNotice: ";
  // The reply-to set before belongs to this post alone, also when it fails.
  int32_t replyTo = replyToPost;
  replyToPost = 0;
  if (messages == nullptr) {
    logText(0, service + "this BBS has no message base");
    return -1;
  }
  MessageArea areaRecord;
  if (!messages->readArea(area, areaRecord)) {
    logText(0, service + "no area " + std::to_string(area));
    return -1;
  }
  // A message the caller wrote needs his write access; a plug-in's notice does not (a read-only
  // notices area is where a bank posts what it did).
  if (poster == Poster::caller && !meets(areaRecord.writeAccess)) {
    logText(0, service + callerName() + " may not write in area " + std::to_string(area));
    return -1;
  }
  StoredMessage message;
  // A text set by setMessageText goes before the editor's file. Only a caller's post may fall back
  // to that file; a notice without a set text fails.
  if (hasMessageToPost) {
    message.text = messageToPost;
  } else if (poster == Poster::plugin) {
    logText(0, service + "no text was set");
    return -1;
  } else if (!readEditorText(message.text)) {
    return -1;
  }
  // Cleared only once a text has been taken, so a post refused above for its area or access leaves
  // the set text for the next post. The reply-to number, in contrast, is already used up.
  hasMessageToPost = false;
  message.replyTo = replyTo;
  message.text = MessageText::toStored(message.text);
  message.from = from != nullptr ? from : "";
  message.to = to != nullptr ? to : "";
  message.subject = subject != nullptr ? subject : "";
  if (isPrivate != 0)
    message.attributes |= StoredMessage::attributePrivate;
  // The session's clock is used, not the system's directly, so a scripted run stamps its messages
  // with the date and time it shows the module.
  LocalTime now = clock.now();
  message.year = now.year;
  message.month = now.month;
  message.day = now.day;
  message.hour = now.hour;
  message.minute = now.minute;
  MessageBase::Duplicates duplicates =
      skipDuplicatePost ? MessageBase::Duplicates::skip : MessageBase::Duplicates::post;
  skipDuplicatePost = false;
  // The caller's posts in a row share one transaction (see Session.h): the first opens it; one
  // that has stood open too long is stored first. A plug-in's notice (what a bank did) is
  // stored by itself, never dropped with the caller's posts.
  if (poster == Poster::plugin ||
      (messages->inPosts() && clock.seconds() - postsSince >= postBatchSeconds))
    endPosts(true);
  // postsSince is set only when a batch really opens, so later posts do not extend it. With a
  // batch opened at second 100, a post at 104 joins it; one at 105 stores it first and opens a new
  // one.
  if (poster == Poster::caller && !messages->inPosts() && messages->beginPosts())
    postsSince = clock.seconds();
  // This runs even when no batch could be opened; the post is then made outside one.
  int32_t number = messages->post(area, message, duplicates);
  // A skipped duplicate has its own answer and is not logged as a failure.
  if (number == MessageBase::duplicate)
    return HostCall::postDuplicate;
  if (number < 0) {
    logText(0, service + messages->lastError());
    return -1;
  }
  // The service answers 16 bits, so larger numbers are capped: 40000 becomes 32767, where a plain
  // cast would give -25536 and look like a failure.
  return static_cast<int16_t>(std::min<int32_t>(number, INT16_MAX));
}

void Session::endPosts(bool store) {
  // Session::key calls this before each wait, so having no open batch is an ordinary case; held
  // log lines are still written.
  if (messages == nullptr || !messages->inPosts()) {
    writeLog();
    return;
  }
  // The base's endPosts must come first in the condition, because it has to run for a drop as
  // well. Only a failed store is reported; dropping a batch on purpose tells the caller nothing.
  if (!messages->endPosts(store) && store) {
    logText(0, "HostPostMessage: " + messages->lastError());
    hostText("\x01The messages just written could not be stored!\x07\n");
  }
  writeLog();
}
