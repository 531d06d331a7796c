#pragma once
// The header every plug-in module exports, and the host data block it points to.
//
// A module is an ELF shared object that exports one C symbol, tvxPluginHeader. The host finds
// it with dlsym, checks the patterns the module was built with (every host-call table entry
// 0x87654321, every word of the data block 0xABCD, the "TX" word, version 200), fills the
// table and the block, writes its own word over "TX" and then calls init, run and exit.
//
// PluginHeader, native layout (x86-64 offsets):
//   offset width field
//   0x00   8     exitEntry: runs the exit table (destructors of static objects)
//   0x08   8     initEntry: runs the start-up table (constructors of static objects)
//   0x10   2     hostWord: "TX" in the module, the host's own word once loaded
//   0x18   8     runEntry: calls pluginMain, always answers 0 (early exits: 0 or -1)
//   0x20   8     hostCalls: the 256-entry host-call table
//   0x28   8     hostData: the HostDataBlock
//   0x30   2     version: 200, meaning 2.00
//   0x38   8     earlyExit: ends the run entry at once (called by the host from a service)
#include <cstddef>
#include <cstdint>

namespace PluginFormat {
constexpr uint32_t emptyTableEntry = 0x87654321u; // every host-call entry in the module file
constexpr uint16_t emptyDataWord = 0xABCDu;       // every data-block word in the module file
constexpr uint16_t moduleWord = 'T' | ('X' << 8); // "TX" as it is stored, little-endian
constexpr uint16_t interfaceVersion = 200;        // 2.00
constexpr size_t hostCallCount = 256;
constexpr const char *headerSymbol = "tvxPluginHeader";
// The text a module prints when it is started from a shell; it then exits with code 1.
constexpr const char sdkBanner[] = "Talvenix SDK 2.00\r\n";
} // namespace PluginFormat

// Early exits of the run entry, as given to PluginHeader::earlyExit.
enum class EarlyExit : int16_t {
  Normal = 0, // the run entry answers 0 (caller hung up, time ran out)
  Failure = 1 // the run entry answers -1
};

// Host data block. On DOS this was 144 bytes of far pointers and words; here the pointers are
// native and every field is an integer (pointer-sized for pointers), so the module can carry the
// 0xABCD fill pattern as a constant. The block keeps its 144 bytes; the rest is reserved.
//   offset width field
//   0x00   8     userRecord: the current caller's 1331-byte host user record
//   0x08   8     today: 3 bytes day, month 1-12, year - 1900
//   0x10   2     userNumber: record number of the current caller in the user files
//   0x12   2     levelCount: rows in the access-level table
//   0x14   4     reserved
//   0x18   8     levelTable: access-level rows of 28 bytes (+0 level, +4 daily kbytes, 16-bit)
//   0x20   8     baseDirectory: DOS path text ending in "\"
//   0x28   8     systemDirectory: DOS path text ending in "\"
//   0x30   8     configRecord: the 2000-byte host configuration record
//   0x38   12    clock: the date and time the module's clock shows (frame/HostClock.h), six
//                16-bit words year, month, day, hour, minute, second; a year outside 1900-2155
//                (0, or the fill pattern of a host that does not know the field): the system's
//                clock
//   0x44   76    reserved
struct HostDataBlock {
  uintptr_t userRecord;
  uintptr_t today;
  uint16_t userNumber;
  uint16_t levelCount;
  uint16_t reserved1[2];
  uintptr_t levelTable;
  uintptr_t baseDirectory;
  uintptr_t systemDirectory;
  uintptr_t configRecord;
  uint16_t clockYear;
  uint16_t clockMonth;
  uint16_t clockDay;
  uint16_t clockHour;
  uint16_t clockMinute;
  uint16_t clockSecond;
  uint16_t reserved2[(144 - 6 * sizeof(uintptr_t) - 8 - 12) / 2];
};
static_assert(sizeof(HostDataBlock) == 144, "the host data block keeps its 144 bytes");

// Entry types of the header.
using PluginInitEntry = void (*)();
using PluginExitEntry = void (*)();
using PluginRunEntry = int16_t (*)(int16_t count, char **words);
using PluginEarlyExit = void (*)(EarlyExit kind);

struct PluginHeader {
  PluginExitEntry exitEntry;
  PluginInitEntry initEntry;
  uint16_t hostWord;
  PluginRunEntry runEntry;
  uintptr_t *hostCalls;
  HostDataBlock *hostData;
  uint16_t version;
  PluginEarlyExit earlyExit;
};

// Every module (and every unit-test binary linking the frame) has exactly one of each.
extern "C" PluginHeader tvxPluginHeader;
extern "C" uintptr_t tvxHostCallTable[PluginFormat::hostCallCount];
extern "C" HostDataBlock tvxHostData;
