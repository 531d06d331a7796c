#pragma once
// One run of Usegraph: reads the command-line words, adds up the caller log for the chosen
// graph kind and draws the graph when the log reaches back at least one day (or week).
//
// words[0] is the module's own path, the rest its command-line words. Answers 0.
int runUsegraph(int count, char **words);
