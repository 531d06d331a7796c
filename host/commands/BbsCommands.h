#pragma once

// The sub-commands of tvxhost that run the BBS around the host core. Each is
// called with the words from the sub-command on: argv[0] is the sub-command's
// own name ("init", "local", "user") and the rest are its arguments, so
// main() calls them as initCommand(argc - 1, argv + 1). Each prints its usage
// for --help and returns the process exit code: 0 on success, 1 on a failure,
// 2 on bad command-line words.

// tvxhost init DIR [--force] [--sysop-password P]: creates a ready demo BBS.
int initCommand(int argc, char **argv);

// tvxhost local --dir DIR [--utf8|--cp437]: a caller session at this terminal.
int localCommand(int argc, char **argv);

// tvxhost user --dir DIR list|add|set-password|set-level ...: the sysop's
// administration of the user base.
int userCommand(int argc, char **argv);
