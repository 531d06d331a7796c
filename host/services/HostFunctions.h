#pragma once
// The host functions of HostRunFunction:
//   7  runs a program: the batch file named at the end of the option text, through the host's
//      batch runner (host/batch), confined to the BBS folder; answers its exit code, -1 when it
//      was refused
//   28 lets the caller pick the QWK areas: the area selection of the user record (an AreaSet,
//      common/HostUserRecord.h) over the areas the caller may read
//   44 selects every area the caller may read, or unselects all when all were selected
//   32, 33 send and receive files with the caller's protocol (host/transfer): 0 when the
//      transfer went through, -1 otherwise (a build without host/transfer always answers -1).
//      Only files of a work folder below the BBS folder that holds none of the host's own files
//      are sent, and files are received only into such a folder; an XMODEM upload is stored as
//      the board's reply packet, QWKID.REP.
// Any other number is logged and answers -1.
#include "host/services/Session.h"

namespace HostFunctions {
int16_t run(Session &session, int16_t number, const char *option);
}
