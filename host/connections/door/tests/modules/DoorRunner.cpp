// The door command alone, as tvxhost runs it: for the tests of whole door calls.
#include "host/commands/DoorCommand.h"

int main(int argc, char **argv) {
  return doorCommand(argc - 1, argv + 1);
}
