// The module's header, host-call table and data block, and its init, run and exit entries.
#include "contract/PluginHeader.h"
#include "frame/HostClock.h"
#include "frame/HostServices.h"
#include "frame/StartupTable.h"

int pluginMain(int count, char **words) __attribute__((weak));

namespace {

constexpr uintptr_t dataFillPointer = static_cast<uintptr_t>(0xABCDABCDABCDABCDull);

constexpr HostDataBlock filledDataBlock() {
  HostDataBlock block{};
  block.userRecord = dataFillPointer;
  block.today = dataFillPointer;
  block.userNumber = PluginFormat::emptyDataWord;
  block.levelCount = PluginFormat::emptyDataWord;
  for (auto &word : block.reserved1)
    word = PluginFormat::emptyDataWord;
  block.levelTable = dataFillPointer;
  block.baseDirectory = dataFillPointer;
  block.systemDirectory = dataFillPointer;
  block.configRecord = dataFillPointer;
  block.clockYear = block.clockMonth = block.clockDay = PluginFormat::emptyDataWord;
  block.clockHour = block.clockMinute = block.clockSecond = PluginFormat::emptyDataWord;
  for (auto &word : block.reserved2)
    word = PluginFormat::emptyDataWord;
  return block;
}

// Whether the run entry is active, and the answer an early exit carries back to it. The early
// exit unwinds the plug-in's stack (and the host's frames of the service it was in), so the
// destructors of everything on it run: its memory is given back and its files are closed.
bool running = false;
struct RunEnded {
  int16_t answer;
};

// The host's clock first: constructors of static objects may read the date already.
void initEntry() {
  useHostClock(readHostClock(tvxHostData));
  runStartupTable(moduleStartupTable(), moduleStartupCount());
}

// After the exit table the module is as it was loaded, so that a module the system cannot
// unmap (it stays in memory after the host unloads it) builds its objects again next time.
void exitEntry() {
  runExitTable(moduleExitTable(), moduleExitCount());
  for (size_t i = 0; i < moduleStartupCount(); ++i)
    moduleStartupTable()[i].callKind = startupFarCall;
  for (size_t i = 0; i < moduleExitCount(); ++i)
    moduleExitTable()[i].callKind = startupFarCall;
  dropHostClock();
}

int16_t runEntry(int16_t count, char **words) {
  running = true;
  try {
    if (pluginMain != nullptr)
      pluginMain(count, words);
    else
      HostLog(0, "module has no main function");
  } catch (const RunEnded &ended) {
    running = false;
    return ended.answer;
  }
  running = false;
  return 0;
}

// Reached by the host from inside a service. Outside the run entry there is nothing to end, so
// the call returns and the service finishes with an empty answer; so do services that
// destructors call while the early exit unwinds the stack.
void earlyExit(EarlyExit kind) {
  if (!running)
    return;
  running = false;
  throw RunEnded{static_cast<int16_t>(kind == EarlyExit::Failure ? -1 : 0)};
}

} // namespace

#define TVX_E1 PluginFormat::emptyTableEntry
#define TVX_E4 TVX_E1, TVX_E1, TVX_E1, TVX_E1
#define TVX_E16 TVX_E4, TVX_E4, TVX_E4, TVX_E4
#define TVX_E64 TVX_E16, TVX_E16, TVX_E16, TVX_E16
uintptr_t tvxHostCallTable[PluginFormat::hostCallCount] = {TVX_E64, TVX_E64, TVX_E64, TVX_E64};
#undef TVX_E1
#undef TVX_E4
#undef TVX_E16
#undef TVX_E64

HostDataBlock tvxHostData = filledDataBlock();

PluginHeader tvxPluginHeader = {
    &exitEntry,       &initEntry,   PluginFormat::moduleWord,       &runEntry,
    tvxHostCallTable, &tvxHostData, PluginFormat::interfaceVersion, &earlyExit,
};
