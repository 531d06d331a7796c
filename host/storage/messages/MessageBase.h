#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/storage/messages/MessageArea.h"
#include "host/storage/messages/StoredMessage.h"

// The host's message base: areas, messages and last-read pointers. The services (HostReadArea,
// HostFirstMessage, HostPostMessage, ...) and the sysop's commands work through this interface
// only, so another store can stand beside the embedded default (SqliteMessageBase).
//
// Several node processes use the same base at once; an implementation keeps every operation
// atomic. Failures return false, -1 or an empty result and leave a text in lastError().
class MessageBase {
public:
  enum class Direction { forward, backward };

  virtual ~MessageBase() = default;

  // Areas.
  virtual int highestArea() = 0;
  virtual bool readArea(int number, MessageArea &area) = 0;
  virtual std::vector<MessageArea> areas() = 0;
  // Adds the area, or replaces every field of the area with that number.
  virtual bool writeArea(const MessageArea &area) = 0;

  // Messages. Numbers run from 1 in each area; 0 for an empty area or one that is not defined.
  virtual std::int32_t highestMessage(int area) = 0;
  virtual std::int32_t messageCount(int area) = 0;
  // The first message whose number is from or more (forward) or from or less (backward), with
  // its text; false when there is none.
  virtual bool findMessage(int area, std::int32_t from, Direction direction,
                           StoredMessage &message) = 0;
  virtual bool readMessage(int area, std::int32_t number, StoredMessage &message) = 0;
  enum class Duplicates { post, skip };
  static constexpr std::int32_t duplicate = -2;
  // Stores a new message at the end of its area and sets message.number, message.id and
  // message.area; the date and time are those given. Returns the number, -1 on failure (the
  // area is not defined, or the store failed). With Duplicates::skip a message whose area
  // already holds one with the same sender, recipient, subject and text is not stored: the
  // answer is duplicate (the check and the store are one atomic step).
  virtual std::int32_t post(int area, StoredMessage &message,
                            Duplicates duplicates = Duplicates::post) = 0;
  virtual bool setAttributes(int area, std::int32_t number, std::uint32_t attributes) = 0;
  // A batch of posts: from beginPosts() on, post() keeps its changes until endPosts(true) stores
  // them all at once, or endPosts(false) (or a failed store) drops them all. A post that fails
  // inside the batch leaves the others alone. False when the batch cannot begin (another is open,
  // the base is locked) or cannot be stored. Without a batch every post is stored by itself.
  virtual bool beginPosts() { return false; }
  virtual bool endPosts(bool /*store*/) { return false; }
  virtual bool inPosts() const { return false; }

  // Last-read pointers by area and user record number; 0 when none was set.
  virtual std::int32_t lastRead(int area, std::int32_t user) = 0;
  virtual bool setLastRead(int area, std::int32_t user, std::int32_t id) = 0;

  virtual const std::string &lastError() const = 0;
};
