/*
 * Forwards message base calls to a SQLite base that base() opens when the first of them needs it.
 * If that open fails, the calls answer with false, 0, an empty list or, from post, -1. Ending a
 * batch is the exception: it uses the file only if it is already open.
 */
#include "host/storage/messages/DeferredMessageBase.h"

SqliteMessageBase *DeferredMessageBase::base() {
  if (!tried_) {
    // Set before the attempt, so a failed open is not repeated: later calls get null at once, even
    // if the file has become usable since.
    tried_ = true;
    base_ = std::make_unique<SqliteMessageBase>();
    if (!base_->open(path_)) {
      // The reason is copied before reset() destroys the object that holds it; lastError() reads
      // this copy while base_ is null.
      error_ = base_->lastError();
      base_.reset();
    }
  }
  return base_.get();
}

int DeferredMessageBase::highestArea() {
  // base() has to run first, since it is what fills base_; the pointer is used only after it
  // returned non-null.
  return base() ? base_->highestArea() : 0;
}

bool DeferredMessageBase::readArea(int number, MessageArea &area) {
  return base() && base_->readArea(number, area);
}

std::vector<MessageArea> DeferredMessageBase::areas() {
  return base() ? base_->areas() : std::vector<MessageArea>();
}

bool DeferredMessageBase::writeArea(const MessageArea &area) {
  return base() && base_->writeArea(area);
}

std::int32_t DeferredMessageBase::highestMessage(int area) {
  return base() ? base_->highestMessage(area) : 0;
}

std::int32_t DeferredMessageBase::messageCount(int area) {
  return base() ? base_->messageCount(area) : 0;
}

bool DeferredMessageBase::findMessage(int area, std::int32_t from, Direction direction,
                                      StoredMessage &message) {
  return base() && base_->findMessage(area, from, direction, message);
}

bool DeferredMessageBase::readMessage(int area, std::int32_t number, StoredMessage &message) {
  return base() && base_->readMessage(area, number, message);
}

std::int32_t DeferredMessageBase::post(int area, StoredMessage &message, Duplicates duplicates) {
  return base() ? base_->post(area, message, duplicates) : -1;
}

bool DeferredMessageBase::setAttributes(int area, std::int32_t number, std::uint32_t attributes) {
  return base() && base_->setAttributes(area, number, attributes);
}

bool DeferredMessageBase::beginPosts() {
  return base() && base_->beginPosts();
}

bool DeferredMessageBase::endPosts(bool store) {
  // Without an open file there is no batch to end, so this returns false instead of opening one.
  return isOpen() && base_->endPosts(store);
}

std::int32_t DeferredMessageBase::lastRead(int area, std::int32_t user) {
  return base() ? base_->lastRead(area, user) : 0;
}

bool DeferredMessageBase::setLastRead(int area, std::int32_t user, std::int32_t id) {
  return base() && base_->setLastRead(area, user, id);
}
