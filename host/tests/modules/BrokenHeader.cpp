// Shared objects that are not plug-in modules of this host, for the loader's refusals. Which
// fault is built in is chosen by a definition: BROKEN_VERSION, BROKEN_TABLE, BROKEN_DATA,
// BROKEN_WORD or NO_HEADER.
#include "contract/PluginHeader.h"

#include <cstdlib>

#ifndef NO_HEADER

namespace {

// Would show that the host called into a refused module.
void mustNotRun() {
  std::abort();
}
int16_t mustNotRunEither(int16_t, char **) {
  std::abort();
}
void noExit(EarlyExit) {
  std::abort();
}

constexpr uintptr_t tableValue =
#ifdef BROKEN_TABLE
    0;
#else
    PluginFormat::emptyTableEntry;
#endif

constexpr HostDataBlock dataBlock() {
  HostDataBlock block{};
  uint16_t word =
#ifdef BROKEN_DATA
      0x1234;
#else
      PluginFormat::emptyDataWord;
#endif
  uintptr_t wide = 0;
  for (size_t i = 0; i < sizeof(uintptr_t) / 2; ++i)
    wide = wide << 16 | word;
  block.userRecord = block.today = block.levelTable = wide;
  block.baseDirectory = block.systemDirectory = block.configRecord = wide;
  block.userNumber = block.levelCount = word;
  for (auto &w : block.reserved1)
    w = word;
  for (auto &w : block.reserved2)
    w = word;
  return block;
}

struct Table {
  uintptr_t entries[PluginFormat::hostCallCount];
};
constexpr Table filledTable() {
  Table table{};
  for (auto &entry : table.entries)
    entry = PluginFormat::emptyTableEntry;
  table.entries[100] = tableValue;
  return table;
}

Table table = filledTable();
HostDataBlock data = dataBlock();

} // namespace

extern "C" PluginHeader tvxPluginHeader;
PluginHeader tvxPluginHeader = {
    &mustNotRun,
    &mustNotRun,
#ifdef BROKEN_WORD
    0x4141,
#else
    PluginFormat::moduleWord,
#endif
    &mustNotRunEither,
    table.entries,
    &data,
#ifdef BROKEN_VERSION
    100,
#else
    PluginFormat::interfaceVersion,
#endif
    &noExit,
};

#else
extern "C" int somethingElse() {
  return 1;
}
#endif
