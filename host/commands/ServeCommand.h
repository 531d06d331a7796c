#pragma once

// tvxhost serve [--dir DIR] [--listen ADDRESS:PORT] [--nodes N] ...: the telnet server, one node
// process per caller. Called with the words from the sub-command on (argv[0] "serve"); the
// process exit code.
int serveCommand(int argc, char **argv);
