#pragma once
// Start-up and exit tables of a plug-in: the constructors and destructors of its static objects,
// run by the init and exit entries once the host has filled the host-call table (so they may use
// host services). Ordinary C++ globals are built by the ELF loader before that and must not call
// the host; objects that do are declared with StaticObject (frame/StaticObject.h) or with
// TVX_STARTUP / TVX_EXIT below.
//
// StartupEntry, native layout:
//   offset width field
//   0      1     callKind: 0 near call, other values far call; 0xFF once called
//   1      1     priority 0-255
//   8      8     function
#include <cstddef>
#include <cstdint>

using StartupFunction = void (*)();

struct StartupEntry {
  uint8_t callKind;
  uint8_t priority;
  StartupFunction function;
};

constexpr uint8_t startupNearCall = 0;
constexpr uint8_t startupFarCall = 1;
constexpr uint8_t startupCalled = 0xFF;
constexpr uint8_t defaultStaticPriority = 32;

// Calls every entry not yet called, lowest priority first, equal priorities in table order; each
// entry is marked called before its function runs.
void runStartupTable(StartupEntry *table, size_t count);

// The same with the highest priority first, equal priorities in reverse table order.
void runExitTable(StartupEntry *table, size_t count);

// The module's own tables. Entries are added while the ELF loader builds the module (before the
// host is there), in declaration order within a source file.
constexpr size_t startupTableCapacity = 64;
StartupEntry *moduleStartupTable();
size_t moduleStartupCount();
StartupEntry *moduleExitTable();
size_t moduleExitCount();

// Adds a far-call entry to the start-up or exit table; false when the table is full.
bool addStartupEntry(StartupFunction function, uint8_t priority);
bool addExitEntry(StartupFunction function, uint8_t priority);

// Registers a function at load time (used through the macros below).
struct StartupRegistration {
  StartupRegistration(StartupFunction function, uint8_t priority, bool atExit) {
    if (atExit)
      addExitEntry(function, priority);
    else
      addStartupEntry(function, priority);
  }
};

#define TVX_FRAME_JOIN2(a, b) a##b
#define TVX_FRAME_JOIN(a, b) TVX_FRAME_JOIN2(a, b)
// TVX_STARTUP(function, priority): call function() from the init entry.
#define TVX_STARTUP(function, priority)                                                            \
  static StartupRegistration TVX_FRAME_JOIN(tvxStartup, __LINE__)(function, priority, false)
// TVX_EXIT(function, priority): call function() from the exit entry.
#define TVX_EXIT(function, priority)                                                               \
  static StartupRegistration TVX_FRAME_JOIN(tvxExit, __LINE__)(function, priority, true)
