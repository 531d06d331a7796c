#pragma once

#include <memory>
#include <string>

#include "host/storage/messages/SqliteMessageBase.h"

// The message base of a file that is opened at its first use, so a call whose plug-in reads no
// messages (Lastcall, Usegraph, the time bank) never opens SQLite, makes no WAL files and leaves
// no checkpoint for its end. A file that cannot be opened answers as a base with no areas (the
// reason is in lastError()), as the services answer for a BBS without a message base.
class DeferredMessageBase : public MessageBase {
public:
  explicit DeferredMessageBase(std::string path) : path_(std::move(path)) {}

  // True once the file was opened (and is in use).
  bool isOpen() const { return base_ != nullptr && base_->isOpen(); }

  int highestArea() override;
  bool readArea(int number, MessageArea &area) override;
  std::vector<MessageArea> areas() override;
  bool writeArea(const MessageArea &area) override;
  std::int32_t highestMessage(int area) override;
  std::int32_t messageCount(int area) override;
  bool findMessage(int area, std::int32_t from, Direction direction,
                   StoredMessage &message) override;
  bool readMessage(int area, std::int32_t number, StoredMessage &message) override;
  std::int32_t post(int area, StoredMessage &message,
                    Duplicates duplicates = Duplicates::post) override;
  bool setAttributes(int area, std::int32_t number, std::uint32_t attributes) override;
  bool beginPosts() override;
  bool endPosts(bool store) override;
  bool inPosts() const override { return isOpen() && base_->inPosts(); }
  std::int32_t lastRead(int area, std::int32_t user) override;
  bool setLastRead(int area, std::int32_t user, std::int32_t id) override;
  const std::string &lastError() const override { return base_ ? base_->lastError() : error_; }

private:
  // The open base; null when it cannot be opened (tried once).
  SqliteMessageBase *base();

  std::string path_;
  std::unique_ptr<SqliteMessageBase> base_;
  bool tried_ = false;
  std::string error_;
};
