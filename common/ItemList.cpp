/*
 * Keeps the links, cursor and count of the list in step while items are added, removed, sought and
 * sorted. All cursor moves go through seek(), which starts from the head, the tail or the current
 * node, whichever is nearer, and alone sets or clears the end flag. append() and remove() move the
 * cursor themselves and leave that flag untouched.
 */
#include "common/ItemList.h"

#include <new>

ItemList::~ItemList() {
  Node *node = head_;
  while (node != nullptr) {
    // The link is read first because the node is gone after the delete.
    Node *next = node->next;
    delete node->item;
    delete node;
    node = next;
  }
}

std::int16_t ItemList::compare(const ListItem *, const ListItem *) const {
  return 0;
}

bool ItemList::append(ListItem *item) {
  if (count_ == INT16_MAX) {
    return false;
  }
  Node *node = new (std::nothrow) Node{tail_, nullptr, item};
  if (node == nullptr) {
    return false;
  }
  if (tail_ != nullptr) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  current_ = node;
  currentIndex_ = count_;
  ++count_;
  return true;
}

void ItemList::remove() {
  Node *node = current_;
  if (node == nullptr) {
    return;
  }
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else {
    head_ = node->next;
  }
  if (node->next != nullptr) {
    node->next->previous = node->previous;
  } else {
    tail_ = node->previous;
  }
  // When the next node moves up, it takes over the removed index, so currentIndex_ changes only if
  // the cursor steps back or the list empties.
  if (node->next != nullptr) {
    current_ = node->next;
  } else if (node->previous != nullptr) {
    current_ = node->previous;
    --currentIndex_;
  } else {
    current_ = nullptr;
    currentIndex_ = -1;
  }
  --count_;
  delete node->item;
  delete node;
}

bool ItemList::seek(int i) {
  atEnd_ = false;
  if (i >= count_) {
    atEnd_ = true;
    return false;
  }
  if (i < 0) {
    return false;
  }
  // With 100 items and the cursor at 40, index 15 is reached from the head (20 < 15 fails), 60
  // from the cursor, and 80 from the tail (70 > 80 fails).
  int c = currentIndex_;
  int n = count_;
  if (i < c) {
    if (!(c / 2 < i)) {
      current_ = head_;
      currentIndex_ = 0;
    }
  } else if (!(c + (n - c) / 2 > i)) {
    current_ = tail_;
    currentIndex_ = static_cast<std::int16_t>(n - 1);
  }
  while (currentIndex_ < i) {
    current_ = current_->next;
    ++currentIndex_;
  }
  while (currentIndex_ > i) {
    current_ = current_->previous;
    --currentIndex_;
  }
  return true;
}

ListItem *ItemList::get(int i) {
  if (i == -1) {
    return current_ != nullptr ? current_->item : nullptr;
  }
  return seek(i) ? current_->item : nullptr;
}

void ItemList::sort() {
  if (count_ <= 1) {
    return;
  }
  // Each pass leaves the smallest remaining item in p. Only item pointers are swapped, so links
  // and cursor index stay valid.
  for (Node *p = head_; p != tail_; p = p->next) {
    for (Node *q = p->next; q != nullptr; q = q->next) {
      if (compare(p->item, q->item) > 0) {
        ListItem *item = p->item;
        p->item = q->item;
        q->item = item;
      }
    }
  }
}
