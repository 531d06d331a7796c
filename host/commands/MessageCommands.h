#pragma once

// The sysop's sub-commands of tvxhost for the message base. Each is called with the words from
// the sub-command on (argv[0] is "area" or "messages"), prints its usage for --help and returns
// the process exit code: 0 on success, 1 on a failure, 2 on bad command-line words.

// tvxhost area --dir DIR list
// tvxhost area --dir DIR add NUMBER NAME [--kind K] [--read R] [--write W] [--sysop S]
//                                        [--short TEXT] [--qwk TEXT]
// tvxhost area --dir DIR set NUMBER [--name NAME] [--kind K] [--read R] ... (changes only what
//                                    is given)
int areaCommand(int argc, char **argv);

// tvxhost messages --dir DIR AREA [--text]: lists the messages posted in an area, with --text
// their bodies too.
int messagesCommand(int argc, char **argv);
