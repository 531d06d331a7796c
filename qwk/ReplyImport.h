#pragma once
// The import of a reply file (the packet id followed by .MSG in the work directory): every reply
// is checked against the host's areas and the caller's rights and posted through the host.
//
// Checks, per reply: the area must exist and the caller must meet its write access; the sender
// is always the caller (another name is replaced by his); replies to the door's control name are
// not posted. A damaged header ends the import; replies before it stay posted.
#include "qwk/DoorContext.h"

namespace ReplyImport {

void run(DoorContext &door);

} // namespace ReplyImport
