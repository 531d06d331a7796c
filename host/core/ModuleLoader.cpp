/*
 * Loads a plug-in module, connects it to a session and takes it through its init, run and exit
 * entries. A module arrives with known fill patterns in its header; load checks them,
 * connectModule overwrites them with the service table, the session's data and the node number,
 * and unload puts them back. runModule does these steps in order; a caller using the parts himself
 * must connect before running, and keep the session alive until the module is done.
 */
#include "host/core/ModuleLoader.h"

#include "host/services/ServiceTable.h"

#include <cstring>
#include <dlfcn.h>

namespace {

// Compared as 16-bit words through a copy, which avoids reading the block through a pointer of
// another type.
bool holdsDataPattern(const HostDataBlock &block) {
  uint16_t words[sizeof(HostDataBlock) / 2];
  std::memcpy(words, &block, sizeof words);
  for (uint16_t word : words)
    if (word != PluginFormat::emptyDataWord)
      return false;
  return true;
}

// dlclose need not remove a module from memory, and a later dlopen then gets the same data again.
// Without the patterns, load would refuse that module as not empty.
void putPatternsBack(PluginHeader &header) {
  for (size_t i = 0; i < PluginFormat::hostCallCount; ++i)
    header.hostCalls[i] = PluginFormat::emptyTableEntry;
  uint16_t words[sizeof(HostDataBlock) / 2];
  for (uint16_t &word : words)
    word = PluginFormat::emptyDataWord;
  std::memcpy(header.hostData, words, sizeof words);
  header.hostWord = PluginFormat::moduleWord;
}

} // namespace

// Returns false so that load can end with it directly. The header is still untouched at every
// call, so there are no patterns to put back before closing.
bool ModuleLoader::refuse(const std::string &why) {
  message = path + ": " + why;
  if (handle != nullptr)
    dlclose(handle);
  handle = nullptr;
  moduleHeader = nullptr;
  return false;
}

bool ModuleLoader::load(const std::string &linuxPath) {
  unload();
  path = linuxPath;
  message.clear();
  // RTLD_NOW makes an unresolved symbol fail here, with a message, instead of in the middle of a
  // call. RTLD_LOCAL keeps the module's symbols from serving modules loaded later.
  handle = dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char *reason = dlerror();
    return refuse(std::string("cannot be loaded: ") + (reason != nullptr ? reason : "unknown"));
  }
  auto *header = static_cast<PluginHeader *>(dlsym(handle, PluginFormat::headerSymbol));
  if (header == nullptr)
    return refuse("not a plug-in module (no module header)");
  if (header->version != PluginFormat::interfaceVersion)
    return refuse("interface version " + std::to_string(header->version) +
                  ", this host runs version 200 modules");
  if (header->hostWord != PluginFormat::moduleWord)
    return refuse("not a plug-in module (no \"TX\" mark in the header)");
  // This has to come before the two pattern checks, which read through hostCalls and hostData.
  if (header->initEntry == nullptr || header->runEntry == nullptr || header->exitEntry == nullptr ||
      header->earlyExit == nullptr || header->hostCalls == nullptr || header->hostData == nullptr)
    return refuse("not a plug-in module (an entry of the header is missing)");
  for (size_t i = 0; i < PluginFormat::hostCallCount; ++i)
    if (header->hostCalls[i] != PluginFormat::emptyTableEntry)
      return refuse("not a plug-in module (host-call table entry " + std::to_string(i) +
                    " is not empty)");
  if (!holdsDataPattern(*header->hostData))
    return refuse("not a plug-in module (the host data block is not empty)");
  moduleHeader = header;
  return true;
}

void ModuleLoader::unload() {
  if (handle == nullptr)
    return;
  // Must happen before dlclose, as the header lies in the module's own memory. moduleHeader is set
  // only once all the checks have passed.
  if (moduleHeader != nullptr)
    putPatternsBack(*moduleHeader);
  dlclose(handle);
  handle = nullptr;
  moduleHeader = nullptr;
}

// The block gets addresses, not copies: the session's records, rows and strings must not be moved
// or resized while the module can still read them.
void fillDataBlock(HostDataBlock &block, Session &session) {
  block.userRecord = reinterpret_cast<uintptr_t>(session.userRecord.data());
  block.today = reinterpret_cast<uintptr_t>(session.today.data());
  block.userNumber = static_cast<uint16_t>(session.userNumber);
  // Rows are 28 bytes, so 84 bytes give a count of 3.
  block.levelCount = static_cast<uint16_t>(session.levelRows.size() / 28);
  block.reserved1[0] = block.reserved1[1] = 0;
  block.levelTable = reinterpret_cast<uintptr_t>(session.levelRows.data());
  block.baseDirectory = reinterpret_cast<uintptr_t>(session.baseDirectory.c_str());
  block.systemDirectory = reinterpret_cast<uintptr_t>(session.systemDirectory.c_str());
  block.configRecord = reinterpret_cast<uintptr_t>(session.configRecord.data());
  storeHostClock(block, session.moduleClock);
  std::memset(block.reserved2, 0, sizeof block.reserved2);
}

void connectModule(PluginHeader &header, Session &session) {
  ServiceTable::fill(header.hostCalls);
  fillDataBlock(*header.hostData, session);
  // The node number takes the place of the mark that load looks for, so a connected header no
  // longer passes as a fresh one.
  header.hostWord = static_cast<uint16_t>(session.node);
}

ModuleRun runConnectedModule(Session &session, PluginHeader &header,
                             const std::vector<std::string> &words) {
  ModuleRun outcome;
  outcome.loaded = true;
  // The run entry takes writable text, so it gets copies and the caller's words stay unchanged.
  // The copies must not be altered once their addresses are taken.
  std::vector<std::string> copies = words;
  std::vector<char *> pointers;
  for (std::string &word : copies)
    pointers.push_back(word.data());
  // A closing null as in argv; the count passed to the run entry leaves it out.
  pointers.push_back(nullptr);

  session.dropStaleStagedWrites();
  ServiceTable::activate(&session, &header);
  header.initEntry();
  // The init entry may already have ended the session; then the run entry is skipped, but the exit
  // entry is still called.
  if (session.ended() == SessionEnd::None)
    outcome.result = header.runEntry(static_cast<int16_t>(copies.size()), pointers.data());
  endModuleRun(session);
  // Read after the session-end event and before the exit entry, so an end that arises in the exit
  // entry is not reported.
  outcome.end = session.ended();
  header.exitEntry();
  // Only now are the services detached, so that the exit entry can still call them.
  ServiceTable::activate(nullptr, nullptr);
  session.endPosts(true); // what the exit entry or the handlers posted
  // What the host writes next goes to the caller after what the plug-in sent.
  session.flushOutput();
  return outcome;
}

void endModuleRun(Session &session) {
  // Posts still in a batch are stored when the plug-in returned, dropped when a hang-up or the
  // time limit ended it in the middle (a reply packet half imported leaves the base as it was).
  session.endPosts(session.ended() == SessionEnd::None);
  // From here on no service leaves through the early exit: the run entry is over.
  ServiceTable::activate(&session, nullptr);
  // Fired while the session is still active in the service table, so the handlers can use the
  // services. Whatever they post is stored by the second endPosts in runConnectedModule.
  if (session.ended() != SessionEnd::None)
    session.fireEvent(HostCall::eventSessionEnd);
}

ModuleRun runModule(Session &session, const std::string &linuxPath,
                    const std::vector<std::string> &words) {
  ModuleLoader loader;
  if (!loader.load(linuxPath)) {
    ModuleRun refused;
    refused.error = loader.error();
    return refused;
  }
  connectModule(*loader.header(), session);
  ModuleRun outcome = runConnectedModule(session, *loader.header(), words);
  // The outcome is already held outside the module, so nothing returned depends on its memory.
  loader.unload();
  return outcome;
}
