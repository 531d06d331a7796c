#pragma once
// A static object of a plug-in whose constructor and destructor may use host services:
//
//   TVX_STATIC_OBJECT(Bankbook, bankbook, 32);
//   TVX_STATIC_OBJECT(Rules, rules, 40);       // built after priority 32, destroyed before it
//
// The object is constructed by the init entry (start-up table) and destroyed by the exit entry
// (exit table) with the given priority; use it as a pointer: bankbook->append(...), *rules.
// Between the exit entry and the unloading of the module it does not exist. T needs a default
// constructor. Each StaticObject<T, Priority, Tag> instance type holds one object; the macro
// gives every declared object its own tag.
#include "frame/StartupTable.h"

#include <new>
#include <utility>

template <typename T, uint8_t Priority = defaultStaticPriority, typename Tag = T>
class StaticObject {
public:
  StaticObject() {
    addStartupEntry(&construct, Priority);
    addExitEntry(&destroy, Priority);
  }
  StaticObject(const StaticObject &) = delete;
  StaticObject &operator=(const StaticObject &) = delete;

  T *get() { return built() ? object() : nullptr; }
  T *operator->() { return object(); }
  T &operator*() { return *object(); }
  bool built() const { return instance() != nullptr; }

private:
  // One object per instance type; the storage and the pointer live in the module.
  static T *&instance() {
    static T *pointer = nullptr;
    return pointer;
  }
  static void *storage() {
    alignas(T) static unsigned char bytes[sizeof(T)];
    return bytes;
  }
  T *object() { return instance(); }
  static void construct() {
    if (instance() == nullptr)
      instance() = new (storage()) T();
  }
  static void destroy() {
    if (instance() != nullptr) {
      instance()->~T();
      instance() = nullptr;
    }
  }
};

#define TVX_STATIC_OBJECT(Type, name, priority)                                                    \
  struct TvxStaticTag_##name;                                                                      \
  StaticObject<Type, priority, TvxStaticTag_##name> name
