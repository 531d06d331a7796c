#pragma once
// tvxhost run: one plug-in for one user, with the caller's keys given in advance and the bytes
// the plug-in sent captured. argv[0] is "run"; the result is the exit code.
int runCommand(int argc, char **argv);
