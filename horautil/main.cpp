#include <cstdio>
#include <unistd.h>

#include "horautil/Console.h"
#include "horautil/HoraUtil.h"

int main(int count, char **words) {
  Console console(stdout, stderr);
  // The progress mark only where someone watches it.
  console.setSpinning(::isatty(STDOUT_FILENO) != 0);
  return runHoraUtil(count, words, console);
}
