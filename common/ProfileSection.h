#pragma once

#include "common/ItemList.h"
#include "common/String.h"

// One key = value line of a profile file. The comment is the exact text of
// the comment lines that preceded it, each with its line end; empty when
// there were none.
class ProfileEntry : public ListItem {
public:
  String key;
  String value;
  String comment;
};

// A [name] section of a profile file with its entries in file order. The
// unnamed section (the lines before the first header) has an empty name.
class ProfileSection : public ListItem {
public:
  String name;
  String comment;
  ItemList entries; // of ProfileEntry

  // The first entry whose key equals key ignoring letter case, or null.
  ProfileEntry *find(const char *key);
};
