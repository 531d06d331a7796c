#pragma once
// The menu in which the caller picks his default transfer protocol from the host's list.
#include "qwk/DoorContext.h"

namespace ProtocolMenu {

void run(DoorContext &door);

} // namespace ProtocolMenu
