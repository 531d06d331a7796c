/*
 * Checks a list that owns its items and keeps a cursor with an index and an end flag. Appending,
 * seeking, stepping and removing all move the cursor, and get reads the item under it. A loop
 * starts with first, runs until atEnd and steps with next; a move past the tail fails, sets the
 * flag and leaves the cursor where it was. Items report their destruction to a vector, which makes
 * the order and moment of deletion visible. Sorting depends on the compare method that a derived
 * list supplies.
 */
#include "common/ItemList.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// An item that knows its value and notes its destruction.
class NumberItem : public ListItem {
public:
  NumberItem(int value, std::vector<int> *destroyed = nullptr)
      : value(value), destroyed_(destroyed) {}
  ~NumberItem() override {
    if (destroyed_ != nullptr) {
      destroyed_->push_back(value);
    }
  }
  int value;

private:
  std::vector<int> *destroyed_;
};

class AscendingList : public ItemList {
public:
  // A negative result puts a before b. The difference must fit in 16 bits, which holds for the
  // small values used here; a wider one would change sign in the cast.
  std::int16_t compare(const ListItem *a, const ListItem *b) const override {
    return static_cast<std::int16_t>(static_cast<const NumberItem *>(a)->value -
                                     static_cast<const NumberItem *>(b)->value);
  }
};

int valueOf(ListItem *item) {
  // The marker for a missing item lies outside the values used in these tests, so it cannot pass
  // for a real one.
  return item ? static_cast<NumberItem *>(item)->value : -999;
}

void fill(ItemList &list, std::initializer_list<int> values,
          std::vector<int> *destroyed = nullptr) {
  for (int v : values) {
    // A successful append hands the item to the list, which deletes it later. A failed assertion
    // here returns only from fill, not from the calling test.
    ASSERT_TRUE(list.append(new NumberItem(v, destroyed)));
  }
}

std::vector<int> contents(ItemList &list) {
  std::vector<int> values;
  // On an empty list first sets the end flag, so the body does not run. The walk moves the cursor
  // and leaves it on the tail with the flag set.
  for (list.first(); !list.atEnd(); list.next()) {
    values.push_back(valueOf(list.get()));
  }
  return values;
}

} // namespace

TEST(ItemList, NewListIsEmpty) {
  ItemList list;
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.currentIndex(), 0);
  // An empty list has no end flag until a move has failed, so a loop that tests atEnd without
  // calling first would start on nothing.
  EXPECT_FALSE(list.atEnd());
  EXPECT_EQ(list.get(), nullptr);
  EXPECT_FALSE(list.isFirst());
  EXPECT_FALSE(list.first());
  EXPECT_TRUE(list.atEnd());
}

TEST(ItemList, AppendMakesTheNewItemCurrent) {
  ItemList list;
  fill(list, {10, 11, 12});
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.currentIndex(), 2);
  EXPECT_EQ(valueOf(list.get()), 12);
  EXPECT_TRUE(list.isLast());
  EXPECT_FALSE(list.isFirst());
}

TEST(ItemList, LoopVisitsEveryIndexThenSetsTheEndFlag) {
  ItemList list;
  fill(list, {10, 11, 12});
  std::vector<int> indices;
  ASSERT_TRUE(list.first());
  EXPECT_TRUE(list.isFirst());
  while (!list.atEnd()) {
    indices.push_back(list.currentIndex());
    list.next();
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
  // The failed move left the cursor on the tail.
  EXPECT_EQ(list.currentIndex(), 2);
  EXPECT_EQ(valueOf(list.get()), 12);
  // The cursor was still on index 2, so one step back reaches 11 and clears the flag.
  EXPECT_TRUE(list.prev());
  EXPECT_FALSE(list.atEnd());
  EXPECT_EQ(valueOf(list.get()), 11);
}

TEST(ItemList, SeekOutsideTheList) {
  ItemList list;
  fill(list, {10, 11, 12});
  list.seek(1);
  // A negative index fails without setting the end flag, whereas one past the tail sets it;
  // neither moves the cursor.
  EXPECT_FALSE(list.seek(-1));
  EXPECT_FALSE(list.atEnd());
  EXPECT_EQ(list.currentIndex(), 1);
  EXPECT_FALSE(list.seek(3));
  EXPECT_TRUE(list.atEnd());
  EXPECT_EQ(list.currentIndex(), 1);
  EXPECT_FALSE(list.seek(-1)); // clears the flag first
  EXPECT_FALSE(list.atEnd());
  // Reading by index seeks first, so an index past the tail also sets the end flag.
  EXPECT_EQ(list.get(5), nullptr);
  EXPECT_TRUE(list.atEnd());
  EXPECT_EQ(list.get(-2), nullptr);
}

TEST(ItemList, SeekReachesEveryNodeFromEveryNode) {
  ItemList list;
  const int n = 11;
  for (int v = 0; v < n; ++v) {
    ASSERT_TRUE(list.append(new NumberItem(v * 10)));
  }
  for (int from = 0; from < n; ++from) {
    // The pairs cover both directions, every distance and a seek to the current node, so index and
    // node must agree whichever way the list is walked.
    for (int to = 0; to < n; ++to) {
      ASSERT_TRUE(list.seek(from));
      ASSERT_TRUE(list.seek(to));
      EXPECT_EQ(list.currentIndex(), to);
      EXPECT_EQ(valueOf(list.get()), to * 10) << "from " << from << " to " << to;
    }
  }
  EXPECT_TRUE(list.last());
  EXPECT_EQ(valueOf(list.get()), 100);
  // Reading by index is not a mere peek: the cursor stays on node 3 afterwards.
  EXPECT_EQ(valueOf(list.get(3)), 30);
  EXPECT_EQ(list.currentIndex(), 3);
}

TEST(ItemList, RemoveMovesTheCursorAndDestroysTheItem) {
  std::vector<int> destroyed;
  ItemList list;
  fill(list, {10, 11, 12, 13}, &destroyed);
  list.seek(1);
  list.remove(); // the next node takes the same index
  EXPECT_EQ(destroyed, std::vector<int>{11});
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.currentIndex(), 1);
  EXPECT_EQ(valueOf(list.get()), 12);
  list.last();
  list.remove(); // no next node: the previous one
  EXPECT_EQ(list.currentIndex(), 1);
  EXPECT_EQ(valueOf(list.get()), 12);
  EXPECT_TRUE(list.isLast());
  list.first();
  // Removing the head moves the remaining item 12 down from index 1 to index 0.
  list.remove();
  EXPECT_EQ(list.currentIndex(), 0);
  EXPECT_EQ(valueOf(list.get()), 12);
  EXPECT_TRUE(list.isFirst());
  EXPECT_TRUE(list.isLast());
  EXPECT_EQ(contents(list), std::vector<int>{12});
}

TEST(ItemList, RemovingTheOnlyNode) {
  ItemList list;
  fill(list, {10});
  list.remove();
  EXPECT_EQ(list.count(), 0);
  // A list emptied by remove has index -1, unlike a new one, which has 0; the append below brings
  // it back to 0.
  EXPECT_EQ(list.currentIndex(), -1);
  EXPECT_EQ(list.get(), nullptr);
  list.remove(); // nothing to remove
  EXPECT_EQ(list.count(), 0);
  fill(list, {20});
  EXPECT_EQ(list.currentIndex(), 0);
  EXPECT_EQ(valueOf(list.get()), 20);
  EXPECT_TRUE(list.isFirst());
}

TEST(ItemList, DestructionDestroysEveryItemFromTheHead) {
  std::vector<int> destroyed;
  {
    ItemList list;
    fill(list, {1, 2, 3}, &destroyed);
  }
  EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

TEST(ItemList, SortWithTheBaseComparisonChangesNothing) {
  ItemList list;
  fill(list, {3, 1, 2});
  // The base comparison gives no order, so even an unsorted list keeps its sequence.
  list.sort();
  EXPECT_EQ(contents(list), (std::vector<int>{3, 1, 2}));
}

TEST(ItemList, SortOrdersByCompare) {
  AscendingList list;
  fill(list, {3, 1, 2});
  list.sort();
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2, 3}));

  AscendingList longer;
  fill(longer, {5, -3, 9, 5, 0, 12, -7, 1});
  // Index 2 holds 9 before the sort and 0 after it, because items change places between nodes
  // while the cursor keeps its node.
  longer.seek(2);
  longer.sort();
  // The cursor stays on its node, which now holds another item.
  EXPECT_EQ(longer.currentIndex(), 2);
  EXPECT_EQ(valueOf(longer.get()), 0);
  EXPECT_EQ(contents(longer), (std::vector<int>{-7, -3, 0, 1, 5, 5, 9, 12}));

  AscendingList single;
  fill(single, {4});
  single.sort();
  EXPECT_EQ(contents(single), std::vector<int>{4});
}

TEST(ItemList, CountStopsAtTheLargestIndex) {
  ItemList list;
  // The count is limited to 32767, the largest signed 16-bit value, so the last index is 32766.
  // The refused append below changes neither count nor cursor.
  for (int i = 0; i < 32767; ++i) {
    ASSERT_TRUE(list.append(new NumberItem(i)));
  }
  NumberItem *extra = new NumberItem(-1);
  EXPECT_FALSE(list.append(extra));
  delete extra; // still the caller's
  EXPECT_EQ(list.count(), 32767);
  EXPECT_EQ(list.currentIndex(), 32766);
  EXPECT_TRUE(list.seek(16000));
  EXPECT_EQ(valueOf(list.get()), 16000);
}
