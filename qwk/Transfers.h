#pragma once
// Compression and decompression through batch files the host runs, and the download and upload
// of packets through the host with the caller's protocol. Outcomes are judged by what the runs
// leave in the work directory.
#include "qwk/DoorContext.h"

#include <cstdint>

namespace Transfers {

constexpr const char *logName = "_QWK.LOG";

// Packs every file of the work directory into the packet archive; true when it exists then.
bool compress(DoorContext &door);
// Download of the packet archive; true when the transfer log starts with 'D'. messageCount goes
// into the log line of a successful download.
bool download(DoorContext &door, uint32_t messageCount);
// Empties the work directory, receives the reply packet, unpacks it and imports the replies.
void uploadAndImport(DoorContext &door);
// Unpacks the reply packet with the archiver its first bytes name; false when none does.
bool decompress(DoorContext &door);

} // namespace Transfers
