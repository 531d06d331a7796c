#pragma once
// tvxhost door: runs one plug-in module as a door of another BBS (see DoorOptions for the words
// and DoorRun for what a call does). argv[0] is "door"; the result is the exit code: 0 the module
// ran (also when the caller hung up), 1 the BBS, drop file, module or user could not be used,
// 2 bad words. Nothing goes to standard error, which may reach the caller's screen.
int doorCommand(int argc, char **argv);
