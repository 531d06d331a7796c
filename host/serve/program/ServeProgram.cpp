// tvxserve: the telnet server of `tvxhost serve` as a program of its own.
#include <cstring>

#include "host/serve/ServeCommand.h"

int main(int argc, char **argv) {
  static char name[] = "serve";
  argv[0] = name;
  return serveCommand(argc, argv);
}
