/*
 * Gives each drop file format a fixed name for messages, with a phrase of its own when there was
 * no file.
 */
#include "host/connections/door/DropFile.h"

const char *dropFormatName(DropFormat format) {
  switch (format) {
  case DropFormat::Door32:
    return "DOOR32.SYS";
  case DropFormat::DoorSys:
    return "DOOR.SYS";
  case DropFormat::DorInfo:
    return "DORINFOx.DEF";
  case DropFormat::Chain:
    return "CHAIN.TXT";
  case DropFormat::None:
    break;
  }
  return "no drop file";
}
