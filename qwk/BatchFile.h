#pragma once
// The batch files through which the host runs an archiver inside the work directory:
//
//   @echo off
//   C:                     the drive letter of the work directory
//   cd \BBS\QWK_WORK       the work directory from its third character, no trailing backslash
//   pkzip -m MYBBS.QWK *.*
#include "common/String.h"

namespace BatchFile {

constexpr const char *packName = "_PACKUP.BAT";
constexpr const char *unpackName = "_UNPACK.BAT";

// The template with every "%a" replaced by archive, then every "%f" by files.
String command(const char *commandTemplate, const char *archive, const char *files);

// The four lines, "\n" line ends.
String text(const char *workDirectory, const char *command);

// Creates name in the base directory (text, CR LF line ends), asks the host to run it (function
// 7) and deletes it again. The host is asked even when the file could not be created; the caller
// judges the outcome by what the run left behind. Returns the host's result: 0 when the command
// ran and succeeded (the host has told the caller why, when it refused an upload).
int run(const char *baseDirectory, const char *name, const char *workDirectory,
        const char *command);

} // namespace BatchFile
