#pragma once

#include <cstdint>

// The base of everything stored in an ItemList. The list destroys its items
// through this virtual destructor.
class ListItem {
public:
  virtual ~ListItem() = default;
};

// ItemList: a doubly linked list that owns its items and keeps a cursor (the
// current node and its index). Indices run from 0 (head) to count() - 1.
//
// The usual loop:
//   for (list.first(); !list.atEnd(); list.next()) use(list.get());
// The next() after the tail sets the end flag.
//
// Derived lists override compare() to order their items for sort().
class ItemList {
public:
  ItemList() = default;
  ItemList(const ItemList &) = delete;
  ItemList &operator=(const ItemList &) = delete;
  // Destroys every node and item, from the head on.
  virtual ~ItemList();

  // The ordering used by sort(): negative, 0 or positive. The base version
  // calls every pair equal.
  virtual std::int16_t compare(const ListItem *a, const ListItem *b) const;

  // Adds item after the tail and makes it current; the list owns it from
  // then on. False, with the list unchanged and the item still the caller's,
  // when no node can be allocated or the list holds 32767 items.
  bool append(ListItem *item);
  // Destroys the current node and its item. The next node becomes current
  // (same index), else the previous one, else none (index -1).
  void remove();
  std::int16_t count() const { return count_; }
  // Makes node i current. i >= count(): sets the end flag, false. i < 0:
  // false. The cursor stays where it was on failure.
  bool seek(int i);
  bool first() { return seek(0); }
  bool last() { return seek(count_ - 1); }
  bool next() { return seek(currentIndex_ + 1); }
  bool prev() { return seek(currentIndex_ - 1); }
  // The current item (i = -1) or item i; null when there is none.
  ListItem *get(int i = -1);
  std::int16_t currentIndex() const { return currentIndex_; }
  bool isFirst() const { return current_ != nullptr && current_ == head_; }
  bool isLast() const { return current_ != nullptr && current_ == tail_; }
  bool atEnd() const { return atEnd_; }
  // Orders the items ascending by compare() by exchanging them between the
  // nodes; the cursor stays on its node.
  void sort();

private:
  struct Node {
    Node *previous;
    Node *next;
    ListItem *item;
  };

  Node *head_ = nullptr;
  Node *tail_ = nullptr;
  Node *current_ = nullptr;
  std::int16_t currentIndex_ = 0;
  std::int16_t count_ = 0;
  bool atEnd_ = false;
};
