/*
 * Builds the advice for a DOS path on an unmapped drive, with one text for a missing or empty
 * TVX_DRIVES and another for a setting that lacks the drive.
 */
#include "horautil/DriveHint.h"

#include "common/DosPath.h"
#include "common/System.h"

std::string unmappedDriveHint(const char *dosPath) {
  char drive = DosPath::driveOf(dosPath);
  if (drive == 0 || DosPath::isMapped(drive))
    return {};
  std::string letter(1, drive);
  std::string drives;
  if (!System::environment("TVX_DRIVES", drives) || drives.empty())
    return "  TVX_DRIVES is not set, so drive " + letter +
           ": is not mapped to any folder. Map it to\n"
           "  the BBS folder, for example:  export TVX_DRIVES=\"" +
           letter + "=/srv/bbs\"\n";
  // The example keeps the present entries and appends the new one: "C=/a" and drive D give
  // "C=/a;D=/srv/bbs".
  return "  Drive " + letter + ": is not mapped: TVX_DRIVES=\"" + drives +
         "\" names no folder for it.\n"
         "  Add one, for example:  export TVX_DRIVES=\"" +
         drives + ";" + letter + "=/srv/bbs\"\n";
}
